#include "world/Waypoint.h"

#include <mutex>

#include "graphics/GraphicsEngine.h"
#include "core/Q47Error.h"
#include "world/WorldManager.h"

CWaypoint::CWaypoint() {
  CWaypoint::Clear();
  JoinFrames();
}

CWaypoint::CWaypoint(const CWaypoint& other)
    : CEntityKind(other), CEventListener<CDrawPostSceneEvent>(other), m_connections(other.m_connections),
      m_type(other.m_type) {
  JoinFrames();
}

CWaypoint& CWaypoint::operator=(const CWaypoint& other) {
  if (this == &other) return *this;
  CEntityKind::operator=(other);
  CEventListener<CDrawPostSceneEvent>::operator=(other);
  m_connections = other.m_connections;
  m_type.m_value = other.m_type.m_value;
  return *this;
}

// Leaves the drawing and the frames first, while all of the waypoint stands
// (see ~CCamera); waits for a call in progress on another thread, which never
// waits for the world lock, so this may run with it held.
CWaypoint::~CWaypoint() { CWaypoint::Withdraw(); }

void CWaypoint::Withdraw() {
  CEventListener<CDrawPostSceneEvent>::Detach();
  CEntityKind::Withdraw();
}

void CWaypoint::AddConnection(const CWaypointConnection& connection) {
  CScopedLock lock(GetWorldLock());
  const std::string id = connection.m_id.GetText();
  for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
    if (id == it->m_id.GetText()) {
      m_connections.erase(it);
      break;
    }
  }
  m_connections.push_back(connection);
}

CWaypointConnection& CWaypoint::GetConnection(const std::string& id) {
  CScopedLock lock(GetWorldLock());
  for (CWaypointConnection& connection : m_connections)
    if (id == connection.m_id.GetText()) return connection;
  throw CQ47Error("Invalid waypoint connection id:%s", id.c_str());
}

void CWaypoint::Subscribe(bool on) {
  // Remove does not wait for a drawing in progress, so the world lock may be
  // held here.
  CEventPublisher<CDrawPostSceneEvent>::Remove(this);
  if (on) CEventPublisher<CDrawPostSceneEvent>::Add(this, 0);
}

void CWaypoint::SetEditMode(bool editMode) {
  CScopedLock lock(GetWorldLock());
  CManagedEntity::SetEditMode(editMode);
  Subscribe(editMode);
}

void CWaypoint::SetVisible(bool visible) {
  CGraphicalWaypoint::SetVisible(visible);
  SetEditMode(GetEditMode());
}

void CWaypoint::Clear() {
  CScopedLock lock(GetWorldLock());
  m_type.m_value.clear();
  m_connections.clear();
  Subscribe(false);
  CManagedEntity::Clear();
}

bool CWaypoint::OnEvent(const CDrawPostSceneEvent&) {
  if (!IsVisible()) return false;
  // Waiting here could deadlock with a thread that holds the world lock
  // while it destroys this waypoint (and so waits for this call): a frame
  // without the lines is the lesser harm.
  CCriticalSection& worldLock = GetWorldLock();
  if (!worldLock.TryEnter()) return false;
  std::lock_guard<CCriticalSection> lock(worldLock, std::adopt_lock);
  const CColor full(1, 0, 0, 1);
  const CColor color = IsSelected() ? full : full * 0.5f;
  const CVector3f start = GetPosition();
  for (const CWaypointConnection& connection : m_connections)
    if (CEntity* destination = FindWaypoint(connection.m_destination))
      DrawLine(start, destination->GetPosition(), color);
  return true;
}

void CWaypoint::WriteKindRecords(CArchive& archive) {
  m_type.Write(archive);
  archive.Write("Connections{");
  archive.NewLine(1);
  for (CWaypointConnection& connection : m_connections) connection.Write(archive);
  archive.NewLine(-1);
  archive.Write("}");
}

void CWaypoint::ReadKindRecords(CArchive& archive) {
  m_type.Read(archive);
  archive.Expect("Connections{");
  CWaypointConnection connection;
  while (connection.Read(archive)) {
    m_connections.push_back(connection);
    connection.Reset();
  }
}

// Asked for every connection drawn in every frame: one hashed lookup across
// the kinds, and the waypoints' own map only when an entity of another kind
// holds the same id.
CEntity* CWaypoint::FindWaypoint(const std::string& id) {
  CWorldManager* world = GetWorldManagerInstance();
  CEntity* entity = world->GetCollection().GetUnit(id);
  if (entity == nullptr || entity->GetTypeId() == CEntityType::Waypoint) return entity;
  return world->GetWaypoints().Find(id);
}

bool CWaypoint::IsSelected() { return GetWorldManagerInstance()->GetWaypoints().IsSelected(GetId()); }

void CWaypoint::DrawLine(const CVector3f& start, const CVector3f& end, const CColor& color) {
  GetGraphicsEngineInstance()->Draw3DLine(start, end, color);
}
