#pragma once

#include <string>
#include <vector>

#include "core/EventKinds.h"
#include "graphics/entities/GraphicalWaypoint.h"
#include "core/archive/Text.h"
#include "core/Color.h"
#include "world/EntityKind.h"
#include "world/WaypointConnection.h"

// A place in the world and the start of directed, costed connections to
// other waypoints, over which paths are searched. While in edit mode and
// visible it draws its connections after each frame's scene: full red when
// selected, half-strength red otherwise.
class CWaypoint : public CEntityKind<CGraphicalWaypoint, kWaypointKind>,
                  public CEventListener<CDrawPostSceneEvent> {
 public:
  // Each constructor joins the frames last, once all of the waypoint stands
  // (see CGraphicalEntity::JoinFrames).
  CWaypoint();
  // A copy carries the connections (ids included) and the type; it is not
  // subscribed to drawing until its edit mode is set again.
  CWaypoint(const CWaypoint& other);
  CWaypoint& operator=(const CWaypoint& other);
  ~CWaypoint() override;
  // Also leaves the drawing.
  void Withdraw() override;

  // Adds a copy; one with the same id is replaced and the copy goes to the end.
  void AddConnection(const CWaypointConnection& connection);
  // Throws for an id the waypoint does not hold (compared exactly).
  CWaypointConnection& GetConnection(const std::string& id);
  // The navigator, the world's cleanup and the script module walk and edit
  // the list directly, under the world lock.
  std::vector<CWaypointConnection>& GetConnections() { return m_connections; }

  std::string& GetWaypointType() { return m_type.m_value; }
  void SetWaypointType(const std::string& type) { m_type.m_value = type; }

  void SetEditMode(bool editMode) override;
  void SetVisible(bool visible) override;
  // Also drops the type and the connections and stops the drawing; the edit
  // flag stays.
  void Clear() override;

  bool OnEvent(const CDrawPostSceneEvent& event) override;

 protected:
  void WriteKindRecords(CArchive& archive) override;
  void ReadKindRecords(CArchive& archive) override;

  // The world's view of the graph while drawing, and the line itself.
  virtual CEntity* FindWaypoint(const std::string& id);
  virtual bool IsSelected();
  virtual void DrawLine(const CVector3f& start, const CVector3f& end, const CColor& color);

 private:
  void Subscribe(bool on);

  std::vector<CWaypointConnection> m_connections;
  CText m_type{"-WaypointType"};
};
