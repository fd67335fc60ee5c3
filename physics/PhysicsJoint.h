#pragma once

#include <string>

#include "core/archive/Serializable.h"
#include "core/Matrix4.h"
#include "core/ValueTypes.h"
#include "physics/PhysicsEngine.h"

struct NewtonJoint;

// A joint between the body of a child entity and that of a parent entity,
// or the world without a parent, kept in the engine's joint map under the id
// a script gave it. The base holds everything saved and the frames; the
// seven kinds add the rows they submit in every step. A joint read from a
// file is a placeholder of the base class until the joints are re-created.
class CPhysicsEngine::CJoint : public CSerializable {
 public:
  CJoint();
  CJoint(const CJoint& other);
  virtual ~CJoint();

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47PHYSICSJOINT"; }

  virtual CVector3f GetPivot() { return Vec(m_pivot); }
  virtual CVector3f GetChildPin() { return Vec(m_childPin); }
  virtual CVector3f GetParentPin() { return Vec(m_parentPin); }
  virtual bool IsLimited() { return m_limitsEnabled; }
  virtual float GetLimitMin() { return m_minLimit; }
  virtual float GetLimitMax() { return m_maxLimit; }
  virtual CVector3f GetLimitDirection() { return Vec(m_direction); }
  virtual float GetGearRatio() { return m_gearRatio; }
  virtual bool IsMotorised() { return m_motorEnabled; }
  virtual float GetMotorAcceleration() { return m_angularAcceleration; }
  virtual float GetMotorDamping() { return m_angularDamping; }
  virtual void SubmitConstraints() {}

  // `stopRows`: the rows of a limited joint's second stop, which the library
  // takes beyond the `maxDof` rows that getJointForce reads.
  bool CreateUserJoint(const std::string& id, int type, unsigned int maxDof, CPhysicalEntity* child,
                       CPhysicalEntity* parent, unsigned int stopRows = 0);
  // JoinBodies is false when the child, or the parent named, has no body.
  void LeaveBodies();
  bool JoinBodies();
  // A body rebuilt (at a new scale) keeps its joints: each gets a library
  // joint on the new body, made while the old body and joint still act,
  // with the frames it had, which a body made at the same place keeps
  // meaning; null where none can be made. Throws std::bad_alloc, having
  // made nothing.
  NewtonJoint* MakeLibraryJointFor(NewtonBody* old, NewtonBody* replacement);
  // Leaves the old bodies for the library joint made for the new one.
  void TakeLibraryJoint(NewtonJoint* made);
  // The frame of the pivot and pin in each body's own frame; false (and no
  // rows later) for a pin of zero length or not finite.
  bool CalculateLocalMatrix(const CVector3f& pivot, const CVector3f& pin, float* local0, float* local1);
  void CalculateGlobalMatrix();
  bool SetMotor(float acceleration, float damping);
  // Throws for a dof beyond the kind's rows; 0 without a library joint.
  float GetForce(unsigned int dof);
  // A new joint of the stored kind and values on the entities of the stored
  // ids; null for an empty id or a child that no world map holds.
  CJoint* Recreate();
  const std::string& GetId() const { return m_id; }
  int GetType() const { return m_type; }
  unsigned int GetMaxDof() const { return m_maxDof; }
  const std::string& GetChildId() const { return m_childId; }
  const std::string& GetParentId() const { return m_parentId; }
  NewtonJoint* GetLibraryJoint() const { return m_joint; }
  // Whether the joint has the frames its rows are worked out from.
  bool HasFrames() const { return m_framesValid; }

 protected:
  static CVector3f Vec(const CVectorValue& v) { return CVector3f(v.x, v.y, v.z); }
  static void Set(CVectorValue& field, const CVector3f& v) {
    field.x = v.x;
    field.y = v.y;
    field.z = v.z;
  }
  NewtonBody* ChildBody() const;
  NewtonBody* ParentBody() const;

  NewtonJoint* m_joint = nullptr;
  unsigned int m_maxDof = 0;
  unsigned int m_libraryRows = 0;
  CPhysicalEntity* m_child = nullptr;
  CPhysicalEntity* m_parent = nullptr;
  int m_type = 0;
  std::string m_id;
  CVectorValue m_pivot{"-Pivot"};
  CVectorValue m_childPin{"-PinChild"};
  CVectorValue m_parentPin{"-PinParent"};
  std::string m_childId;
  std::string m_parentId;
  bool m_limitsEnabled = false;
  float m_minLimit = 0.0f;
  float m_maxLimit = 0.0f;
  CVectorValue m_direction{"-Dir"};
  float m_gearRatio = 0.0f;
  bool m_motorEnabled = false;
  float m_angularAcceleration = 0.0f;
  float m_angularDamping = 0.0f;
  float m_local0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_local1[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool m_framesValid = false;
  // A record read from a file, or taken back from a joint, may hold the
  // child's frame and the limited hinge's angle in radians counted through
  // whole turns: the joint made again from it counts its angle, distance or
  // cone from where the child stood when it was first made, not from where
  // it stands now. Only what the joint's rows read and the joint does not
  // hold in place is taken from that frame (see RecordFrame).
  bool m_childFrameKept = false;
  float m_angle = 0.0f;
  // World-space frames of the child (0) and the parent (1).
  CVector3f m_origin0, m_origin1, m_front0, m_front1, m_up0, m_up1, m_right0, m_right1;

 private:
  // What of the child's frame the rows read that the joint does not hold
  // in place: a limited hinge's turn about its pin, a limited slider's or
  // corkscrew's slide along it, a limited ball and socket's swing, and a
  // pulley's or gear's axis. Nothing for the other joints, and for a
  // motorised hinge or corkscrew, whose limits no longer act: made again
  // from where the child stands, such a joint is the same joint.
  int FreePart() const;
  bool MotorActs() const;
  // The child's frame of the joint made from the record's values with the
  // child's matrix `child` and the parent's, as the kinds' constructors make
  // it; false for a pin that gives no frame.
  bool PlainFrame(const CMatrix4f& child, const CMatrix4f* parent, CMatrix4f& local) const;
  void FreeRange(int part, float& low, float& high) const;
  // The child frame and angle the record keeps: false where the joint made
  // again from where its child stands is the same joint (nothing is free,
  // or the free part stands where the joint was made). The frame kept is
  // the one a joint made where the child stands would have, with the free
  // part the joint has: the strain of its other rows is not kept, and a
  // child put beyond its limits is kept on the limit it passed.
  bool RecordFrame(float* frame, float& angle) const;
  bool WriteChildFrame(CArchive& archive);
  static void OnSubmit(const NewtonJoint* joint);
  static void OnDestroy(const NewtonJoint* joint);
};
