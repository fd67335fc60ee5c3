#pragma once

#include <cstddef>

// The physics library interface the engine is written against: a C interface
// of worlds, collisions, bodies and materials, implemented here over Bullet
// (single precision). The engine sees only these handles and calls.
//
// Choices this implementation makes where the interface leaves them open:
// - Matrices are 16 floats of row vectors, translation in elements 12..14
//   (the same memory layout as Bullet's setFromOpenGLMatrix). Body matrices
//   must be rigid: rotation and translation only.
// - The world box is (-100, -100, -100)..(100, 100, 100) until set.
// - Memory: a block Bullet asks for and does not get is std::bad_alloc, out
//   of the call that needed it (NewtonUpdate among them), where Bullet would
//   use it.
// - NewtonUpdate (seconds): one step in equal substeps, each no longer than
//   kMaxSubstepTime nor 1 / minimum frame rate (at most kMaxSubsteps of
//   them). An update simulates at most kMaxUpdateTime: the time of a longer
//   one beyond that is dropped, so that its cost stays bounded and its
//   substeps short enough for what rests to stay where it rests. A time that
//   is not finite or not positive does nothing. Integration is
//   semi-implicit Euler (velocity first, then position), without damping;
//   Bullet's own gravity is 0, so bodies fall only by the forces their
//   callbacks add. A force callback adds its force for its substep: a
//   caller that wants a force to act over a whole update adds it in each of
//   the update's substeps. A body moves and turns at most 1e12 units
//   (radians) a second, and a substep's force or torque changes either by
//   at most that much: a faster one is slowed to it, in its own direction,
//   and so is one that the solver (a contact, a joint) made faster.
// - Contacts: boxes and hulls meet other polyhedra and triangles by
//   separating axes and clipped faces; round shapes get several points at
//   once (kMultipointIterations). A pair keeps at most four points: a new
//   one that matches none of them takes the place of the one whose loss
//   narrows the area they span least (never the deepest), and is left out
//   when it widens nothing (a round body's points that span no area, on
//   one line, are weighed by their length instead); a point of a tree's
//   face far deeper than those of another face takes their places first. A
//   tree leaves out triangles whose corners lie on one line. A new point on a triangle of a tree takes the
//   triangle's normal, on the side the body came from in the substep before,
//   unless it leans over a real edge of the triangle (one that is not inside
//   one flat surface) on which it lies, with the body's centre beyond that
//   edge. Inside one flat surface lie the edges two of its triangles share
//   and the stretches of one across which a triangle of the same plane lies
//   (where a vertex lies on another triangle's edge). A round body's point
//   so turned is where it reaches deepest behind the face; a point whose
//   normal leaned more than 45 degrees off the face is as deep as the body
//   reaches behind it. Overlaps are
//   undone by moving the bodies apart, never by giving them speed; the move
//   turns a body as much as the overlap needs. Each contact starts a
//   substep from its whole impulse of the substep before, and has friction
//   along two directions across its normal, each bounded by the contact's
//   push: a contact that pushes nothing has no friction, also the friction
//   it started the substep with. A body that would move further in a
//   substep than kContinuousMotionShare of the sphere inside its shape (about
//   its centre of mass), whatever the shape and wherever it sits on the
//   body, sweeps kContinuousSphereShare of that sphere and
//   goes no further than the first body on its way whose pair's material
//   callbacks keep the contact. They are asked as for a touching pair (begin,
//   process for the one point, end), once per pair and substep, in order
//   along the way: a body whose pair they drop is passed through and not
//   pushed, and a sleeping body reached wakes. With the body that stops it,
//   the swept body gets a contact without elasticity, before the solver,
//   that lets it come no further than where its sphere meets that body.
// - Per substep: the force callbacks of awake bodies; collision; the material
//   callbacks of every touching pair with an awake body (begin answering 0
//   drops the pair for the substep, process answering 0 drops the point);
//   each point gets the pair's static friction while its sliding speed is
//   below kStaticFrictionSpeed, its dynamic friction above, and the pair's
//   elasticity; the solver; the transform callbacks of awake bodies; the
//   leave-world check; sleeping.
// - NewtonSetSolverModel: 0 gives 10 solver passes (Bullet's default), n
//   gives n passes from 2 to 10; the rows of a joint that has a row bounded
//   on one side (a stop) get kStopPassFactor times as many. Contacts keep
//   theirs. NewtonSetFrictionModel changes nothing: friction is always
//   Bullet's.
// - Materials: a pair not set keeps static 0.9, dynamic 0.5, elasticity 0.4.
//   A point counts as touching within kContactDistance; the solver acts on
//   touching points only (and on the sweep's contact).
// - Sleeping (NewtonBodyGetSleepingState: 1 awake, 0 asleep): a substep is
//   calm for a body that stays below both squared speed thresholds in it
//   (its velocity and how far the substep moved it). Until the caller sets
//   them, the thresholds are kDefaultFreezeSpeed2 and kDefaultFreezeOmega2
//   and a body may sleep after kDefaultFreezeTime of calm substeps (Bullet's
//   own rule: 0.8 m/s, 1 rad/s, 2 s); NewtonBodySetFreezeTreshold's
//   `frames` counts updates: the body may sleep after that many whole
//   updates calm in every substep, the update it was woken in not counted.
//   Bodies fall asleep only at the end of an update, never inside one; a
//   body whose auto-freeze is off (NewtonBodySetAutoFreeze) never does. An
//   island of touching bodies sleeps when all of its bodies may. A sleeping
//   body touched by an awake one wakes. Each change is reported through the
//   auto-activation callback, only from inside NewtonUpdate (a change made
//   outside it is reported by the next update). NewtonWorldUnfreezeBody and
//   NewtonBodySetMatrix wake a body; NewtonWorldFreezeBody puts it to sleep
//   at once. A body that enters the world (at the first update or query
//   after it is made) wakes the sleeping bodies whose boxes meet its box;
//   destroying a body, or setting its matrix, wakes them at its old place
//   and its new one; NewtonWorldUnfreezeNeighbours wakes them where it is.
//   Bodies without mass are immovable, always report state 0 and get no body
//   callbacks.
//   Sleeping bodies get no callbacks and cost an update nothing beyond
//   Bullet's own work on them: it visits the awake bodies, the islands
//   Bullet solves and the pairs that hold an awake body. Callbacks run in
//   the order the bodies were made.
// - Leaving the world: a body whose box no longer overlaps the world box gets
//   the leave-world callback once, then sleeps unsimulated until it is moved
//   or the world box overlaps it again.
// - Shapes: box (half sizes; Bullet's margin lies inside the box), ellipsoid
//   (a sphere of radius 1 scaled to the radii; a plain sphere when the radii
//   are equal), convex hull of the points (null for fewer than 4 points not
//   in one plane, margin 0), tree of triangles (empty tree: collides with
//   nothing). Every convex shape sits at its offset matrix. Collision
//   surfaces are where the sizes say: no margin grows them.
// - NewtonConvexCollisionCalculateInertialMatrix: the diagonal of the inertia
//   per unit mass about the centre of mass in the shape's axes, and that
//   centre (exact for hulls, by tetrahedra); a tree answers zeros.
// - NewtonBodyAddBuoyancyForce without a plane callback: the body is wholly
//   submerged; the gravity argument is the body's weight vector (gravity x
//   mass): lift = -weight * fluid density * volume / mass. Drag: force =
//   -linear viscosity * mass * velocity, torque = -angular viscosity *
//   inertia * angular velocity (viscosities are rates per second).
// - NewtonAddBodyImpulse: the impulse that changes the velocity of that world
//   point by the given vector.
// - NewtonWorldRayCast: the prefilter decides per body; the filter's answer
//   is the fraction beyond which hits are no longer reported, so answering
//   the fraction itself keeps the nearest hit. Normals face the ray's start.
// - NewtonCollisionCollide: points on B, unit normals from B towards A,
//   positive penetration depths.
// - Tree serialisation: the library's own format (magic "Q47TREE", format
//   version, triangle count, nine little-endian floats per triangle), not
//   Bullet's memory. The callbacks answer whether the whole block moved; a
//   failed block fails the whole operation (no collision, or false).
// - NewtonBodyGetPointFreeVelocity: the velocity a world point of the body
//   would have at the end of the current substep if nothing but its own
//   forces of the substep acted on it (the velocity the solver starts from);
//   a body that is not simulated, or none, answers its present velocity.
// - NewtonBodyGetForce / NewtonBodyGetTorque: the totals the last force
//   callback added.
// - User joints: a Bullet constraint whose submit callback runs when the
//   solver asks how many rows the joint has; the rows it adds are kept for
//   the solver. A joint's two bodies never collide with each other. A null
//   parent is Bullet's fixed body; a null child, or a child that is its own
//   parent, gives no joint. Making or destroying a joint wakes its bodies. Destroying a body destroys its joints (their
//   destructor callbacks run); destroying the world destroys every joint.
//   Rows (a point a on the child, b on the parent, d a direction, e an angle):
//   - a linear row (a, b, d) drives (b - a) . d to 0; a positive force pushes
//     the child along +d;
//   - an angular row (e, d) turns the child by e about d relative to the
//     parent;
//   - a general row takes the two 6-float Jacobians (linear part first);
//   - stiffness is the share of the row's error removed in one step
//     (kDefaultRowStiffness unless set); where a contact pushes one of the
//     joint's bodies in the substep, the error (a stop's only past its
//     limit) is removed by moving the bodies in the pass that undoes
//     contacts' overlaps, in which every row but an acceleration's or a
//     stop's within its room holds, and leaves the bodies no speed; else by
//     the speed the row asks of the bodies. An acceleration set on a row makes
//     its target the relative acceleration instead of the error; minimum and
//     maximum friction bound the row's force. A row bounded at 0 on one side
//     is a stop: it only pushes, and an error of the other sign is room the
//     bodies may close (at stiffness 1, exactly) within the substep; room wider
//     than BT_LARGE_FLOAT per second is no stop in that substep. A row whose values are not finite is not added, and the
//     setters that follow it change nothing until the next row is added.
//   NewtonUserJointGetRowForce: the row's impulse in the last substep divided
//   by that substep; a row not submitted then answers 0.

struct NewtonWorld;
struct NewtonBody;
struct NewtonCollision;
struct NewtonMaterial;
struct NewtonContact;
struct NewtonJoint;

constexpr float kMaxSubstepTime = 1.0f / 60.0f;
constexpr float kMaxUpdateTime = 10.0f;
constexpr int kMaxSubsteps = 5000;
constexpr int kMultipointIterations = 3;
constexpr int kMultipointThreshold = 3;
constexpr float kContinuousMotionShare = 1.0f;
constexpr float kContinuousSphereShare = 0.8f;
constexpr float kStaticFrictionSpeed = 0.1f;
constexpr float kContactDistance = 0.01f;
constexpr float kDefaultFreezeSpeed2 = 0.64f;
constexpr float kDefaultFreezeOmega2 = 1.0f;
constexpr float kDefaultFreezeTime = 2.0f;
constexpr float kDefaultRowStiffness = 0.9f;
constexpr int kStopPassFactor = 4;

extern "C" {

typedef void (*NewtonBodyLeaveWorld)(const NewtonBody* body);
typedef void (*NewtonApplyForceAndTorque)(const NewtonBody* body);
typedef void (*NewtonSetTransform)(const NewtonBody* body, const float* matrix);
typedef void (*NewtonBodyActivationState)(const NewtonBody* body, unsigned state);
typedef void (*NewtonBodyIterator)(const NewtonBody* body);
typedef void (*NewtonCollisionIterator)(const NewtonBody* body, int vertexCount, const float* faceArray, int faceId);
typedef int (*NewtonContactBegin)(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1);
typedef int (*NewtonContactProcess)(const NewtonMaterial* material, const NewtonContact* contact);
typedef void (*NewtonContactEnd)(const NewtonMaterial* material);
typedef float (*NewtonWorldRayFilterCallback)(const NewtonBody* body, const float* hitNormal, int collisionID,
                                              void* userData, float intersectParam);
typedef unsigned (*NewtonWorldRayPrefilterCallback)(const NewtonBody* body, const NewtonCollision* collision,
                                                    void* userData);
// Move one block of `size` bytes; answer whether all of it moved.
typedef bool (*NewtonSerialize)(void* serializeHandle, const void* buffer, size_t size);
typedef bool (*NewtonDeserialize)(void* serializeHandle, void* buffer, size_t size);
typedef void (*NewtonUserBilateralCallBack)(const NewtonJoint* joint);
typedef void (*NewtonConstraintDestructor)(const NewtonJoint* joint);

// World
NewtonWorld* NewtonCreate(void* mallocFnt, void* freeFnt);
void NewtonDestroy(NewtonWorld* world);
void NewtonSetSolverModel(NewtonWorld* world, int model);
void NewtonSetFrictionModel(NewtonWorld* world, int model);
void NewtonSetMinimumFrameRate(NewtonWorld* world, float frameRate);
void NewtonSetWorldSize(NewtonWorld* world, const float* minPoint, const float* maxPoint);
void NewtonSetBodyLeaveWorldEvent(NewtonWorld* world, NewtonBodyLeaveWorld callback);
void NewtonUpdate(NewtonWorld* world, float timestep);
float NewtonGetTimeStep(const NewtonWorld* world);
void NewtonWorldForEachBodyDo(NewtonWorld* world, NewtonBodyIterator callback);
void NewtonWorldRayCast(NewtonWorld* world, const float* p0, const float* p1, NewtonWorldRayFilterCallback filter,
                        void* userData, NewtonWorldRayPrefilterCallback prefilter);

// Materials
int NewtonMaterialGetDefaultGroupID(const NewtonWorld* world);
int NewtonMaterialCreateGroupID(NewtonWorld* world);
void NewtonMaterialDestroyAllGroupID(NewtonWorld* world);
void NewtonMaterialSetDefaultFriction(NewtonWorld* world, int id0, int id1, float staticFriction,
                                      float kineticFriction);
void NewtonMaterialSetDefaultElasticity(NewtonWorld* world, int id0, int id1, float elasticCoef);
void NewtonMaterialSetCollisionCallback(NewtonWorld* world, int id0, int id1, void* userData,
                                        NewtonContactBegin begin, NewtonContactProcess process,
                                        NewtonContactEnd end);
void* NewtonMaterialGetMaterialPairUserData(const NewtonMaterial* material);

// Collisions
NewtonCollision* NewtonCreateBox(NewtonWorld* world, float dx, float dy, float dz, const float* offsetMatrix);
NewtonCollision* NewtonCreateSphere(NewtonWorld* world, float radiusX, float radiusY, float radiusZ,
                                    const float* offsetMatrix);
NewtonCollision* NewtonCreateConvexHull(NewtonWorld* world, int count, const float* vertexCloud, int strideInBytes,
                                        const float* offsetMatrix);
NewtonCollision* NewtonCreateTreeCollision(NewtonWorld* world, void* userCallback);
void NewtonTreeCollisionBeginBuild(NewtonCollision* treeCollision);
void NewtonTreeCollisionAddFace(NewtonCollision* treeCollision, int vertexCount, const float* vertexPtr,
                                int strideInBytes, int faceAttribute);
void NewtonTreeCollisionEndBuild(NewtonCollision* treeCollision, int optimize);
// False when a block could not be written.
bool NewtonTreeCollisionSerialize(const NewtonCollision* treeCollision, NewtonSerialize serializeFunction,
                                  void* serializeHandle);
NewtonCollision* NewtonCreateTreeCollisionFromSerialization(NewtonWorld* world, void* userCallback,
                                                            NewtonDeserialize deserializeFunction,
                                                            void* serializeHandle);
void NewtonReleaseCollision(NewtonWorld* world, NewtonCollision* collision);
void NewtonConvexCollisionCalculateInertialMatrix(const NewtonCollision* convexCollision, float* inertia,
                                                  float* origin);
int NewtonCollisionCollide(NewtonWorld* world, int maxSize, const NewtonCollision* collisionA, const float* matrixA,
                           const NewtonCollision* collisionB, const float* matrixB, float* contacts,
                           float* normals, float* penetration);

// Bodies
NewtonBody* NewtonCreateBody(NewtonWorld* world, NewtonCollision* collision);
void NewtonDestroyBody(NewtonWorld* world, NewtonBody* body);
void NewtonBodySetUserData(NewtonBody* body, void* userData);
void* NewtonBodyGetUserData(const NewtonBody* body);
NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body);
void NewtonBodySetMassMatrix(NewtonBody* body, float mass, float Ixx, float Iyy, float Izz);
void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz);
void NewtonBodySetCentreOfMass(NewtonBody* body, const float* com);
// The centre of mass in the body's own frame.
void NewtonBodyGetCentreOfMass(const NewtonBody* body, float* com);
void NewtonBodySetMatrix(NewtonBody* body, const float* matrix);
void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix);
void NewtonBodySetMaterialGroupID(NewtonBody* body, int id);
int NewtonBodyGetMaterialGroupID(const NewtonBody* body);
NewtonCollision* NewtonBodyGetCollision(const NewtonBody* body);
void NewtonBodySetTransformCallback(NewtonBody* body, NewtonSetTransform callback);
void NewtonBodySetAutoactiveCallback(NewtonBody* body, NewtonBodyActivationState callback);
void NewtonBodySetForceAndTorqueCallback(NewtonBody* body, NewtonApplyForceAndTorque callback);
void NewtonBodyAddForce(NewtonBody* body, const float* force);
void NewtonBodyAddTorque(NewtonBody* body, const float* torque);
void NewtonBodyAddBuoyancyForce(NewtonBody* body, float fluidDensity, float fluidLinearViscosity,
                                float fluidAngularViscosity, const float* gravityVector, void* buoyancyPlane,
                                void* context);
void NewtonBodySetVelocity(NewtonBody* body, const float* velocity);
// Called from the force callback: holds the body at this velocity through the
// substep, whatever its forces, gravity, friction or the bodies it pushes do
// to it, and the body ends the substep with it. Only a body without mass
// (static) stops it: the part of it that goes into such a body is dropped.
void NewtonBodySetHeldVelocity(NewtonBody* body, const float* velocity);
// Called from the force callback: holds the body at this turning speed
// through the substep, whatever its torques, friction or the bodies it turns
// against do to it, and the body ends the substep with it. Its velocity
// stays free: what it turns against pushes it away.
void NewtonBodySetHeldOmega(NewtonBody* body, const float* omega);
void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity);
void NewtonBodySetOmega(NewtonBody* body, const float* omega);
void NewtonBodyGetOmega(const NewtonBody* body, float* omega);
void NewtonBodyGetForce(const NewtonBody* body, float* force);
void NewtonBodyGetTorque(const NewtonBody* body, float* torque);
void NewtonBodyGetPointFreeVelocity(const NewtonBody* body, const float* point, float* velocity);
void NewtonAddBodyImpulse(NewtonBody* body, const float* pointDeltaVeloc, const float* pointPosit);
void NewtonBodySetFreezeTreshold(NewtonBody* body, float freezeSpeedMag2, float freezeOmegaMag2, int framesCount);
// What the setter gave, or the defaults (a frames count of 0: the default
// time of calm).
void NewtonBodyGetFreezeTreshold(const NewtonBody* body, float* freezeSpeedMag2, float* freezeOmegaMag2,
                                 int* framesCount);
// 0: the body never falls asleep by itself (it still may be frozen); 1, as
// made: it sleeps by its thresholds.
void NewtonBodySetAutoFreeze(NewtonBody* body, int state);
int NewtonBodyGetAutoFreeze(const NewtonBody* body);
int NewtonBodyGetSleepingState(const NewtonBody* body);
void NewtonWorldFreezeBody(NewtonWorld* world, NewtonBody* body);
void NewtonWorldUnfreezeBody(NewtonWorld* world, NewtonBody* body);
// Wakes the sleeping bodies whose boxes meet the body's box: what rests on
// it or lies in it.
void NewtonWorldUnfreezeNeighbours(NewtonWorld* world, NewtonBody* body);
void NewtonBodyForEachPolygonDo(const NewtonBody* body, NewtonCollisionIterator callback);

// User joints
NewtonJoint* NewtonConstraintCreateUserJoint(NewtonWorld* world, int maxDOF, NewtonUserBilateralCallBack submit,
                                             NewtonBody* childBody, NewtonBody* parentBody);
void NewtonJointSetUserData(NewtonJoint* joint, void* userData);
void* NewtonJointGetUserData(const NewtonJoint* joint);
void NewtonJointSetDestructor(NewtonJoint* joint, NewtonConstraintDestructor destructor);
void NewtonDestroyJoint(NewtonWorld* world, NewtonJoint* joint);
// The joints a body is the child or the parent of, one after the other; null
// after the last.
NewtonJoint* NewtonBodyGetFirstJoint(const NewtonBody* body);
NewtonJoint* NewtonBodyGetNextJoint(const NewtonBody* body, const NewtonJoint* joint);
void NewtonUserJointAddLinearRow(const NewtonJoint* joint, const float* pivot0, const float* pivot1, const float* dir);
void NewtonUserJointAddAngularRow(const NewtonJoint* joint, float relativeAngle, const float* dir);
void NewtonUserJointAddGeneralRow(const NewtonJoint* joint, const float* jacobian0, const float* jacobian1);
void NewtonUserJointSetRowStiffness(const NewtonJoint* joint, float stiffness);
void NewtonUserJointSetRowAcceleration(const NewtonJoint* joint, float acceleration);
void NewtonUserJointSetRowMinimumFriction(const NewtonJoint* joint, float friction);
void NewtonUserJointSetRowMaximumFriction(const NewtonJoint* joint, float friction);
float NewtonUserJointGetRowForce(const NewtonJoint* joint, int row);

// Euler angles in radians of a matrix's rotation, such that rotating about x,
// then y, then z (row vectors) rebuilds it.
void NewtonGetEulerAngle(const float* matrix, float* angles);
void NewtonSetEulerAngle(const float* angles, float* matrix);

}  // extern "C"
