#pragma once

#include <string>
#include <vector>

#include "core/archive/Serializable.h"
#include "core/ValueTypes.h"
#include "core/EntityType.h"

class CDataBag;
class CGraphicalEntity;
class CPhysicalEntity;
class CSonicEntity;

// The interface every world object is handled through, whatever its kind. The
// graphical, physical and sonic parts of an entity class each derive from it
// virtually and answer a few of its operations; the managed layer answers the
// rest and calls each part's version in a fixed order.
//
// Position, rotation and scale are handed out as copies: the physics thread
// writes them while scripts read them.
class CEntity : public virtual CEntityType, public virtual CSerializable {
 public:
  // The 36-character lower-case text of the entity's UUID.
  virtual std::string GetId() const = 0;
  // Parses the text; the graphical part names its scene node with it.
  virtual void SetId(const std::string& id) = 0;
  // A freshly generated id; no part is told.
  virtual void NewId() = 0;

  virtual std::string& GetName() = 0;
  virtual void SetName(const std::string& name) = 0;

  virtual CVector3f GetPosition() const = 0;
  virtual void SetPosition(const CVector3f& position) = 0;
  // Euler angles in degrees.
  virtual CVector3f GetRotation() const = 0;
  virtual void SetRotation(const CVector3f& rotation) = 0;
  virtual CVector3f GetScale() const = 0;
  virtual void SetScale(const CVector3f& scale) = 0;

  // The body's values; zero without a body.
  virtual CVector3f GetForce() = 0;
  virtual CVector3f GetTorque() = 0;
  virtual CVector3f GetVelocity() = 0;

  virtual std::string& GetScript() = 0;
  virtual void SetScript(const std::string& script) = 0;

  virtual void SetEditMode(bool editMode) = 0;
  virtual bool GetEditMode() const = 0;

  virtual CDataBag& GetData() = 0;

  // Resets every field but the id and the edit-mode flag.
  virtual void Clear() = 0;
  // Re-applies the entity's state to every part attached to its engine.
  virtual bool Refresh() = 0;

  virtual CPhysicalEntity* GetPhysicalEntity() = 0;
  virtual CGraphicalEntity* GetGraphicalEntity() = 0;
  virtual CSonicEntity* GetSonicEntity() = 0;

  // Appends three vertex positions (scaled component-wise by the entity's
  // scale) per mesh triangle whose squared edge cross product exceeds
  // minimumArea, and gives the mesh box's size and centre; returns the number
  // of triangles.
  virtual int GetMeshFaces(std::vector<CVector3f>& faces, CVector3f& boxSize, CVector3f& boxCentre,
                           float minimumArea, int detailLevel) = 0;
  // Appends the mesh's scaled vertex positions; returns their number.
  virtual int GetMeshVertices(std::vector<CVector3f>& vertices, CVector3f& boxSize,
                              CVector3f& boxCentre) = 0;
  // The scene node's world-space box with sorted corners; without a node the
  // outputs are left as they are.
  virtual void GetBoundingBox(CVector3f& minimum, CVector3f& maximum) = 0;
};
