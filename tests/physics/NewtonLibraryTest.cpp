// The library layer on its own: motion against closed forms, sleeping,
// shapes, queries and the serialised tree.

#include <gtest/gtest.h>

#include <irrlicht/matrix4.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "physics/library/Newton.h"
#include "physics/library/NewtonInternal.h"

namespace {

const float kG = 9.8f;

// Bodies fall by the weight their force callback adds, plus an optional
// constant force kept in the body's user data.
void Gravity(const NewtonBody* body) {
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  float force[3] = {0, -kG * mass, 0};
  NewtonBodyAddForce(const_cast<NewtonBody*>(body), force);
}

void Identity(float* m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Translation(float* m, float x, float y, float z) {
  Identity(m);
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

// Rotation about z by `degrees` (row vectors), placed at (x, y, z).
void RotationZ(float* m, float degrees, float x, float y, float z) {
  const float angles[3] = {0, 0, degrees * float(M_PI) / 180.0f};
  NewtonSetEulerAngle(angles, m);
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

class NewtonLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { world = NewtonCreate(nullptr, nullptr); }
  void TearDown() override { NewtonDestroy(world); }

  // A dynamic body of `collision` with inertia per unit mass times the mass.
  NewtonBody* Dynamic(NewtonCollision* collision, float mass, const float* matrix) {
    NewtonBody* body = NewtonCreateBody(world, collision);
    float inertia[3], origin[3];
    NewtonConvexCollisionCalculateInertialMatrix(collision, inertia, origin);
    NewtonBodySetMassMatrix(body, mass, inertia[0] * mass, inertia[1] * mass, inertia[2] * mass);
    NewtonBodySetCentreOfMass(body, origin);
    NewtonBodySetMatrix(body, matrix);
    NewtonBodySetForceAndTorqueCallback(body, &Gravity);
    NewtonReleaseCollision(world, collision);
    return body;
  }
  NewtonBody* Static(NewtonCollision* collision, const float* matrix) {
    NewtonBody* body = NewtonCreateBody(world, collision);
    NewtonBodySetMatrix(body, matrix);
    NewtonReleaseCollision(world, collision);
    return body;
  }
  NewtonBody* Floor(float angleDegrees = 0) {
    float m[16];
    RotationZ(m, angleDegrees, 0, 0, 0);
    // Top face through the origin before tilting.
    float offset[16];
    Translation(offset, 0, -0.5f, 0);
    return Static(NewtonCreateBox(world, 200, 1, 200, offset), m);
  }
  void Update(int steps, float dt) {
    for (int i = 0; i < steps; ++i) NewtonUpdate(world, dt);
  }
  // Twelve boxes and balls dropped onto one another.
  std::vector<NewtonBody*> DropHeap() {
    std::vector<NewtonBody*> bodies;
    for (int i = 0; i < 12; ++i) {
      float m[16];
      RotationZ(m, 17.0f * i, 0.3f * (i % 3), 1 + 1.1f * i, 0.2f * (i % 2));
      NewtonCollision* shape = i % 2 ? NewtonCreateSphere(world, 0.4f, 0.4f, 0.4f, nullptr)
                                     : NewtonCreateBox(world, 0.8f, 0.5f, 0.6f, nullptr);
      bodies.push_back(Dynamic(shape, 1.0f + i, m));
    }
    return bodies;
  }
  static std::vector<float> Poses(const std::vector<NewtonBody*>& bodies) {
    std::vector<float> poses;
    for (NewtonBody* body : bodies) {
      float m[16];
      NewtonBodyGetMatrix(body, m);
      poses.insert(poses.end(), m, m + 16);
    }
    return poses;
  }
  static void ExpectBitIdentical(const std::vector<float>& first, const std::vector<float>& second) {
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  }
  static void Position(const NewtonBody* body, float* p) {
    float m[16];
    NewtonBodyGetMatrix(body, m);
    p[0] = m[12];
    p[1] = m[13];
    p[2] = m[14];
  }
  static float Along(const float* v, float angleDegrees) {
    // Component down a slope tilted about z by the angle (downhill is -x for
    // positive angles).
    const float a = angleDegrees * float(M_PI) / 180.0f;
    return -v[0] * std::cos(a) - v[1] * std::sin(a);
  }

  NewtonWorld* world = nullptr;
};

TEST_F(NewtonLibraryTest, FreeFallFollowsTheSemiImplicitEulerSums) {
  float m[16];
  Translation(m, 0, 50, 0);
  NewtonBody* body = Dynamic(NewtonCreateBox(world, 1, 1, 1, nullptr), 2.0f, m);
  const float dt = 0.01f;
  const int n = 100;
  Update(n, dt);
  float p[3], v[3];
  Position(body, p);
  NewtonBodyGetVelocity(body, v);
  // v_n = n g dt, y_n = y0 - g dt² n(n+1)/2, both exactly up to float rounding.
  EXPECT_NEAR(v[1], -n * kG * dt, 1e-3f);
  EXPECT_NEAR(p[1], 50.0f - kG * dt * dt * n * (n + 1) / 2.0f, 2e-3f);
  const float t = n * dt;
  EXPECT_NEAR(p[1], 50.0f - 0.5f * kG * t * t, kG * dt * t);
  EXPECT_FLOAT_EQ(p[0], 0.0f);
}

TEST_F(NewtonLibraryTest, UpdateIgnoresTimesThatAreNotPositiveAndFiniteSplitsLongOnesAndCutsTheLongest) {
  float m[16];
  Translation(m, 0, 10, 0);
  NewtonBody* body = Dynamic(NewtonCreateBox(world, 1, 1, 1, nullptr), 1.0f, m);
  for (float dt : {0.0f, -0.01f, NAN, INFINITY}) NewtonUpdate(world, dt);
  float p[3];
  Position(body, p);
  EXPECT_EQ(p[1], 10.0f);

  NewtonSetMinimumFrameRate(world, 30.0f);
  NewtonUpdate(world, 0.016f);
  EXPECT_FLOAT_EQ(NewtonGetTimeStep(world), 0.016f);
  NewtonUpdate(world, 0.1f);  // substeps of at most 1/60 s
  EXPECT_FLOAT_EQ(NewtonGetTimeStep(world), 0.1f / 6);
  NewtonSetMinimumFrameRate(world, 100.0f);  // asks for shorter ones
  NewtonUpdate(world, 0.1f);
  EXPECT_FLOAT_EQ(NewtonGetTimeStep(world), 0.01f);
  // Beyond kMaxUpdateTime the substeps stay as short, and the time beyond
  // is dropped: the body falls for 10 s.
  const float lo[3] = {-1000, -1000, -1000}, hi[3] = {1000, 1000, 1000};
  NewtonSetWorldSize(world, lo, hi);
  NewtonBodySetMatrix(body, m);
  NewtonBodySetVelocity(body, std::vector<float>{0, 0, 0}.data());
  NewtonUpdate(world, 1e4f);
  EXPECT_FLOAT_EQ(NewtonGetTimeStep(world), 0.01f);
  float v[3];
  NewtonBodyGetVelocity(body, v);
  EXPECT_NEAR(v[1], -kG * kMaxUpdateTime, 1e-2f);
}

TEST_F(NewtonLibraryTest, SphereRollsDownASlopeAtFiveSeventhsOfGSinTheta) {
  const float angle = 20.0f;
  NewtonBody* floor = Floor(angle);
  NewtonMaterialSetDefaultFriction(world, 0, 0, 1.0f, 1.0f);
  NewtonMaterialSetDefaultElasticity(world, 0, 0, 0.0f);
  (void)floor;
  float m[16];
  const float a = angle * float(M_PI) / 180.0f;
  // Resting on the slope surface.
  Translation(m, -0.5f * std::sin(a) * 0, 0.5f / std::cos(a), 0);
  NewtonBody* ball = Dynamic(NewtonCreateSphere(world, 0.5f, 0.5f, 0.5f, nullptr), 1.0f, m);
  NewtonBodySetFreezeTreshold(ball, 0, 0, 1000000);
  const float dt = 0.005f;
  Update(40, dt);
  float v0[3], v1[3];
  NewtonBodyGetVelocity(ball, v0);
  Update(100, dt);
  NewtonBodyGetVelocity(ball, v1);
  const float measured = (Along(v1, angle) - Along(v0, angle)) / (100 * dt);
  EXPECT_NEAR(measured, 5.0f / 7.0f * kG * std::sin(a), 0.05f * kG * std::sin(a));
}

TEST_F(NewtonLibraryTest, BoxHoldsBelowStaticFrictionAndSlidesWithDynamicFriction) {
  struct Case {
    float angle, staticFriction, dynamicFriction;
    bool slides;
  };
  for (const Case& c : {Case{20, 0.5f, 0.3f, false}, Case{35, 0.5f, 0.3f, true}, Case{30, 0.4f, 0.2f, true}}) {
    SCOPED_TRACE(c.angle);
    TearDown();
    SetUp();
    Floor(c.angle);
    NewtonMaterialSetDefaultFriction(world, 0, 0, c.staticFriction, c.dynamicFriction);
    NewtonMaterialSetDefaultElasticity(world, 0, 0, 0.0f);
    float m[16];
    const float a = c.angle * float(M_PI) / 180.0f;
    RotationZ(m, c.angle, -0.5f * std::sin(a), 0.5f * std::cos(a), 0);
    NewtonBody* box = Dynamic(NewtonCreateBox(world, 1, 1, 1, nullptr), 1.0f, m);
    NewtonBodySetFreezeTreshold(box, 0, 0, 1000000);
    const float dt = 0.005f;
    Update(60, dt);
    float v0[3], v1[3];
    NewtonBodyGetVelocity(box, v0);
    Update(100, dt);
    NewtonBodyGetVelocity(box, v1);
    if (!c.slides) {
      EXPECT_LT(std::fabs(Along(v1, c.angle)), 0.02f);
    } else {
      const float expected = kG * (std::sin(a) - c.dynamicFriction * std::cos(a));
      EXPECT_NEAR((Along(v1, c.angle) - Along(v0, c.angle)) / (100 * dt), expected, 0.05f * expected + 0.05f);
    }
  }
}

TEST_F(NewtonLibraryTest, SubmergedBodyAcceleratesAtGTimesOneMinusDensityRatio) {
  struct Case {
    float bodyDensity, fluidDensity;
  };
  for (const Case& c : {Case{2.0f, 1.0f}, Case{0.5f, 1.0f}, Case{1.0f, 1.0f}}) {
    TearDown();
    SetUp();
    float m[16];
    Translation(m, 0, 0, 0);
    // A 2 x 1 x 1 box: volume 2.
    NewtonBody* body = Dynamic(NewtonCreateBox(world, 2, 1, 1, nullptr), c.bodyDensity * 2, m);
    struct Fluid {
      static void Callback(const NewtonBody* b) {
        float mass, ixx, iyy, izz;
        NewtonBodyGetMassMatrix(b, &mass, &ixx, &iyy, &izz);
        const float density = *static_cast<float*>(NewtonBodyGetUserData(b));
        const float weight[3] = {0, -kG * mass, 0};
        NewtonBodyAddBuoyancyForce(const_cast<NewtonBody*>(b), density, 0, 0, weight, nullptr, nullptr);
        Gravity(b);
      }
    };
    float density = c.fluidDensity;
    NewtonBodySetUserData(body, &density);
    NewtonBodySetForceAndTorqueCallback(body, &Fluid::Callback);
    Update(10, 0.01f);
    float v[3];
    NewtonBodyGetVelocity(body, v);
    EXPECT_NEAR(v[1] / 0.1f, -kG * (1 - c.fluidDensity / c.bodyDensity), 1e-3f);
  }
}

TEST_F(NewtonLibraryTest, ImpulseChangesThePointVelocityByTheVector) {
  float m[16];
  Translation(m, 0, 0, 0);
  NewtonBody* body = Dynamic(NewtonCreateBox(world, 2, 1, 1, nullptr), 3.0f, m);
  const float dv[3] = {0, 1.5f, 0};
  const float point[3] = {1, 0, 0.25f};
  NewtonAddBodyImpulse(body, dv, point);
  float v[3], w[3];
  NewtonBodyGetVelocity(body, v);
  NewtonBodyGetOmega(body, w);
  // Velocity of the point = v + w x r.
  const float r[3] = {1, 0, 0.25f};
  const float pv[3] = {v[0] + w[1] * r[2] - w[2] * r[1], v[1] + w[2] * r[0] - w[0] * r[2],
                       v[2] + w[0] * r[1] - w[1] * r[0]};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(pv[k], dv[k], 1e-5f);
  EXPECT_GT(std::fabs(w[2]), 0.1f);  // off the centre it also turns the body
}

TEST_F(NewtonLibraryTest, RayCastHitsEachShapeAtItsSurfaceWithTheNormalFacingTheStart) {
  struct Hit {
    float fraction = 0;
    float normal[3] = {0, 0, 0};
    int calls = 0;
  };
  auto filter = [](const NewtonBody*, const float* normal, int, void* data, float t) -> float {
    Hit* hit = static_cast<Hit*>(data);
    hit->fraction = t;
    std::memcpy(hit->normal, normal, sizeof hit->normal);
    ++hit->calls;
    return t;
  };
  float m[16];
  Translation(m, 0, 0, 0);
  const float hull[] = {-1, -1, -1, 1, -1, -1, -1, 1, -1, 1, 1, -1, -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1};
  float offset[16];
  Translation(offset, 0, 1, 0);
  struct Case {
    const char* name;
    NewtonCollision* collision;
    float surfaceY;
  };
  std::vector<Case> cases = {
      {"box", NewtonCreateBox(world, 2, 2, 2, nullptr), 1.0f},
      {"offset box", NewtonCreateBox(world, 2, 2, 2, offset), 2.0f},
      {"sphere", NewtonCreateSphere(world, 1.5f, 1.5f, 1.5f, nullptr), 1.5f},
      {"ellipsoid", NewtonCreateSphere(world, 1, 3, 1, nullptr), 3.0f},
      {"hull", NewtonCreateConvexHull(world, 8, hull, 12, nullptr), 1.0f},
  };
  NewtonCollision* tree = NewtonCreateTreeCollision(world, nullptr);
  NewtonTreeCollisionBeginBuild(tree);
  const float quad[] = {-5, 0.5f, -5, -5, 0.5f, 5, 5, 0.5f, 5, 5, 0.5f, -5};
  NewtonTreeCollisionAddFace(tree, 4, quad, 12, 1);
  NewtonTreeCollisionEndBuild(tree, 1);
  cases.push_back({"tree", tree, 0.5f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.collision, nullptr);
    NewtonBody* body = Static(c.collision, m);
    for (float direction : {1.0f, -1.0f}) {
      // From above, downwards; from below, upwards (the tree is one-sided only
      // in the sense of facing the ray: its normal still faces the start).
      const float from[3] = {0, 10 * direction, 0}, to[3] = {0, -10 * direction, 0};
      Hit hit;
      NewtonWorldRayCast(world, from, to, filter, &hit, nullptr);
      if (c.surfaceY == 2.0f && direction < 0) continue;  // offset box: lower face at 0
      const float expectedY = direction > 0 ? c.surfaceY : (c.collision == tree ? 0.5f : -c.surfaceY);
      ASSERT_GT(hit.calls, 0);
      EXPECT_NEAR(10 * direction - 20 * direction * hit.fraction, expectedY, 1e-3f);
      EXPECT_NEAR(hit.normal[1], direction, 1e-4f);
    }
    NewtonDestroyBody(world, body);
  }
}

TEST_F(NewtonLibraryTest, RayCastReportsTheNearestBodyAndSkipsPrefilteredOnes) {
  float m[16];
  Translation(m, 0, 0, 0);
  NewtonBody* low = Static(NewtonCreateBox(world, 2, 2, 2, nullptr), m);
  Translation(m, 0, 5, 0);
  NewtonBody* high = Static(NewtonCreateBox(world, 2, 2, 2, nullptr), m);
  struct Context {
    const NewtonBody* skip = nullptr;
    const NewtonBody* hit = nullptr;
    float t = 1;
  };
  auto filter = [](const NewtonBody* body, const float*, int, void* data, float t) -> float {
    static_cast<Context*>(data)->hit = body;
    static_cast<Context*>(data)->t = t;
    return t;
  };
  auto prefilter = [](const NewtonBody* body, const NewtonCollision*, void* data) -> unsigned {
    return body == static_cast<Context*>(data)->skip ? 0 : 1;
  };
  const float from[3] = {0, 10, 0}, to[3] = {0, -10, 0};
  Context all;
  NewtonWorldRayCast(world, from, to, filter, &all, prefilter);
  EXPECT_EQ(all.hit, high);
  EXPECT_NEAR(all.t, 0.2f, 1e-4f);
  Context skipping;
  skipping.skip = high;
  NewtonWorldRayCast(world, from, to, filter, &skipping, prefilter);
  EXPECT_EQ(skipping.hit, low);
  EXPECT_NEAR(skipping.t, 0.45f, 1e-4f);
}

TEST_F(NewtonLibraryTest, EulerAnglesInvertTheGraphicsRotation) {
  const float cases[][3] = {{0, 0, 0}, {10, 20, 30}, {-45, 60, 170}, {90, 0, 0}, {0, 89, 0}, {-120, -30, 45}};
  for (const auto& degrees : cases) {
    irr::core::matrix4 graphics;
    graphics.setRotationDegrees(irr::core::vector3df(degrees[0], degrees[1], degrees[2]));
    float angles[3];
    NewtonGetEulerAngle(graphics.pointer(), angles);
    irr::core::matrix4 rebuilt;
    rebuilt.setRotationRadians(irr::core::vector3df(angles[0], angles[1], angles[2]));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(rebuilt[i], graphics[i], 1e-5f) << degrees[0] << " " << degrees[1];
    float ours[16];
    NewtonSetEulerAngle(angles, ours);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(ours[i], graphics[i], 1e-5f);
  }
  // Straight along the y axis only the combined turn is defined.
  irr::core::matrix4 gimbal;
  gimbal.setRotationDegrees(irr::core::vector3df(30, 90, 10));
  float angles[3], rebuilt[16];
  NewtonGetEulerAngle(gimbal.pointer(), angles);
  NewtonSetEulerAngle(angles, rebuilt);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(rebuilt[i], gimbal[i], 1e-4f);
  // Matrices a step left there: turned about y by -90 and then about the
  // world's z, with a first row a hair short of unit length; and turns a
  // little off that axis, their small elements carrying the float's noise.
  const float stepped[16] = {0, 0, 0.99999994f, 0, 0.316818f, 0.948486f, 2.98023e-8f, 0,
                             -0.948486f, 0.316818f, 0, 0, 0, 0, 0, 1};
  NewtonGetEulerAngle(stepped, angles);
  NewtonSetEulerAngle(angles, rebuilt);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(rebuilt[i], stepped[i], 1e-3f) << i;
  for (float off : {1e-5f, 1e-4f, 3e-4f, 1e-3f}) {
    const float turned[3] = {0.3f, 1.5707964f - off, -0.7f};
    float m[16];
    NewtonSetEulerAngle(turned, m);
    for (int i : {0, 1, 6, 10}) m[i] += 6e-8f;
    NewtonGetEulerAngle(m, angles);
    NewtonSetEulerAngle(angles, rebuilt);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(rebuilt[i], m[i], 1e-3f) << off << " " << i;
  }
}

TEST_F(NewtonLibraryTest, InertiaPerUnitMassAndCentreOfMassOfEachShape) {
  float inertia[3], origin[3];
  NewtonCollision* box = NewtonCreateBox(world, 2, 4, 6, nullptr);
  NewtonConvexCollisionCalculateInertialMatrix(box, inertia, origin);
  EXPECT_NEAR(inertia[0], (16 + 36) / 12.0f, 1e-5f);
  EXPECT_NEAR(inertia[1], (4 + 36) / 12.0f, 1e-5f);
  EXPECT_NEAR(inertia[2], (4 + 16) / 12.0f, 1e-5f);
  NewtonReleaseCollision(world, box);

  float offset[16];
  Translation(offset, 1, 2, 3);
  NewtonCollision* ellipsoid = NewtonCreateSphere(world, 1, 2, 3, offset);
  NewtonConvexCollisionCalculateInertialMatrix(ellipsoid, inertia, origin);
  EXPECT_NEAR(inertia[0], (4 + 9) / 5.0f, 1e-5f);
  EXPECT_NEAR(inertia[2], (1 + 4) / 5.0f, 1e-5f);
  EXPECT_FLOAT_EQ(origin[0], 1);
  EXPECT_FLOAT_EQ(origin[2], 3);
  NewtonReleaseCollision(world, ellipsoid);

  // A hull of a 2 x 4 x 6 box off the origin: exact box values.
  std::vector<float> points;
  for (int i = 0; i < 8; ++i)
    points.insert(points.end(), {5 + ((i & 1) ? 1.0f : -1.0f), ((i & 2) ? 2.0f : -2.0f), ((i & 4) ? 3.0f : -3.0f)});
  NewtonCollision* hull = NewtonCreateConvexHull(world, 8, points.data(), 12, nullptr);
  ASSERT_NE(hull, nullptr);
  NewtonConvexCollisionCalculateInertialMatrix(hull, inertia, origin);
  EXPECT_NEAR(inertia[0], 52 / 12.0f, 1e-4f);
  EXPECT_NEAR(inertia[1], 40 / 12.0f, 1e-4f);
  EXPECT_NEAR(origin[0], 5, 1e-5f);
  EXPECT_NEAR(origin[1], 0, 1e-5f);
  NewtonReleaseCollision(world, hull);

  // A tetrahedron's centroid is the mean of its corners.
  const float tetra[] = {0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4};
  NewtonCollision* t = NewtonCreateConvexHull(world, 4, tetra, 12, nullptr);
  ASSERT_NE(t, nullptr);
  NewtonConvexCollisionCalculateInertialMatrix(t, inertia, origin);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(origin[k], 1.0f, 1e-5f);
  NewtonReleaseCollision(world, t);
}

TEST_F(NewtonLibraryTest, HullNeedsFourPointsOutsideOnePlane) {
  const float three[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float flat[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0.5f, 0.5f, 0};
  const float nan[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, NAN};
  EXPECT_EQ(NewtonCreateConvexHull(world, 3, three, 12, nullptr), nullptr);
  EXPECT_EQ(NewtonCreateConvexHull(world, 5, flat, 12, nullptr), nullptr);
  EXPECT_EQ(NewtonCreateConvexHull(world, 4, nan, 12, nullptr), nullptr);
}

TEST_F(NewtonLibraryTest, CollideGivesPointsOnBNormalsFromBToAAndPositiveDepths) {
  NewtonCollision* a = NewtonCreateBox(world, 2, 2, 2, nullptr);
  NewtonCollision* b = NewtonCreateBox(world, 10, 1, 10, nullptr);
  float ma[16], mb[16];
  Translation(ma, 0, 1.4f, 0);  // bottom at 0.4, B's top at 0.5
  Translation(mb, 0, 0, 0);
  float points[3 * 8], normals[3 * 8], depths[8];
  const int count = NewtonCollisionCollide(world, 8, a, ma, b, mb, points, normals, depths);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(points[3 * i + 1], 0.5f, 1e-3f);
    EXPECT_NEAR(normals[3 * i + 1], 1.0f, 1e-4f);
    EXPECT_NEAR(depths[i], 0.1f, 1e-3f);
  }
  // Swapped: points on A's bottom, normals downwards.
  const int swapped = NewtonCollisionCollide(world, 8, b, mb, a, ma, points, normals, depths);
  ASSERT_GT(swapped, 0);
  EXPECT_NEAR(points[1], 0.4f, 1e-3f);
  EXPECT_NEAR(normals[1], -1.0f, 1e-4f);
  // Apart: nothing; a maximum of 0: nothing written.
  Translation(ma, 0, 3, 0);
  EXPECT_EQ(NewtonCollisionCollide(world, 8, a, ma, b, mb, points, normals, depths), 0);
  EXPECT_EQ(NewtonCollisionCollide(world, 0, a, ma, b, mb, points, normals, depths), 0);
  NewtonReleaseCollision(world, a);
  NewtonReleaseCollision(world, b);
}

struct SleepLog {
  std::vector<unsigned> states;
};
SleepLog* g_sleepLog = nullptr;

TEST_F(NewtonLibraryTest, StackStaysFallsAsleepAndWakesWhenHit) {
  Floor();
  NewtonMaterialSetDefaultFriction(world, 0, 0, 0.8f, 0.6f);
  NewtonMaterialSetDefaultElasticity(world, 0, 0, 0.0f);
  std::vector<NewtonBody*> stack;
  SleepLog log;
  g_sleepLog = &log;
  for (int i = 0; i < 3; ++i) {
    float m[16];
    Translation(m, 0, 0.5f + i, 0);
    NewtonBody* body = Dynamic(NewtonCreateBox(world, 1, 1, 1, nullptr), 1.0f, m);
    NewtonBodySetAutoactiveCallback(body, [](const NewtonBody*, unsigned state) { g_sleepLog->states.push_back(state); });
    stack.push_back(body);
  }
  Update(300, 0.01f);
  for (int i = 0; i < 3; ++i) {
    float p[3];
    Position(stack[i], p);
    EXPECT_NEAR(p[1], 0.5f + i, 0.02f);
    EXPECT_NEAR(p[0], 0.0f, 0.01f);
    EXPECT_EQ(NewtonBodyGetSleepingState(stack[i]), 0);
  }
  EXPECT_EQ(log.states, std::vector<unsigned>({0, 0, 0}));

  // A falling box lands on the top one: the island wakes.
  float m[16];
  Translation(m, 0, 4, 0);
  Dynamic(NewtonCreateBox(world, 1, 1, 1, nullptr), 1.0f, m);
  Update(40, 0.01f);
  EXPECT_EQ(NewtonBodyGetSleepingState(stack[2]), 1);
  EXPECT_EQ(std::count(log.states.begin(), log.states.end(), 1u), 3);

  // Freezing is reported by the next update only; unfreezing wakes.
  Update(300, 0.01f);
  const size_t before = log.states.size();
  NewtonWorldUnfreezeBody(world, stack[0]);
  EXPECT_EQ(NewtonBodyGetSleepingState(stack[0]), 1);
  EXPECT_EQ(log.states.size(), before);
  NewtonUpdate(world, 0.01f);
  EXPECT_GT(log.states.size(), before);
  EXPECT_EQ(log.states[before], 1u);
  g_sleepLog = nullptr;
}

// Which bodies the callbacks of one update ran for, in order; a body's user
// data is its number.
struct CallbackLog {
  std::vector<int> forces, transforms;
};
CallbackLog g_callbacks;

TEST_F(NewtonLibraryTest, SleepingBodiesGetNoCallbacksAndWokenOnesRunInCreationOrder) {
  Floor();
  std::vector<NewtonBody*> boxes;
  for (int i = 0; i < 6; ++i) {
    float m[16];
    Translation(m, 3.0f * i, 0.5f, 0);
    NewtonBody* body = Dynamic(NewtonCreateBox(world, 1, 1, 1, nullptr), 1.0f, m);
    NewtonBodySetUserData(body, reinterpret_cast<void*>(intptr_t(i)));
    NewtonBodySetForceAndTorqueCallback(body, [](const NewtonBody* b) {
      g_callbacks.forces.push_back(int(intptr_t(NewtonBodyGetUserData(b))));
      Gravity(b);
    });
    NewtonBodySetTransformCallback(body, [](const NewtonBody* b, const float*) {
      g_callbacks.transforms.push_back(int(intptr_t(NewtonBodyGetUserData(b))));
    });
    boxes.push_back(body);
  }
  Update(300, 0.01f);
  for (NewtonBody* body : boxes) ASSERT_EQ(NewtonBodyGetSleepingState(body), 0);
  g_callbacks = CallbackLog();
  Update(50, 0.01f);
  EXPECT_TRUE(g_callbacks.forces.empty());
  EXPECT_TRUE(g_callbacks.transforms.empty());

  // Woken in another order, some between updates, one put back to sleep:
  // the callbacks still follow the order the bodies were made in.
  NewtonWorldUnfreezeBody(world, boxes[5]);
  NewtonWorldUnfreezeBody(world, boxes[2]);
  NewtonUpdate(world, 0.01f);
  NewtonWorldFreezeBody(world, boxes[5]);
  NewtonWorldUnfreezeBody(world, boxes[0]);
  NewtonWorldUnfreezeBody(world, boxes[4]);
  g_callbacks = CallbackLog();
  NewtonUpdate(world, 0.01f);
  EXPECT_EQ(g_callbacks.forces, std::vector<int>({0, 2, 4}));
  EXPECT_EQ(g_callbacks.transforms, std::vector<int>({0, 2, 4}));

  // Put to sleep and woken again and again between updates, a body leaves
  // no trail in the list of awake bodies.
  for (int i = 0; i < 10000; ++i) {
    NewtonWorldFreezeBody(world, boxes[1]);
    NewtonWorldUnfreezeBody(world, boxes[1]);
  }
  EXPECT_LT(world->awake.size(), 100u);
}

TEST_F(NewtonLibraryTest, BodyLeavingTheWorldIsToldOnceThenSleepsUntilMoved) {
  static int left;
  left = 0;
  NewtonSetBodyLeaveWorldEvent(world, [](const NewtonBody*) { ++left; });
  const float lo[3] = {-10, -10, -10}, hi[3] = {10, 10, 10};
  NewtonSetWorldSize(world, lo, hi);
  float m[16];
  Translation(m, 0, 0, 0);
  NewtonBody* body = Dynamic(NewtonCreateBox(world, 1, 1, 1, nullptr), 1.0f, m);
  Update(300, 0.01f);  // falls through -10 after about 1.4 s
  EXPECT_EQ(left, 1);
  EXPECT_EQ(NewtonBodyGetSleepingState(body), 0);
  float p[3];
  Position(body, p);
  EXPECT_LT(p[1], -10.0f);
  EXPECT_GT(p[1], -12.0f);
  // Moved back in, it falls again and leaves again.
  NewtonBodySetMatrix(body, m);
  EXPECT_EQ(NewtonBodyGetSleepingState(body), 1);
  Update(300, 0.01f);
  EXPECT_EQ(left, 2);
}

// The answers the material callbacks give, and the pairs begin was asked for.
struct SweepLog {
  int beginAnswer = 1;
  int processAnswer = 1;
  std::vector<std::pair<const NewtonBody*, const NewtonBody*>> begun;
  int processed = 0;
  int ended = 0;
};

TEST_F(NewtonLibraryTest, FastBodyPassesWhatItsMaterialCallbacksDropAndStopsAtWhatTheyKeep) {
  struct Case {
    const char* name;
    int beginAnswer, processAnswer;
    bool moving;  // the box has mass and sleeps when the ball comes
    bool passes;
  };
  const Case cases[] = {
      {"begin drops the pair, static box", 0, 1, false, true},
      {"begin drops the pair, moving box", 0, 1, true, true},
      {"process drops the point, moving box", 1, 0, true, true},
      {"kept, static box", 1, 1, false, false},
      {"kept, moving box", 1, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SweepLog log;
    log.beginAnswer = c.beginAnswer;
    log.processAnswer = c.processAnswer;
    NewtonMaterialSetCollisionCallback(
        world, 0, 0, &log,
        [](const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1) {
          SweepLog* log = static_cast<SweepLog*>(NewtonMaterialGetMaterialPairUserData(material));
          log->begun.emplace_back(body0, body1);
          return log->beginAnswer;
        },
        [](const NewtonMaterial* material, const NewtonContact*) {
          SweepLog* log = static_cast<SweepLog*>(NewtonMaterialGetMaterialPairUserData(material));
          ++log->processed;
          return log->processAnswer;
        },
        [](const NewtonMaterial* material) {
          ++static_cast<SweepLog*>(NewtonMaterialGetMaterialPairUserData(material))->ended;
        });
    float m[16];
    Translation(m, 0, 0, 0);
    NewtonCollision* thin = NewtonCreateBox(world, 2, 2, 0.2f, nullptr);
    NewtonBody* box = c.moving ? Dynamic(thin, 5.0f, m) : Static(thin, m);
    if (c.moving) {
      NewtonBodySetForceAndTorqueCallback(box, nullptr);
      NewtonWorldFreezeBody(world, box);
    }
    // 100 units a second from z = -5.5, weightless: at -0.5 and 0.5 after
    // updates 5 and 6, so that it crosses the box inside update 6.
    Translation(m, 0, 0, -5.5f);
    NewtonBody* ball = Dynamic(NewtonCreateSphere(world, 0.25f, 0.25f, 0.25f, nullptr), 1.0f, m);
    NewtonBodySetForceAndTorqueCallback(ball, nullptr);
    const float velocity[3] = {0, 0, 100};
    NewtonBodySetVelocity(ball, velocity);
    Update(10, 0.01f);

    float p[3], b[3], v[3];
    Position(ball, p);
    Position(box, b);
    NewtonBodyGetVelocity(ball, v);
    const bool asked = std::any_of(log.begun.begin(), log.begun.end(), [&](const auto& pair) {
      return (pair.first == ball && pair.second == box) || (pair.first == box && pair.second == ball);
    });
    EXPECT_TRUE(asked);
    if (c.beginAnswer) {
      EXPECT_GT(log.processed, 0);
      EXPECT_GT(log.ended, 0);
    }
    if (c.passes) {
      EXPECT_NEAR(p[2], 4.5f, 1e-3f);
      EXPECT_NEAR(v[2], 100.0f, 1e-3f);
      EXPECT_EQ(b[0], 0.0f);
      EXPECT_EQ(b[1], 0.0f);
      EXPECT_EQ(b[2], 0.0f);
    } else {
      EXPECT_LT(p[2], b[2]);
    }
    // Reached, a sleeping box wakes as a touched one does.
    if (c.moving) {
      EXPECT_EQ(NewtonBodyGetSleepingState(box), 1);
    }
  }
}

TEST_F(NewtonLibraryTest, SameSceneTwiceGivesBitIdenticalPoses) {
  auto run = [&]() {
    TearDown();
    SetUp();
    Floor();
    const std::vector<NewtonBody*> bodies = DropHeap();
    Update(200, 0.01f);
    return Poses(bodies);
  };
  const std::vector<float> first = run();
  ExpectBitIdentical(first, run());
}

// A world whose every body was destroyed steps a scene made in it again as
// a new world does, whatever it stepped before: the order in which its
// pairs reach the solver does not carry the bodies gone.
TEST_F(NewtonLibraryTest, EmptiedWorldStepsASceneMadeAgainAsANewWorldDoes) {
  auto run = [&](int stepsBefore) {
    std::vector<NewtonBody*> gone = DropHeap();
    gone.push_back(Floor());
    Update(stepsBefore, 0.01f);
    for (NewtonBody* body : gone) NewtonDestroyBody(world, body);
    // A pile of 27 boxes and balls, three layers of three rows, that
    // tumbles as it falls: many pairs meet in the solver at once.
    Floor();
    std::vector<NewtonBody*> pile;
    for (int i = 0; i < 27; ++i) {
      float m[16];
      RotationZ(m, 7.0f * i, 0.9f * (i % 3) + 0.05f * (i % 2), 0.45f + 0.85f * (i / 9) + 0.02f * i,
                0.9f * ((i / 3) % 3));
      NewtonCollision* shape = i % 4 ? NewtonCreateBox(world, 0.8f, 0.8f, 0.8f, nullptr)
                                     : NewtonCreateSphere(world, 0.4f, 0.4f, 0.4f, nullptr);
      pile.push_back(Dynamic(shape, 1.0f, m));
    }
    Update(200, 0.01f);
    return Poses(pile);
  };
  // The first world stepped nothing before; the others an even and an odd
  // number of steps.
  const std::vector<float> fresh = run(0);
  for (int stepsBefore : {1, 150, 151}) {
    SCOPED_TRACE(stepsBefore);
    TearDown();
    SetUp();
    ExpectBitIdentical(fresh, run(stepsBefore));
  }
}

// --- tree serialisation ----------------------------------------------------------

struct Buffer {
  std::string bytes;
  size_t read = 0;
  size_t failWriteAt = SIZE_MAX;
};
bool WriteTo(void* handle, const void* data, size_t size) {
  Buffer* buffer = static_cast<Buffer*>(handle);
  if (buffer->bytes.size() + size > buffer->failWriteAt) return false;
  buffer->bytes.append(static_cast<const char*>(data), size);
  return true;
}
bool ReadFrom(void* handle, void* data, size_t size) {
  Buffer* buffer = static_cast<Buffer*>(handle);
  if (buffer->read + size > buffer->bytes.size()) return false;
  std::memcpy(data, buffer->bytes.data() + buffer->read, size);
  buffer->read += size;
  return true;
}

TEST_F(NewtonLibraryTest, TreeSerialisesAndReadsBackItsTriangles) {
  NewtonCollision* tree = NewtonCreateTreeCollision(world, nullptr);
  NewtonTreeCollisionBeginBuild(tree);
  const float quad[] = {-5, 1, -5, -5, 1, 5, 5, 1, 5, 5, 1, -5};
  NewtonTreeCollisionAddFace(tree, 4, quad, 12, 1);
  NewtonTreeCollisionEndBuild(tree, 0);
  Buffer buffer;
  ASSERT_TRUE(NewtonTreeCollisionSerialize(tree, &WriteTo, &buffer));
  EXPECT_EQ(buffer.bytes.size(), 16u + 2 * 36);
  EXPECT_EQ(buffer.bytes.substr(0, 7), "Q47TREE");

  NewtonCollision* copy = NewtonCreateTreeCollisionFromSerialization(world, nullptr, &ReadFrom, &buffer);
  ASSERT_NE(copy, nullptr);
  float m[16];
  Translation(m, 0, 0, 0);
  Static(copy, m);
  float hitT = 0;
  auto filter = [](const NewtonBody*, const float*, int, void* data, float t) -> float {
    *static_cast<float*>(data) = t;
    return t;
  };
  const float from[3] = {1, 11, 1}, to[3] = {1, -9, 1};
  NewtonWorldRayCast(world, from, to, filter, &hitT, nullptr);
  EXPECT_NEAR(hitT, 0.5f, 1e-5f);

  // Each damaged form is refused whole.
  std::vector<std::string> damaged = {buffer.bytes.substr(0, buffer.bytes.size() - 1), buffer.bytes.substr(0, 10),
                                      "Q47TREX" + buffer.bytes.substr(7), ""};
  std::string hugeCount = buffer.bytes;
  hugeCount[15] = '\x7f';
  damaged.push_back(hugeCount);
  std::string notANumber = buffer.bytes;
  const uint32_t nanBits = 0x7fc00000;
  std::memcpy(&notANumber[16], &nanBits, 4);
  damaged.push_back(notANumber);
  // A triangle of no area, which a build leaves out and no save writes.
  std::string flat = buffer.bytes;
  std::memcpy(&flat[16 + 24], &flat[16], 12);
  damaged.push_back(flat);
  for (const std::string& bytes : damaged) {
    Buffer in;
    in.bytes = bytes;
    EXPECT_EQ(NewtonCreateTreeCollisionFromSerialization(world, nullptr, &ReadFrom, &in), nullptr);
  }
  // A write that fails half-way is reported.
  Buffer failing;
  failing.failWriteAt = 30;
  EXPECT_FALSE(NewtonTreeCollisionSerialize(tree, &WriteTo, &failing));
  // Only trees serialise.
  NewtonCollision* box = NewtonCreateBox(world, 1, 1, 1, nullptr);
  Buffer unused;
  EXPECT_FALSE(NewtonTreeCollisionSerialize(box, &WriteTo, &unused));
  NewtonReleaseCollision(world, box);
  NewtonReleaseCollision(world, tree);
}

TEST_F(NewtonLibraryTest, EmptyTreeIsAValidBodyThatNothingHits) {
  NewtonCollision* tree = NewtonCreateTreeCollision(world, nullptr);
  NewtonTreeCollisionBeginBuild(tree);
  NewtonTreeCollisionEndBuild(tree, 0);
  float m[16];
  Translation(m, 0, 0, 0);
  Static(tree, m);
  Translation(m, 0, 1, 0);
  NewtonBody* box = Dynamic(NewtonCreateBox(world, 1, 1, 1, nullptr), 1, m);
  Update(10, 0.01f);
  float p[3];
  Position(box, p);
  EXPECT_LT(p[1], 1.0f);
}

TEST_F(NewtonLibraryTest, PolygonsOfEachShapeAreGivenInWorldSpace) {
  static std::vector<std::vector<float>> faces;
  faces.clear();
  auto collect = [](const NewtonBody*, int count, const float* v, int) { faces.emplace_back(v, v + 3 * count); };
  float m[16];
  Translation(m, 10, 0, 0);
  NewtonBody* box = Static(NewtonCreateBox(world, 2, 2, 2, nullptr), m);
  NewtonBodyForEachPolygonDo(box, collect);
  ASSERT_EQ(faces.size(), 6u);
  for (const auto& face : faces) {
    ASSERT_EQ(face.size(), 12u);
    for (size_t i = 0; i < face.size(); i += 3) EXPECT_NEAR(std::fabs(face[i] - 10), 1.0f, 1e-5f);
  }
  faces.clear();
  NewtonBody* ball = Static(NewtonCreateSphere(world, 2, 2, 2, nullptr), m);
  NewtonBodyForEachPolygonDo(ball, collect);
  EXPECT_GT(faces.size(), 20u);
  for (const auto& face : faces)
    for (size_t i = 0; i < face.size(); i += 3) {
      const float dx = face[i] - 10, dy = face[i + 1], dz = face[i + 2];
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.0f, 1e-4f);
    }
}

}  // namespace

namespace {

// Each point a pair test gives between a body and a tree, as it comes and
// as the tree's seams leave it.
struct SSeamPoint {
  btVector3 rawNormal, normal;
  btScalar rawDepth, depth;
};

struct CSeamPointCollector : btCollisionWorld::ContactResultCallback {
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int part0, int index0,
                           const btCollisionObjectWrapper* object1, int part1, int index1) override {
    btManifoldPoint flattened = point;
    NewtonFlattenSeamContact(flattened, object0, part0, index0, object1, part1, index1);
    points.push_back({point.m_normalWorldOnB, flattened.m_normalWorldOnB, point.getDistance(), flattened.getDistance()});
    return 0;
  }
  std::vector<SSeamPoint> points;
};

}  // namespace

// A unit box whose front lies 0.15 into a mesh step 0.3 high (x 10 to 11,
// its top and front cut into 1 x 1 quads) from the side, its bottom level
// with the step's: its points that lean out of the step's front keep that
// lean. A point at the corner of a top quad's half that meets the step's
// front edge with that corner alone took the top's normal 0.3 deep from
// the seams of that half.
TEST_F(NewtonLibraryTest, PointsOfABoxInAMeshStepFromTheSideLeaningOutOfItsFrontKeepTheirLean) {
  NewtonCollision* tree = NewtonCreateTreeCollision(world, nullptr);
  NewtonTreeCollisionBeginBuild(tree);
  for (int k = -3; k < 3; ++k) {
    const float z0 = float(k), z1 = z0 + 1;
    const float top[2][9] = {{10, 0.3f, z0, 11, 0.3f, z0, 11, 0.3f, z1}, {10, 0.3f, z0, 11, 0.3f, z1, 10, 0.3f, z1}};
    const float front[2][9] = {{10, 0, z0, 10, 0.3f, z0, 10, 0.3f, z1}, {10, 0, z0, 10, 0.3f, z1, 10, 0, z1}};
    for (const auto* face : {top[0], top[1], front[0], front[1]}) NewtonTreeCollisionAddFace(tree, 3, face, 12, 1);
  }
  NewtonTreeCollisionEndBuild(tree, 0);
  float m[16];
  Translation(m, 0, 0, 0);
  NewtonBody* step = Static(tree, m);
  for (float z : {0.2f, 1.3f, -2.6f}) {
    SCOPED_TRACE("box at z " + std::to_string(z));
    // Stepped once away from the step, to enter the world, then put there.
    Translation(m, 0, 0.5f, z);
    NewtonBody* box = Dynamic(NewtonCreateBox(world, 1, 1, 1, nullptr), 1, m);
    NewtonBodySetForceAndTorqueCallback(box, nullptr);
    Update(1, 1e-3f);
    Translation(m, 9.65f, 0.5f, z);
    NewtonBodySetMatrix(box, m);
    CSeamPointCollector collector;
    world->dynamics->contactPairTest(box->rigid.get(), step->rigid.get(), collector);
    EXPECT_FALSE(collector.points.empty());
    // The points that lean out of the step's front, as deep as the box
    // lies in it.
    int leaning = 0;
    for (const SSeamPoint& point : collector.points) {
      if (point.rawDepth > -0.01f || point.rawNormal.x() > -0.99f) continue;
      ++leaning;
      EXPECT_NEAR(point.normal.x(), -1.0f, 1e-3f);
      EXPECT_NEAR(point.depth, -0.15f, 0.01f);
    }
    EXPECT_GT(leaning, 0);
    NewtonDestroyBody(world, box);
  }
}
