/*
 * Declares the calls through which scripts drive the physics world. Entities, joints and physics
 * types are named by text in each call, so a script holds no pointer into the engine. Plain
 * answers go back as numbers, flags or strings; answers that can be nil or a table go back as a
 * LuaHandle, which the private helpers build. The module object keeps one count of its own, and
 * RegisterPhysicsModule makes the module reachable as a script global.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/script/ScriptModule.h"
#include "core/ValueTypes.h"
#include "script/LuaState.h"

class CPhysicalEntity;

namespace Q47 {

// The script module q47physics: the physics world, the physics part of
// entities named by id, physics types, ray casts and collision data. An
// unknown entity id answers as an entity without a body does. Vectors travel
// as "%.3f %.3f %.3f" texts and are read with "%f %f %f".
class q47physics : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  // The world.
  bool init(int solverModel, int frictionModel, float staticFriction, float dynamicFriction, float elasticity,
            float minimumMass, float maximumMass, bool optimise, int updateRate, int threadPriority, bool silent);
  bool isInitialised();
  void destroy();
  // A time that is no count of milliseconds (below 0, beyond 32 bits, not a
  // number) moves nothing.
  void update(double milliseconds);
  void setDebug(bool on);
  bool getDebug();
  // Both corners are texts of the same type, so the compiler does not notice them swapped: the
  // minimum comes first.
  void setBounds(const char* minimum, const char* maximum);
  void expandBounds(const char* minimum, const char* maximum);
  std::string getWorldMin();
  std::string getWorldMax();
  // The text keeps three decimals. A gravity of -9.80665 reads back as "-9.807", and handing that
  // text to setGravity would set the rounded value.
  std::string getGravity();
  // The format "%f %f %f" separates numbers by white space only. In "0,0,-9.8" the conversion
  // stops at the first comma with one number read, so scripts must write "0 0 -9.8".
  void setGravity(const char* gravity);
  int getNumberOfSimulatingEntitites();

  // Physics types.
  void createType(const char* name, float staticFriction, float dynamicFriction, float elasticity);
  bool typeExists(const char* name);
  void deleteType(const char* name);
  void deleteAllTypes();
  int getNumberOfTypes();
  // A LuaHandle and not a std::string, because a string return has no way to say nil.
  LuaHandle getTypeName(int index);
  // The callback is given by its name as text, not as a function value.
  void forEachPhysicsType(const char* function);
  // Returned as a float, so a script that computes in doubles should compare with a tolerance: 0.1
  // comes back as about 0.1000000015 and is not equal to its own 0.1.
  float getStaticFriction(const char* name);
  float getDynamicFriction(const char* name);
  float getElasticity(const char* name);

  // Entities.
  bool isEntityInitialised(const char* id);
  bool saveGeometryCache(const char* id, const char* folder);
  LuaHandle geometryCacheExists(const char* id);
  bool activateEntity(const char* id);
  bool deactivateEntity(const char* id);
  bool isEntityActive(const char* id);
  bool isEntityCollidable(const char* id);
  void setEntityCollidable(const char* id, bool collidable);
  // One call carries all three thresholds and the class has no getter for them, so a script that
  // wants to change one must know the other two.
  void setEntityThresholds(const char* id, float speed, float angularSpeed, int frames);
  void monitorEntityCollisions(const char* id, bool on);
  int getEntityCollisionCount(const char* id);
  void forEachCollision(const char* id, const char* function);
  bool isColliding(const char* id, const char* otherId);
  float getEntityMass(const char* id);
  void setEntityMass(const char* id, float mass);
  int getEntityCollisionType(const char* id);
  void setEntityCollisionType(const char* id, int type);
  std::string getEntityType(const char* id);
  void setEntityType(const char* id, const char* type);
  std::string getEntityConstantVelocity(const char* id);
  std::string getEntityConstantOmega(const char* id);
  std::string getEntityBuoyancyParams(const char* id);
  std::string getEntityConstantForce(const char* id);
  std::string getEntityConstantTorque(const char* id);
  std::string getEntityImpulseForce(const char* id);
  std::string getEntityImpulseTorque(const char* id);
  void setEntityConstantVelocity(const char* id, const char* v);
  void setEntityConstantOmega(const char* id, const char* v);
  void setEntityBuoyancyParams(const char* id, const char* v);
  void setEntityConstantForce(const char* id, const char* v);
  void setEntityConstantTorque(const char* id, const char* v);
  void setEntityImpulseForce(const char* id, const char* v);
  void setEntityImpulseTorque(const char* id, const char* v);
  // Adding in one call avoids the loss of a get followed by a set. The argument is read with full
  // float precision, while a getter's text would turn a component of 0.0004 into "0.000" on the
  // way.
  void addEntityConstantVelocity(const char* id, const char* v);
  void addEntityConstantOmega(const char* id, const char* v);
  void addEntityConstantForce(const char* id, const char* v);
  void addEntityConstantTorque(const char* id, const char* v);
  void addEntityImpulseForce(const char* id, const char* v);
  // Takes two vector texts, the velocity change first and the offset second; swapped arguments
  // still compile.
  void addEntityImpulseForceOffset(const char* id, const char* velocityChange, const char* offset);
  void addEntityImpulseTorque(const char* id, const char* v);
  // The answer is text in every case, so nil cannot mark an unknown id here. Components smaller
  // than 0.0005 read as zero.
  std::string getEntityVelocity(const char* id);
  // A number, not a vector text, so slow motion that getEntityVelocity rounds to "0.000 0.000
  // 0.000" can still show here.
  float getEntitySpeed(const char* id);
  float getEntitySpeedInDirection(const char* id, const char* direction);
  std::string getEntityForce(const char* id);
  std::string getEntityTorque(const char* id);
  void stopEntityMotion(const char* id);

  // Joints.
  bool destroyJoint(const char* id);
  int getJointMaxDof(const char* id);
  float getJointForce(const char* id, int dof);
  // Five texts in a fixed order: the joint's own id, parent, child, pivot, pin. The compiler
  // cannot tell them apart, so keep this order in the definition and in the calls.
  bool createJointHinge(const char* id, const char* parentId, const char* childId, const char* pivot, const char* pin);
  bool createJointHingeLimited(const char* id, const char* parentId, const char* childId, const char* pivot,
                               const char* pin, float minimum, float maximum);
  bool createJointCorkscrew(const char* id, const char* parentId, const char* childId, const char* pivot,
                            const char* pin);
  bool createJointCorkscrewLimited(const char* id, const char* parentId, const char* childId, const char* pivot,
                                   const char* pin, float minimum, float maximum);
  bool setJointMotor(const char* id, float acceleration, float damping);
  bool createJointSlider(const char* id, const char* parentId, const char* childId, const char* pivot, const char* pin);
  bool createJointSliderLimited(const char* id, const char* parentId, const char* childId, const char* pivot,
                                const char* pin, float minimum, float maximum);
  bool createJointBallAndSocket(const char* id, const char* parentId, const char* childId, const char* pivot);
  bool createJointBallAndSocketLimited(const char* id, const char* parentId, const char* childId, const char* pivot,
                                       float coneAngle, const char* direction);
  // Takes a single entity, where the other create calls take a parent and a child.
  bool createJointUpVector(const char* id, const char* entityId, const char* pin);
  // Has no pivot; each of the two entities brings its own pin instead, parent before child, as in
  // createJointGear.
  bool createJointPulley(const char* id, const char* parentId, const char* childId, const char* parentPin,
                         const char* childPin, float ratio);
  bool createJointGear(const char* id, const char* parentId, const char* childId, const char* parentPin,
                       const char* childPin, float ratio);
  bool jointExists(const char* id);
  // A LuaHandle, so that the answer can be nil as well as an id.
  LuaHandle getJointChildId(const char* id);
  LuaHandle getJointParentId(const char* id);
  int getJointType(const char* id);
  bool isJointLimited(const char* id);
  std::string getJointPivotPosition(const char* id);
  std::string getJointChildPinDirection(const char* id);
  std::string getJointParentPinDirection(const char* id);
  float getJointLimitMin(const char* id);
  float getJointLimitMax(const char* id);
  std::string getJointLimitDirection(const char* id);
  float getJointGearRatio(const char* id);
  bool isJointMotorised(const char* id);
  float getJointMotorisedAcceleration(const char* id);
  float getJointMotorisedDamping(const char* id);
  int getNumberOfJoints();
  void forEachJoint(const char* function);

  // Ray casts and collision data.
  LuaHandle rayCast(const char* start, const char* end);
  LuaHandle rayCastFilter(const char* start, const char* end, int mask);
  LuaHandle rayCastMousePosition();
  LuaHandle rayCastMousePositionFilter(int mask);
  LuaHandle getCollisionData(const char* firstId, const char* secondId, int maximum);

 private:
  LuaHandle Nil() const;
  LuaHandle TextOrNil(const std::string& text) const;
  LuaHandle NewTable() const;
  // The result table of a ray cast from `from` to `to`; the caller holds the
  // world lock.
  LuaHandle RayResult(const CVector3f& from, const CVector3f& to, int mask);
  // Calls the script function with each name of a copy (with the matching
  // second name, if any), holding only the owner's lock, and skips names
  // that are gone by their turn.
  void ForEach(const char* function, const std::vector<std::string>& first, const std::vector<std::string>& second,
               const std::function<bool(const std::string&)>& alive);

  // Held per module object, not shared between modules; it starts at 0.
  int m_initCount = 0;
};

}  // namespace Q47

// Registers Q47::q47physics into the manager's script state (global "q47physics").
void RegisterPhysicsModule(CScriptManager* manager);
