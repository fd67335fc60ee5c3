// q47graphics: how a world entity is drawn. Each function names the entity by
// its id and works on its graphical part with the world lock held, so the
// entity cannot go while it runs (the world lock comes before the graphics
// lock the part takes).
#include <vector>

#include "graphics/entities/GraphicalEntity.h"
#include "graphics/script/q47graphics.h"
#include "core/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "world/WorldManager.h"

namespace Q47 {

namespace {

// The entity of the id with the world lock held for as long as it lives.
class CEntityAccess {
 public:
  // The initialisers run in the order the fields are declared: manager, lock, lookup. FindEntity
  // therefore already runs under the world lock, and reordering the fields would look the entity
  // up unprotected.
  explicit CEntityAccess(const std::string& id)
      : m_world(GetWorldManagerInstance()), m_lock(m_world->GetLock()), m_entity(m_world->FindEntity(id)) {
    // One error covers both an unknown id and an entity without a graphical part, so the accessors
    // below dereference without asking again. Throwing here still releases the lock, since m_lock
    // is already constructed and is destroyed on the way out.
    if (m_entity == nullptr || m_entity->GetGraphicalEntity() == nullptr)
      throw CQ47Error("[CWorldMap::GetUnit] Unit not found.");
  }
  CEntity& Entity() { return *m_entity; }
  CGraphicalEntity& Part() { return *m_entity->GetGraphicalEntity(); }

 private:
  CWorldManager* m_world;
  // Held until the object is destroyed: the end of the function for a named access, the end of the
  // full expression for a temporary such as CEntityAccess(id).Part().
  CScopedLock m_lock;
  CEntity* m_entity;
};

// A setter's material index: one material, or every one for a negative index.
template <class Apply>
void ForMaterials(CGraphicalEntity& part, int material, Apply apply) {
  // With three materials, index 2 calls apply(2) once, while -1 calls apply for 0, 1 and 2. On a
  // part without materials a negative index does nothing.
  if (material >= 0) {
    apply(material);
    return;
  }
  for (int i = 0; i < part.GetMaterials().size(); ++i) apply(i);
}

// What `read` takes from one material, taken while the world lock is held:
// a reference handed out would outlive the lock, and another thread may
// delete the entity as soon as it is let go.
template <class Read>
auto ReadMaterial(const std::string& id, int material, Read read) {
  // The plain auto return type yields a value, not a reference, and that value is finished before
  // access is destroyed and the lock let go. Readers must return strings or numbers, not pointers
  // into the material.
  CEntityAccess access(id);
  return read(access.Part().GetMaterials()[material]);
}

// A material holds two texture names (the part's texture setter refuses
// other layers itself).
void CheckLayer(int layer) {
  // Layers 0 and 1 pass; -1 or 2 throws with the number in the message. getEntityTextureName needs
  // this because it indexes m_textureNames directly.
  if (layer < 0 || layer > 1) throw CQ47Error("[q47graphics] Invalid texture layer:" + std::to_string(layer));
}

}  // namespace

std::string q47graphics::getEntityAmbientColor(std::string id, int material) {
  return ReadMaterial(id, material, [](const CMaterial& m) { return m.m_ambient.ToString(); });
}
std::string q47graphics::getEntityDiffuseColor(std::string id, int material) {
  return ReadMaterial(id, material, [](const CMaterial& m) { return m.m_diffuse.ToString(); });
}
std::string q47graphics::getEntitySpecularColor(std::string id, int material) {
  return ReadMaterial(id, material, [](const CMaterial& m) { return m.m_specular.ToString(); });
}
std::string q47graphics::getEntityEmissiveColor(std::string id, int material) {
  return ReadMaterial(id, material, [](const CMaterial& m) { return m.m_emissive.ToString(); });
}

void q47graphics::setEntityAmbientColor(std::string id, int material, std::string color) {
  // The entity is looked up before the colour text is parsed, so an unknown id is reported first.
  // The text is parsed once and the same value goes to each chosen material; the other three
  // colour setters work alike.
  CEntityAccess access(id);
  const CColor value(color);
  ForMaterials(access.Part(), material, [&](int i) { access.Part().SetAmbientColor(value, i); });
}
void q47graphics::setEntityDiffuseColor(std::string id, int material, std::string color) {
  CEntityAccess access(id);
  const CColor value(color);
  ForMaterials(access.Part(), material, [&](int i) { access.Part().SetDiffuseColor(value, i); });
}
void q47graphics::setEntitySpecularColor(std::string id, int material, std::string color) {
  CEntityAccess access(id);
  const CColor value(color);
  ForMaterials(access.Part(), material, [&](int i) { access.Part().SetSpecularColor(value, i); });
}
void q47graphics::setEntityEmissiveColor(std::string id, int material, std::string color) {
  CEntityAccess access(id);
  const CColor value(color);
  ForMaterials(access.Part(), material, [&](int i) { access.Part().SetEmissiveColor(value, i); });
}

double q47graphics::getEntityShininess(std::string id, int material) {
  return ReadMaterial(id, material, [](const CMaterial& m) { return static_cast<double>(m.m_shininess); });
}
void q47graphics::setEntityShininess(std::string id, int material, double shininess) {
  CEntityAccess access(id);
  // The script's double is narrowed to float, so 0.1 is passed on as about 0.100000001, and an
  // exact comparison after reading it back can fail.
  ForMaterials(access.Part(), material,
               [&](int i) { access.Part().SetShininess(static_cast<float>(shininess), i); });
}

std::string q47graphics::getEntityTextureName(std::string id, int layer, int material) {
  // Checked before the world lock is taken, so a bad layer is reported even when the id is unknown
  // too.
  CheckLayer(layer);
  return ReadMaterial(id, material, [layer](const CMaterial& m) { return m.m_textureNames[layer].m_value; });
}
void q47graphics::setEntityTextureName(std::string id, int layer, int material, std::string name) {
  CEntityAccess access(id);
  ForMaterials(access.Part(), material, [&](int i) { access.Part().SetTexture(name, layer, i); });
}

int q47graphics::getEntityMaterialType(std::string id, int material) {
  return ReadMaterial(id, material, [](const CMaterial& m) { return m.m_type; });
}
void q47graphics::setEntityMaterialType(std::string id, int material, int type) {
  CEntityAccess access(id);
  // A negative type leaves the materials as they are without an error, but only after the lookup,
  // so an unknown id still throws.
  if (type < 0) return;
  ForMaterials(access.Part(), material, [&](int i) { access.Part().SetMaterialType(type, i); });
}

double q47graphics::getEntityMaterialTypeParam(std::string id, int material) {
  return ReadMaterial(id, material, [](const CMaterial& m) { return static_cast<double>(m.m_typeParam); });
}
void q47graphics::setEntityMaterialTypeParam(std::string id, int material, double value) {
  CEntityAccess access(id);
  ForMaterials(access.Part(), material,
               [&](int i) { access.Part().SetMaterialTypeParam(static_cast<float>(value), i); });
}

int q47graphics::getEntityMaterialCount(std::string id) { return CEntityAccess(id).Part().GetMaterials().size(); }

bool q47graphics::isEntityInitialised(std::string id) {
  return CEntityAccess(id).Part().GetGraphicsEngine() != nullptr;
}

bool q47graphics::isEntityVisible(std::string id) { return CEntityAccess(id).Part().IsVisible(); }
// The flag functions hold the lock for a single call. A script that reads a flag and then writes
// it holds nothing in between, so another thread may change it meanwhile.
void q47graphics::setEntityVisible(std::string id, bool visible) { CEntityAccess(id).Part().SetVisible(visible); }
bool q47graphics::getEntityBoundingBoxEnabled(std::string id) {
  return CEntityAccess(id).Part().IsBoundingBoxVisible();
}
void q47graphics::setEntityBoundingBoxEnabled(std::string id, bool enabled) {
  CEntityAccess(id).Part().SetBoundingBoxVisible(enabled);
}
bool q47graphics::getEntityLightingEnabled(std::string id) { return CEntityAccess(id).Part().IsLightingEnabled(); }
void q47graphics::setEntityLightingEnabled(std::string id, bool enabled) {
  CEntityAccess(id).Part().SetLightingEnabled(enabled);
}
bool q47graphics::getEntityFogEnabled(std::string id) { return CEntityAccess(id).Part().IsFogEnabled(); }
void q47graphics::setEntityFogEnabled(std::string id, bool enabled) {
  CEntityAccess(id).Part().SetFogEnabled(enabled);
}
bool q47graphics::getEntitySolid(std::string id) { return CEntityAccess(id).Part().IsSolid(); }
void q47graphics::setEntitySolid(std::string id, bool solid) { CEntityAccess(id).Part().SetSolid(solid); }
bool q47graphics::getEntityGouraud(std::string id) { return CEntityAccess(id).Part().IsGouraud(); }
void q47graphics::setEntityGouraud(std::string id, bool enabled) { CEntityAccess(id).Part().SetGouraud(enabled); }

LuaHandle q47graphics::getBoundingBox(std::string id) {
  CVector3f minimum, maximum;
  // The corners are copied into locals and the world lock is released at the end of this
  // statement, so the Lua work below runs without it.
  CEntityAccess(id).Entity().GetBoundingBox(minimum, maximum);
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  lua_newtable(L);
  lua_pushstring(L, "min");
  lua_pushstring(L, minimum.ToString().c_str());
  // With key and value pushed, the table sits at -3. lua_settable pops both, which leaves the
  // table on top for the next pair and for lua_gettop at the end.
  lua_settable(L, -3);
  lua_pushstring(L, "max");
  lua_pushstring(L, maximum.ToString().c_str());
  lua_settable(L, -3);
  return ScriptGetHandle(L, lua_gettop(L));
}

LuaHandle q47graphics::VectorList(const std::vector<CVector3f>& points) const {
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  lua_newtable(L);
  for (size_t i = 0; i < points.size(); ++i) {
    // Lua lists count from 1, so points[0] goes to key 1 and the last point to key points.size().
    // An empty vector gives an empty table.
    lua_pushnumber(L, static_cast<lua_Number>(i + 1));
    lua_pushstring(L, points[i].ToString().c_str());
    lua_settable(L, -3);
  }
  return ScriptGetHandle(L, lua_gettop(L));
}

LuaHandle q47graphics::getEntityVertices(std::string id) {
  std::vector<CVector3f> vertices;
  CVector3f size, centre;
  // The call fills size and centre too, but only the vertices go to the script. The lock ends with
  // this statement, before the table is built.
  CEntityAccess(id).Entity().GetMeshVertices(vertices, size, centre);
  return VectorList(vertices);
}

LuaHandle q47graphics::getEntityFaces(std::string id, double threshold) {
  std::vector<CVector3f> faces;
  CVector3f size, centre;
  // The points reach the script as one flat list in the order the entity gives them; nothing here
  // groups them into faces.
  CEntityAccess(id).Entity().GetMeshFaces(faces, size, centre, static_cast<float>(threshold), 0);
  return VectorList(faces);
}

void q47graphics::setEntityAnimation(std::string id, std::string animation, bool loop, int speed) {
  CEntityAccess(id).Part().SetAnimation(animation, loop, speed);
}

}  // namespace Q47
