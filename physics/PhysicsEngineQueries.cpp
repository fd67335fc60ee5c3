// Collision cache files of static bodies, ray casts and collide queries.

#include <cstdio>
#include <memory>

#include "host/app/Application.h"
#include "core/Utilities.h"
#include "physics/PhysicalEntity.h"
#include "physics/PhysicsEngine.h"
#include "physics/library/Newton.h"
#include "platform/FileBeside.h"
#include "platform/FileSystem.h"

namespace {

// Stores a static body's collision tree in a file named after its entity, and answers ray casts
// and body against body queries through Newton. A cache path comes from the entity's id, and the
// tree then streams through ReadBlock or WriteBlock, which the library calls with the open file. A
// ray cast shares one RayContext with its two callbacks: RayPrefilter chooses the bodies,
// RayFilter records hits and RayCast reads the last record.
const char kCacheExtension[] = ".q47physicscache";

// A short read or write fails the whole cache operation.
bool ReadBlock(void* file, void* buffer, size_t size) {
  // The block is asked for as one item, so fread answers 1 only for a whole one: 40 bytes left of
  // 64 give 0.
  return std::fread(buffer, size, 1, static_cast<std::FILE*>(file)) == 1;
}

bool WriteBlock(void* file, const void* buffer, size_t size) {
  return std::fwrite(buffer, size, 1, static_cast<std::FILE*>(file)) == 1;
}

struct RayContext {
  // Stays 0 when nothing is hit, which is how RayCast tells a miss.
  float parameter = 0.0f;
  uint32_t mask = 0;
  CPhysicalEntity* entity = nullptr;
  float normal[3] = {0, 0, 0};
};

unsigned RayPrefilter(const NewtonBody* body, const NewtonCollision*, void* userData) {
  CScopedLock lock(GetPhysicsLock());
  CPhysicalEntity* entity = static_cast<CPhysicalEntity*>(NewtonBodyGetUserData(body));
  if (!entity) return 0;
  const uint32_t kind = entity->GetTypeId();
  // Every bit of the kind must be in the mask: with mask 6, kind 4 passes (4 & 6 is 4) and kind 5
  // does not (5 & 6 is 4).
  return (kind & static_cast<RayContext*>(userData)->mask) == kind ? 1 : 0;
}

float RayFilter(const NewtonBody* body, const float* normal, int, void* userData, float parameter) {
  CScopedLock lock(GetPhysicsLock());
  RayContext* context = static_cast<RayContext*>(userData);
  context->parameter = parameter;
  context->entity = static_cast<CPhysicalEntity*>(NewtonBodyGetUserData(body));
  for (int k = 0; k < 3; ++k) context->normal[k] = normal[k];
  // Returning the hit's own parameter cuts the ray off there, so the library goes on to report
  // nearer hits only. That is why each call may overwrite the record without comparing.
  return parameter;
}

}  // namespace

NewtonCollision* CPhysicsEngine::LoadCollisionCache(CPhysicalEntity* entity) {
  if (!entity) return nullptr;
  return LoadCollisionCacheFile(GetApplicationInstance()->FindFile(entity->GetId() + kCacheExtension));
}

// The entity must not be null, and the path is returned without a test that it is a regular file;
// FindCollisionCache tests both.
std::string CPhysicsEngine::FindCollisionCacheFile(CPhysicalEntity* entity) {
  return GetApplicationInstance()->FindFile(entity->GetId() + kCacheExtension);
}

NewtonCollision* CPhysicsEngine::LoadCollisionCacheFile(const std::string& path) {
  CScopedLock lock(GetPhysicsLock());
  if (!m_world || path.empty()) return nullptr;
  // A pipe there would be waited on for ever: what is no plain file is passed
  // over as a damaged cache is.
  std::FILE* file = Platform::OpenPlainFileToRead(path);
  if (!file) return nullptr;
  NewtonCollision* collision = nullptr;
  try {
    collision = NewtonCreateTreeCollisionFromSerialization(m_world, nullptr, &ReadBlock, file);
  } catch (...) {
    // Nothing owns the raw stream, so it is closed here before the exception goes on.
    std::fclose(file);
    throw;
  }
  std::fclose(file);
  return collision;
}

// The body's collision must be a tree, as it is written by the tree serialiser.
bool CPhysicsEngine::SaveCollisionCache(CPhysicalEntity* entity, const std::string& folder) {
  CScopedLock lock(GetPhysicsLock());
  NewtonBody* body = entity ? entity->GetBody() : nullptr;
  NewtonCollision* collision = body ? NewtonBodyGetCollision(body) : nullptr;
  if (!collision) return false;
  std::string path = folder + "/" + entity->GetId() + kCacheExtension;
  NormalisePathSeparators(path, "/");
  if (path.empty()) return false;
  // Written as every save is (Platform::CFileBeside): a cache that cannot be
  // written whole leaves the older one as it was and none of its own, and a
  // pipe or a device at its name is refused, never opened.
  Platform::CFileBeside cache;
  if (!cache.Open(path)) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(cache.OpenStream(), std::fclose);
  if (!file) return false;
  const bool written = NewtonTreeCollisionSerialize(collision, &WriteBlock, file.get());
  // The stream is closed first, even after a failed write, because closing flushes and may fail
  // itself. Commit is reached only when both went well.
  return std::fclose(file.release()) == 0 && written && cache.Commit();
}

std::string CPhysicsEngine::FindCollisionCache(CPhysicalEntity* entity) {
  CScopedLock lock(GetPhysicsLock());
  if (!entity) return std::string();
  std::string path = GetApplicationInstance()->FindFile(entity->GetId() + kCacheExtension);
  // What the body's build would pass over (a pipe, a folder) is no cache.
  if (!Platform::IsRegularFile(path)) return std::string();
  NormalisePathSeparators(path, "/");
  return path;
}

bool CPhysicsEngine::RayCast(const CVector3f& start, const CVector3f& end, CVector3f& hitPoint, CVector3f& normal,
                             CPhysicalEntity*& entity, uint32_t kindMask) {
  CScopedLock lock(GetPhysicsLock());
  if (!m_world) return false;
  RayContext context;
  context.mask = kindMask;
  const float p0[3] = {start.x, start.y, start.z}, p1[3] = {end.x, end.y, end.z};
  NewtonWorldRayCast(m_world, p0, p1, &RayFilter, &context, &RayPrefilter);
  const float t = context.parameter;
  // From x 0 to x 10, a parameter of 0.25 gives x 2.5. On a miss the point is the start, the
  // normal is zero and the entity is null.
  hitPoint = CVector3f(start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t, start.z + (end.z - start.z) * t);
  normal = CVector3f(context.normal[0], context.normal[1], context.normal[2]);
  entity = context.entity;
  return t > 0.0f;
}

// Returns the number of contacts, or 0 with the arrays untouched when a body or collision is
// absent. The caller provides room for maximumContacts: for 8, 24 floats each in points and
// normals and 8 in penetrations.
int CPhysicsEngine::GetCollisionData(int maximumContacts, CPhysicalEntity* a, CPhysicalEntity* b, float* points,
                                     float* normals, float* penetrations) {
  CScopedLock lock(GetPhysicsLock());
  if (!m_world || !a || !b) return 0;
  NewtonBody* bodyA = a->GetBody();
  NewtonBody* bodyB = b->GetBody();
  if (!bodyA || !bodyB) return 0;
  NewtonCollision* collisionA = NewtonBodyGetCollision(bodyA);
  NewtonCollision* collisionB = NewtonBodyGetCollision(bodyB);
  if (!collisionA || !collisionB) return 0;
  float matrixA[16], matrixB[16];
  NewtonBodyGetMatrix(bodyA, matrixA);
  NewtonBodyGetMatrix(bodyB, matrixB);
  return NewtonCollisionCollide(m_world, maximumContacts, collisionA, matrixA, collisionB, matrixB, points, normals,
                                penetrations);
}
