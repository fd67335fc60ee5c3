/*
 * Gives scripts read and write access to the settings of terrains, waters, units and lights, each
 * named by its entity id. A call goes through WithKind, which locks the world, finds the entity of
 * the wanted class and hands it to a small lambda that makes one getter or setter call on it. The
 * two light range functions lock and look up by themselves, since they work on the scale of a
 * plain entity. Vectors and light types cross to scripts as text.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "graphics/scene/LightType.h"
#include "core/ValueTypes.h"
#include "world/ScriptLookup.h"
#include "worldscript/WorldKinds.h"
#include "worldscript/q47world.h"

// The functions of terrains, waters, units and lights. Each holds the world
// lock over its lookup and use of the entity: a script thread may delete it
// meanwhile. The graphics lock, where a setter takes it, comes after.

namespace Q47 {

namespace {

// T has to be named at each call, as only F can be deduced. The plain auto return type drops
// references, so a result such as a height map name is copied out before the lock is released, and
// it becomes void for the setters.
template <class T, class F>
auto WithKind(const std::string& id, F use) {
  // Taken before the lookup and held until the lambda has returned; the reference the lambda gets
  // must not be kept beyond that.
  CScopedLock lock(GetWorldLock());
  return use(GetKindForScript<T>(id));
}

// Sizes and levels are whole numbers to scripts and unsigned in the terrain.
uint32_t Unsigned(int value) { return static_cast<uint32_t>(value); }

}  // namespace

// --- terrains

std::string q47world::getTerrainHeightMapName(std::string id) {
  return WithKind<CTerrain>(id, [](CTerrain& terrain) { return terrain.GetHeightMapName(); });
}
void q47world::setTerrainHeightMapName(std::string id, std::string name) {
  WithKind<CTerrain>(id, [&](CTerrain& terrain) { terrain.SetHeightMapName(name); });
}
uint32_t q47world::getTerrainPatchSize(std::string id) {
  return WithKind<CTerrain>(id, [](CTerrain& terrain) { return terrain.GetPatchSize(); });
}
void q47world::setTerrainPatchSize(std::string id, int size) {
  // The conversion wraps and does not clamp: 64 stays 64, while -1 is passed to the terrain as
  // 4294967295. The two LOD setters below convert in the same way.
  WithKind<CTerrain>(id, [&](CTerrain& terrain) { terrain.SetPatchSize(Unsigned(size)); });
}
uint32_t q47world::getTerrainMaxLOD(std::string id) {
  return WithKind<CTerrain>(id, [](CTerrain& terrain) { return terrain.GetMaxLOD(); });
}
void q47world::setTerrainMaxLOD(std::string id, int level) {
  WithKind<CTerrain>(id, [&](CTerrain& terrain) { terrain.SetMaxLOD(Unsigned(level)); });
}
uint32_t q47world::getTerrainPhysicsLOD(std::string id) {
  return WithKind<CTerrain>(id, [](CTerrain& terrain) { return terrain.GetPhysicsDetailLevel(); });
}
void q47world::setTerrainPhysicsLOD(std::string id, int level) {
  WithKind<CTerrain>(id, [&](CTerrain& terrain) { terrain.SetPhysicsDetailLevel(Unsigned(level)); });
}
void q47world::setTerrainTextureScales(std::string id, float scale1, float scale2) {
  WithKind<CTerrain>(id, [&](CTerrain& terrain) { terrain.SetTextureScales(scale1, scale2); });
}
float q47world::getTerrainTextureScale1(std::string id) {
  return WithKind<CTerrain>(id, [](CTerrain& terrain) { return terrain.GetTextureScale1(); });
}
float q47world::getTerrainTextureScale2(std::string id) {
  return WithKind<CTerrain>(id, [](CTerrain& terrain) { return terrain.GetTextureScale2(); });
}
float q47world::getTerrainHeight(std::string id, float x, float z) {
  return WithKind<CTerrain>(id, [&](CTerrain& terrain) { return terrain.GetHeight(x, z); });
}
std::string q47world::getTerrainCenter(std::string id) {
  return WithKind<CTerrain>(id, [](CTerrain& terrain) { return VectorToScript(terrain.GetCenter()); });
}
void q47world::setTerrainLODDistance(std::string id, int level, float distance) {
  WithKind<CTerrain>(id, [&](CTerrain& terrain) { terrain.SetLODDistance(level, distance); });
}
void q47world::setTerrainMovementDelta(std::string id, float delta) {
  WithKind<CTerrain>(id, [&](CTerrain& terrain) { terrain.SetCameraMoveDelta(delta); });
}
void q47world::setTerrainRotationDelta(std::string id, float delta) {
  WithKind<CTerrain>(id, [&](CTerrain& terrain) { terrain.SetCameraRotationDelta(delta); });
}

// --- waters: the waves are read only when the water's node is made

float q47world::getWaterWaveHeight(std::string id) {
  return WithKind<CWater>(id, [](CWater& water) { return water.GetWaveHeight(); });
}
void q47world::setWaterWaveHeight(std::string id, float height) {
  WithKind<CWater>(id, [&](CWater& water) { water.SetWaveHeight(height); });
}
float q47world::getWaterWaveLength(std::string id) {
  return WithKind<CWater>(id, [](CWater& water) { return water.GetWaveLength(); });
}
void q47world::setWaterWaveLength(std::string id, float length) {
  WithKind<CWater>(id, [&](CWater& water) { water.SetWaveLength(length); });
}
float q47world::getWaterWaveSpeed(std::string id) {
  return WithKind<CWater>(id, [](CWater& water) { return water.GetWaveSpeed(); });
}
void q47world::setWaterWaveSpeed(std::string id, float speed) {
  WithKind<CWater>(id, [&](CWater& water) { water.SetWaveSpeed(speed); });
}

// --- units

void q47world::setUnitOctree(std::string id, bool octree) {
  WithKind<CUnit>(id, [&](CUnit& unit) { unit.SetOctree(octree); });
}
bool q47world::getUnitOctree(std::string id) {
  return WithKind<CUnit>(id, [](CUnit& unit) { return unit.GetOctree(); });
}

// --- lights: the range is the entity's scale, whatever the kind

float q47world::getLightRange(std::string id) {
  CScopedLock lock(GetWorldLock());
  const CVector3f scale = GetEntityForScript(id).GetScale();
  // The widest axis counts, with its sign dropped: a scale of (2, -5, 3) gives 5. An unevenly
  // scaled entity thus still has one range.
  return std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}
void q47world::setLightRange(std::string id, float range) {
  CScopedLock lock(GetWorldLock());
  // All three axes get the same value, replacing any uneven scale: after a range of 4 on (2, -5,
  // 3) the scale is (4, 4, 4). A range of -4 is passed on as it is, and a scale of -4 reads back
  // as 4.
  GetEntityForScript(id).SetScale(CVector3f(range, range, range));
}
std::string q47world::getLightType(std::string id) {
  return WithKind<CLight>(id, [](CLight& light) { return light.GetLightType().ToString(); });
}
void q47world::setLightType(std::string id, std::string type) {
  // The text is parsed before the lock is taken, so the world is held only for the lookup and the
  // assignment.
  CLightType parsed;
  parsed.FromString(type);
  WithKind<CLight>(id, [&](CLight& light) { light.SetLightType(parsed); });
}

}  // namespace Q47
