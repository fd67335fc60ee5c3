// The engine over the library: its settings, types, the bodies it makes from
// entities, the force callback, records, collision caches and queries.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>

#include "graphics/GraphicsEngine.h"
#include "host/app/Application.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/TextArchive.h"
#include "core/Q47Error.h"
#include "PhysicsTestSupport.h"
#include "physics/library/NewtonInternal.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

namespace {

using TestSupport::ReadFile;

// Fixtures are only read here: as the expected bytes of a freshly written record and as the input
// of the readers. Whatever a test writes goes to the scratch path instead.
std::string Fixture(const std::string& name) { return TestSupport::DataPath("physics/fixtures/" + name); }

std::string Scratch(const std::string& name) { return TestSupport::ScratchPath(name); }

// Asks the library for the position instead of the entity, so a test sees where the body really
// is. The matrix keeps its translation in elements 12 to 14. The entity must have a body.
CVector3f BodyPosition(CPhysicalEntity& entity) {
  float m[16];
  NewtonBodyGetMatrix(entity.GetBody(), m);
  return CVector3f(m[12], m[13], m[14]);
}

// A box as the text of its two corners.
std::string Corners(const CVector3f& lo, const CVector3f& hi) {
  // %g drops trailing zeros and keeps six significant digits, so whole-number corners give short
  // text such as "-40 -20 -30 10 20 50" that one string comparison can check.
  char text[128];
  std::snprintf(text, sizeof text, "%g %g %g %g %g %g", lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
  return text;
}

}  // namespace

TEST_F(PhysicsEngineTest, InitDerivesItsSettingsFromTheArguments) {
  // The dynamic friction of 0.9 exceeds the static 0.4 and the least mass is negative. Init
  // accepts both but corrects them, so the getters below return 0.4 and 0 instead of the
  // arguments.
  ASSERT_TRUE(engine->Init(0, 0, 0.4f, 0.9f, 0.2f, -5.0f, 3.0f, true, 60, 0, false));
  // The period is whole milliseconds: 1000 / 60 = 16.67 is cut to 16.
  EXPECT_EQ(engine->GetStepPeriod(), 16u);
  EXPECT_FLOAT_EQ(engine->GetDefaultStaticFriction(), 0.4f);
  EXPECT_FLOAT_EQ(engine->GetDefaultDynamicFriction(), 0.4f);  // never above the static value
  EXPECT_FLOAT_EQ(engine->GetMinimumMass(), 0.0f);
  EXPECT_FLOAT_EQ(engine->GetMaximumMass(), 3.0f);
  // A 100 ms step runs as substeps of at most 1/60 s.
  engine->Step(100);
  // 0.1 s divided by 1/60 s is exactly 6, so six substeps of about 16.7 ms are enough. The time
  // step read back from the world is that of one substep, not of the whole call.
  EXPECT_FLOAT_EQ(NewtonGetTimeStep(engine->GetWorld()), 0.1f / 6);

  // Init over a living world needs no Destroy first and replaces the settings. The least mass of
  // 10 lies above the greatest of 2 here, and it is the greatest that gives way, rising to 10.
  ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 10.0f, 2.0f, false, 100, 0, false));
  EXPECT_EQ(engine->GetStepPeriod(), 10u);
  EXPECT_FLOAT_EQ(engine->GetMaximumMass(), 10.0f);
  EXPECT_EQ(CPhysicsEngine::GetTypeNames(), std::vector<std::string>({"default"}));
}

TEST_F(PhysicsEngineTest, InitRefusesRatesWithoutAPeriodAndValuesThatAreNotFinite) {
  struct Case {
    unsigned rate;
    float staticFriction;
  };
  // A rate of 0 has no period, and 1001 gives 1000 / 1001, which is 0 in whole milliseconds. The
  // other two cases have a valid rate, so their friction alone must cause the refusal.
  for (const Case& c : {Case{0, 0.5f}, Case{1001, 0.5f}, Case{60, NAN}, Case{60, INFINITY}}) {
    // The last argument chooses how a failure is told: false returns false, true throws. Either
    // way no world is left, not even the one the fixture had made.
    EXPECT_FALSE(engine->Init(0, 0, c.staticFriction, 0.5f, 0, 0, 1000, false, c.rate, 0, false));
    EXPECT_EQ(engine->GetWorld(), nullptr);
    try {
      engine->Init(0, 0, c.staticFriction, 0.5f, 0, 0, 1000, false, c.rate, 0, true);
      ADD_FAILURE() << "no error";
    } catch (const CQ47Error& error) {
      EXPECT_STREQ(error.what(), "[CPhysicsEngine::Init] Failed to create the physics device.");
    }
  }
  // 1000 is the highest rate that still has a period, 1 ms, so it marks the edge beside the
  // refused 1001.
  EXPECT_TRUE(engine->Init(0, 0, 0.5f, 0.5f, 0, 0, 1000, false, 1000, 0, false));
  EXPECT_EQ(engine->GetStepPeriod(), 1u);
}

TEST_F(PhysicsEngineTest, TypesSetEveryPairToTheMeansOfTheirValues) {
  // The values after the name are static friction, dynamic friction and elasticity. A new type
  // gets a material group of its own, and its pair with each group takes the mean of both sides.
  ASSERT_TRUE(engine->CreateType("ice", 0.1f, 0.05f, 0.0f));
  const int ice = CPhysicsEngine::GetTypeGroupId("ice");
  const int standard = CPhysicsEngine::GetTypeGroupId("default");
  EXPECT_NE(ice, standard);
  // The default type has 0.6 and 0.5, so the pair gets (0.6 + 0.1) / 2 = 0.35 and (0.5 + 0.05) / 2
  // = 0.275.
  const NewtonMaterialPair& mixed = engine->GetWorld()->FindPair(standard, ice);
  EXPECT_FLOAT_EQ(mixed.staticFriction, 0.35f);
  EXPECT_FLOAT_EQ(mixed.kineticFriction, 0.275f);
  EXPECT_FLOAT_EQ(mixed.elasticity, 0.0f);
  // A type paired with itself is the mean of two equal values, so its own 0.1 comes back
  // unchanged.
  const NewtonMaterialPair& pure = engine->GetWorld()->FindPair(ice, ice);
  EXPECT_FLOAT_EQ(pure.staticFriction, 0.1f);
  EXPECT_NE(pure.begin, nullptr);

  // Re-creating keeps the group; an empty name shares the default group.
  ASSERT_TRUE(engine->CreateType("ice", 0.2f, 0.3f, 0.5f));
  EXPECT_EQ(CPhysicsEngine::GetTypeGroupId("ice"), ice);
  // The dynamic 0.3 stays although it is above the static 0.2: CreateType stores it as given,
  // while Init lowers the default's dynamic friction to the static value.
  EXPECT_FLOAT_EQ(CPhysicsEngine::GetType("ice").m_dynamicFriction, 0.3f);
  ASSERT_TRUE(engine->CreateType("", 1, 1, 1));
  EXPECT_EQ(CPhysicsEngine::GetTypeGroupId(""), standard);
  // A refused type must leave no entry behind, or later lookups by that name would find a
  // half-made type instead of falling back to the default.
  EXPECT_FALSE(engine->CreateType("bad", NAN, 0, 0));
  EXPECT_FALSE(CPhysicsEngine::TypeExists("bad"));

  // An unknown name falls back to the default type, so a lookup succeeds as long as a default
  // exists. Once Destroy has removed it, the same call throws, as the end of this test shows.
  EXPECT_EQ(CPhysicsEngine::GetType("unknown").m_name, "default");
  // Deleting the default is ignored without an error, while "ice" really goes. The names come back
  // sorted, so the empty one stands first.
  engine->DeleteType("default");
  engine->DeleteType("ice");
  EXPECT_EQ(CPhysicsEngine::GetTypeNames(), std::vector<std::string>({"", "default"}));
  // This also drops the type with the empty name, yet a default with its static friction of 0.6 is
  // there afterwards, so lookups have something to fall back to.
  engine->DeleteAllTypes(true);
  EXPECT_EQ(CPhysicsEngine::GetTypeNames(), std::vector<std::string>({"default"}));
  EXPECT_FLOAT_EQ(CPhysicsEngine::GetType("default").m_staticFriction, 0.6f);

  engine->Destroy();
  // Creating a type needs a world to hold its material pairs, so without one the call returns
  // false instead of throwing.
  EXPECT_FALSE(engine->CreateType("late", 0, 0, 0));
  try {
    CPhysicsEngine::GetType("default");
    ADD_FAILURE() << "no error";
  } catch (const CQ47Error& error) {
    EXPECT_STREQ(error.what(), "[CPhysicsEngine::GetType] Type not found : default");
  }
}

TEST_F(PhysicsEngineTest, MassChoosesNoBodyAStaticTreeOrADynamicShape) {
  struct Case {
    float mass;
    bool hasBody, dynamic;
  };
  // A negative or NaN mass makes no body. A mass of 0 makes one that stays put, 5 makes one that
  // falls, and 1000 makes a static one whose collision is a tree.
  for (const Case& c : {Case{-1, false, false}, Case{NAN, false, false}, Case{0, true, false}, Case{5, true, true},
                        Case{1000, true, false}}) {
    SCOPED_TRACE(c.mass);
    CTestEntity entity("e");
    Add(entity, c.mass, CVector3f(0, 10, 0));
    ASSERT_EQ(entity.GetBody() != nullptr, c.hasBody);
    if (!c.hasBody) {
      EXPECT_EQ(entity.GetEngine(), nullptr);
      continue;
    }
    EXPECT_EQ(entity.GetEngine(), engine);
    // The user data leads from the library's body back to its entity, the reverse of GetBody. Both
    // directions must agree.
    EXPECT_EQ(NewtonBodyGetUserData(entity.GetBody()), &entity);
    // Being static does not by itself mean a tree: the body of mass 0 stays in place as well but
    // has another kind of collision.
    EXPECT_EQ(entity.GetBody()->collision->kind == CollisionKind::Tree, c.mass >= 1000);
    Steps(10);
    // After ten steps only a body that gravity moves is below its starting height of 10; a static
    // one is still exactly there. IsActive follows the same division.
    EXPECT_EQ(BodyPosition(entity).y < 10.0f, c.dynamic);
    EXPECT_EQ(entity.IsActive(), c.dynamic);
  }
}

TEST_F(PhysicsEngineTest, DynamicBodiesGetTheirShapeInertiaTimesTheirMass) {
  CTestEntity box("box", CEntityType::Unit, CVector3f(2, 4, 6));
  Add(box, 3.0f, CVector3f());
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(box.GetBody(), &mass, &ixx, &iyy, &izz);
  EXPECT_FLOAT_EQ(mass, 3.0f);
  // A solid box has m(h² + d²) / 12 about x: 3 × (16 + 36) / 12 = 13. About z it is 3 × (4 + 16) /
  // 12 = 5. The sides are full lengths, not halves.
  EXPECT_FLOAT_EQ(ixx, 3.0f * (16 + 36) / 12);
  EXPECT_FLOAT_EQ(izz, 3.0f * (4 + 16) / 12);

  // Collision type 1 on a 2 x 4 x 6 box centred at (0, 1, 0): radii 1, 2, 3.
  CTestEntity ball("ball", CEntityType::Unit, CVector3f(2, 4, 6), CVector3f(0, 1, 0));
  Add(ball, 1.0f, CVector3f(10, 0, 0), 1);
  CVector3f hit, normal;
  CPhysicalEntity* found = nullptr;
  // The entity stands at (10, 0, 0) and its mesh centre 1 above, so the top lies at 1 + 2 = 3.
  // Along x the surface is at 10 + 1 = 11 and along z at 3: each radius is half a side.
  ASSERT_TRUE(engine->RayCast(CVector3f(10, 20, 0), CVector3f(10, -20, 0), hit, normal, found, 0xFFFFFFFF));
  EXPECT_EQ(found, &ball);
  EXPECT_NEAR(hit.y, 3.0f, 1e-3f);
  ASSERT_TRUE(engine->RayCast(CVector3f(20, 1, 0), CVector3f(0, 1, 0), hit, normal, found, 0xFFFFFFFF));
  EXPECT_NEAR(hit.x, 11.0f, 1e-3f);
  ASSERT_TRUE(engine->RayCast(CVector3f(10, 1, 20), CVector3f(10, 1, 0), hit, normal, found, 0xFFFFFFFF));
  EXPECT_NEAR(hit.z, 3.0f, 1e-3f);
}

TEST_F(PhysicsEngineTest, HullFollowsAMeshOffItsOrigin) {
  CTestEntity hull("hull", CEntityType::Unit, CVector3f(2, 2, 2), CVector3f(5, 0, 0));
  // The entity stays at the origin while its mesh spans x from 4 to 6, so the hull must be built
  // from the mesh's own place and not centred on the entity.
  Add(hull, 1.0f, CVector3f(), 2);
  CVector3f hit, normal;
  CPhysicalEntity* found = nullptr;
  ASSERT_TRUE(engine->RayCast(CVector3f(5, 10, 0), CVector3f(5, -10, 0), hit, normal, found, 0xFFFFFFFF));
  EXPECT_NEAR(hit.y, 1.0f, 1e-3f);
  // This ray runs through the entity's origin. It would hit if the hull had lost the mesh's offset
  // of 5.
  EXPECT_FALSE(engine->RayCast(CVector3f(0, 10, 0), CVector3f(0, -10, 0), hit, normal, found, 0xFFFFFFFF));
}

TEST_F(PhysicsEngineTest, BodyMatrixKeepsRotationAndPositionButNotTheScale) {
  CTestEntity entity("e", CEntityType::Unit, CVector3f(1, 1, 1));
  entity.SetScale(CVector3f(2, 3, 4));
  entity.Place(CVector3f(1, 2, 3), CVector3f(0, 90, 0));
  entity.SetMass(1.0f);
  // Add takes a position but no rotation, so the test places the entity, sets its mass and makes
  // the body itself. Pose, scale and mass must be set before this call, which builds from them.
  engine->CreateBody(&entity);
  float m[16];
  NewtonBodyGetMatrix(entity.GetBody(), m);
  // The first three rows are the body's axes. With the scale left in them their squared lengths
  // would be 4, 9 and 16 instead of 1.
  for (int row = 0; row < 3; ++row)
    EXPECT_NEAR(m[4 * row] * m[4 * row] + m[4 * row + 1] * m[4 * row + 1] + m[4 * row + 2] * m[4 * row + 2], 1.0f,
                1e-5f);
  EXPECT_NEAR(m[12], 1, 1e-6f);
  EXPECT_NEAR(m[14], 3, 1e-6f);
  // The shape itself is the scaled mesh: 2 x 3 x 4, turned 90 degrees about y.
  CVector3f hit, normal;
  CPhysicalEntity* found = nullptr;
  // The quarter turn puts the side of length 2 along z, so the near face lies at 3 + 1 = 4.
  // Without the turn it would be at 5, and without the scale at 3.5.
  ASSERT_TRUE(engine->RayCast(CVector3f(1, 2, 13), CVector3f(1, 2, 3), hit, normal, found, 0xFFFFFFFF));
  EXPECT_NEAR(hit.z, 4.0f, 1e-3f);
}

TEST_F(PhysicsEngineTest, WorldBoxGrowsToHoldEveryBodyAndRefusesNonFiniteCorners) {
  // Destroy empties the world box, and an Init without a world keeps the box as it finds it. The
  // growth below therefore starts from corners at the origin.
  engine->Destroy();
  ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
  CTestEntity a("a", CEntityType::Unit, CVector3f(2, 2, 2), CVector3f(0, 1, 0));
  Add(a, 1.0f, CVector3f(10, 0, 0));
  CVector3f lo, hi;
  engine->GetBounds(lo, hi);
  // The body spans x from 9 to 11, but the box grows from the origin and does not jump to the
  // body, so its low x stays 0 while the high one becomes 11.
  EXPECT_FLOAT_EQ(lo.x, 0);
  EXPECT_FLOAT_EQ(hi.x, 11);
  EXPECT_FLOAT_EQ(hi.y, 2);
  // Each coordinate is judged alone: the NaN and the infinity are passed over, while the finite -5
  // beside them still lowers the box.
  engine->ExpandBounds(CVector3f(NAN, -5, 1), CVector3f(1, INFINITY, 1));
  engine->GetBounds(lo, hi);
  EXPECT_FLOAT_EQ(lo.x, 0);
  EXPECT_FLOAT_EQ(lo.y, -5);
  EXPECT_FLOAT_EQ(hi.x, 11);
  EXPECT_FLOAT_EQ(hi.y, 2);
  // SetBounds is stricter than ExpandBounds: one bad coordinate refuses the whole box, so the low
  // y stays -5 and does not become 0.
  engine->SetBounds(CVector3f(NAN, 0, 0), CVector3f(1, 1, 1));
  engine->GetBounds(lo, hi);
  EXPECT_FLOAT_EQ(lo.y, -5);
}

TEST_F(PhysicsEngineTest, InitWithoutAWorldKeepsTheBoxSetBeforeAndTheNewWorldHearsOfIt) {
  engine->Destroy();
  engine->SetBounds(CVector3f(-10, -20, -30), CVector3f(10, 20, 30));
  // Both calls work without a world. The union takes the lower of -10 and -40 for x and the higher
  // of 30 and 50 for z, and leaves the other sides alone.
  engine->ExpandBounds(CVector3f(-40, 0, 0), CVector3f(0, 0, 50));
  ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
  CVector3f lo, hi;
  engine->GetBounds(lo, hi);
  EXPECT_EQ(Corners(lo, hi), "-40 -20 -30 10 20 50");
  // The first body inside the box tells the library the whole box.
  CTestEntity a("a");
  Add(a, 1.0f, CVector3f(0, 0, 0));
  EXPECT_FLOAT_EQ(engine->GetWorld()->worldMin.x(), -40);
  EXPECT_FLOAT_EQ(engine->GetWorld()->worldMax.z(), 50);

  // Init over a world starts from an empty box again.
  ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false));
  engine->GetBounds(lo, hi);
  EXPECT_EQ(Corners(lo, hi), "0 0 0 0 0 0");
}

TEST_F(PhysicsEngineTest, ForceCallbackAppliesImpulsesOnceAndOverridesVelocities) {
  // With gravity off, a change of velocity can only come from what the test sets on the entity.
  // Gravity belongs to the class and not to this world, so the test puts it back at its end.
  CPhysicsEngine::SetGravity(CVector3f(0, 0, 0));
  CTestEntity entity("e");
  Add(entity, 2.0f, CVector3f());
  entity.SetImpulseForce(CVector3f(200, 0, 0));  // 10 ms: 2 N·s on 2 kg
  Steps(1);
  EXPECT_EQ(entity.GetImpulseForce().x, 0.0f);
  EXPECT_NEAR(entity.GetVelocity().x, 1.0f, 1e-5f);
  // The step that used the impulse also cleared it. Three more steps leave the speed at 1, so
  // nothing is applied twice and nothing slows the body.
  Steps(3);
  EXPECT_NEAR(entity.GetVelocity().x, 1.0f, 1e-5f);

  entity.SetConstantVelocity(CVector3f(0, 0, 3));
  Steps(1);
  // A constant velocity replaces the whole vector and is not added to it: z becomes 3, and the x
  // speed of 1 from the impulse is gone.
  EXPECT_NEAR(entity.GetVelocity().z, 3.0f, 1e-5f);
  EXPECT_NEAR(entity.GetVelocity().x, 0.0f, 1e-5f);
  entity.SetConstantVelocity(CVector3f(NAN, 0, 0));  // refused
  // The finite zeros beside the NaN are not taken either, since the setter refuses the vector as a
  // whole and the earlier z of 3 stays.
  EXPECT_EQ(entity.GetConstantVelocity().z, 3.0f);

  // StopMotion must also end the constant velocity. If that stayed in force it would overwrite
  // what the constant force below builds up.
  entity.StopMotion();
  EXPECT_EQ(entity.GetVelocity().z, 0.0f);
  entity.SetConstantForce(CVector3f(0, 4, 0));
  Steps(10);
  // 4 N on 2 kg is 2 m/s², which gives 0.2 m/s after ten steps of 10 ms. Unlike an impulse, the
  // force is still set after each step.
  EXPECT_NEAR(entity.GetVelocity().y, 4.0f / 2.0f * 0.1f, 1e-5f);
  EXPECT_NEAR(entity.GetForce().y, 4.0f, 1e-6f);

  // Gravity changed between steps acts from the next step on.
  entity.StopMotion();
  CPhysicsEngine::SetGravity(CVector3f(0, -10, 0));
  Steps(1);
  // One step of 10 ms at -10 gives -0.1 exactly, which also shows that StopMotion cleared the
  // constant force of 4 N: that would have taken 0.02 off the fall.
  EXPECT_NEAR(entity.GetVelocity().y, -0.1f, 1e-5f);
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
}

// A mass stored after the body was made waits for the next build, as the
// shape does: gravity pulls with the mass the body has.
TEST_F(PhysicsEngineTest, GravityPullsABodyWithTheMassItWasMadeWith) {
  // Given to a new body, 0 would make it static and -1 would make none. Stored afterwards, they
  // must not stop the fall of a body that already exists.
  for (float stored : {1.0f, 4.0f, 0.0f, -1.0f}) {
    SCOPED_TRACE(stored);
    CTestEntity crate("crate");
    Add(crate, 1.0f, CVector3f(0, 100, 0));
    crate.SetMass(stored);
    // The drop comes to 9.8 × 0.0001 × 5050 = 4.949, so the crate ends near 95.051 for each stored
    // mass.
    Steps(100);
    // 1 s in 10 ms steps: g dt² n(n + 1) / 2.
    EXPECT_NEAR(crate.GetPosition().y, 100.0f - 9.8f * 1e-4f * 100 * 101 / 2, 1e-3f);
  }
}

TEST_F(PhysicsEngineTest, BuoyantEntitySinksOrRisesAtGTimesOneMinusDensityRatio) {
  CTestEntity entity("e", CEntityType::Unit, CVector3f(1, 2, 1));  // volume 2
  Add(entity, 4.0f, CVector3f());                                  // density 2
  entity.SetBuoyancyParams(CVector3f(1.0f, 0, 0));
  Steps(10);
  // With a fluid density of 1 against the body's 2, half of gravity is left: -4.9 m/s² over 0.1 s
  // gives -0.49.
  EXPECT_NEAR(entity.GetVelocity().y, -9.8f * (1 - 1.0f / 2.0f) * 0.1f, 1e-4f);
  // StopMotion takes the entity out of the fluid as well: its buoyancy parameters go back to zero
  // together with its motion.
  entity.StopMotion();
  EXPECT_EQ(entity.GetBuoyancyParams().x, 0.0f);
}

TEST_F(PhysicsEngineTest, OffsetImpulseChangesThatPointsVelocity) {
  CPhysicsEngine::SetGravity(CVector3f(0, 0, 0));
  CTestEntity entity("e", CEntityType::Unit, CVector3f(2, 1, 1));
  Add(entity, 1.0f, CVector3f(5, 0, 0));
  // The offset is measured from the body's centre and not in the world: the body stands at x = 5,
  // and (1, 0, 0) is the middle of its side face.
  entity.AddImpulseAtOffset(CVector3f(0, 1, 0), CVector3f(1, 0, 0));
  float v[3], w[3];
  NewtonBodyGetVelocity(entity.GetBody(), v);
  NewtonBodyGetOmega(entity.GetBody(), w);
  // A point's velocity is v + ω × r, which for r = (1, 0, 0) has the y part v.y + ω.z. That sum
  // must grow by the given 1, shared between moving and turning.
  EXPECT_NEAR(v[1] + w[2] * 1.0f, 1.0f, 1e-5f);
  EXPECT_GT(w[2], 0.0f);
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
}

TEST_F(PhysicsEngineTest, ThresholdsAreSquaredForTheLibrary) {
  CTestEntity entity("e");
  Add(entity, 1.0f, CVector3f());
  // Callers give plain speeds, but the library's fields hold squares: 0.5 becomes 0.25 and 2
  // becomes 4. The frame count passes through unchanged.
  entity.SetThresholds(0.5f, 2.0f, 10);
  EXPECT_FLOAT_EQ(entity.GetBody()->freezeSpeed2, 0.25f);
  EXPECT_FLOAT_EQ(entity.GetBody()->freezeOmega2, 4.0f);
  EXPECT_EQ(entity.GetBody()->freezeFrames, 10);
}

TEST_F(PhysicsEngineTest, DestroyDetachesEntitiesAndEntitiesReleaseTheirBodies) {
  CTestEntity kept("kept");
  Add(kept, 1.0f, CVector3f());
  {
    CTestEntity dropped("dropped");
    Add(dropped, 1.0f, CVector3f(5, 0, 0));
    EXPECT_EQ(engine->GetWorld()->bodyCount, 2u);
  }
  // Leaving the inner scope destroyed the second entity, and its destructor took its body out of
  // the world, so the count falls from 2 to 1.
  EXPECT_EQ(engine->GetWorld()->bodyCount, 1u);
  engine->Destroy();
  // The bodies die with the world, so Destroy must clear both pointers in the entities that
  // outlive it. Otherwise a later Clear or destructor would reach for a body that is gone.
  EXPECT_EQ(kept.GetBody(), nullptr);
  EXPECT_EQ(kept.GetEngine(), nullptr);
  kept.Clear();  // no body left: no error
  // A step without a world does nothing.
  engine->Step(10);
}

TEST_F(PhysicsEngineTest, ClearRefusesWhileTheEntityHasABody) {
  CTestEntity entity("e");
  entity.SetPhysicsType("ice");
  Add(entity, 1.0f, CVector3f());
  try {
    entity.Clear();
    ADD_FAILURE() << "no error";
  } catch (const CQ47Error& error) {
    EXPECT_STREQ(error.what(), "[CPhysicalEntity::Clear] newtonBody cannot be released.");
  }
  // Clear throws but has already reset the stored settings. Whoever catches the error holds an
  // entity whose body is still there while its mass reads -1 and its type is empty.
  EXPECT_EQ(entity.GetMass(), -1.0f);
  EXPECT_EQ(entity.GetPhysicsType(), "");
}

TEST_F(PhysicsEngineTest, RayCastHonoursTheKindMaskAndReportsTheNearestHit) {
  CTestEntity terrain("terrain", CEntityType::Terrain, CVector3f(20, 1, 20));
  Add(terrain, 1000.0f, CVector3f(0, -0.5f, 0));
  CTestEntity unit("unit", CEntityType::Unit);
  Add(unit, 1000.0f, CVector3f(0, 3, 0));
  CVector3f hit, normal;
  CPhysicalEntity* found = nullptr;
  // All bits set lets every kind through. The unit's top is at 3 + 0.5 and the terrain's at -0.5 +
  // 0.5 = 0, so a ray from above meets the unit first.
  ASSERT_TRUE(engine->RayCast(CVector3f(0, 10, 0), CVector3f(0, -10, 0), hit, normal, found, 0xFFFFFFFF));
  EXPECT_EQ(found, &unit);
  EXPECT_NEAR(hit.y, 3.5f, 1e-3f);
  EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
  // The mask drops the unit before the nearest hit is chosen, so the ray goes through it to the
  // terrain and does not end as a miss.
  ASSERT_TRUE(engine->RayCast(CVector3f(0, 10, 0), CVector3f(0, -10, 0), hit, normal, found, CEntityType::Terrain));
  EXPECT_EQ(found, &terrain);
  EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
  // A mask of 0 matches no kind. A miss still writes its outputs: no entity, the ray's start as
  // the hit point and a zero normal, so nothing of the previous hit lingers.
  EXPECT_FALSE(engine->RayCast(CVector3f(0, 10, 0), CVector3f(0, -10, 0), hit, normal, found, 0));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(hit.y, 10.0f);
  EXPECT_EQ(normal.y, 0.0f);
}

TEST_F(PhysicsEngineTest, CollisionDataNeedsTwoBodies) {
  CTestEntity a("a", CEntityType::Unit, CVector3f(2, 2, 2));
  CTestEntity b("b", CEntityType::Unit, CVector3f(10, 1, 10));
  Add(a, 1.0f, CVector3f(0, 1.4f, 0));
  float points[12], normals[12], depths[4];
  // The second entity has no body yet, which counts as no contact and is not an error. The arrays
  // hold three floats a point and normal and one a depth, for up to 4 contacts.
  EXPECT_EQ(engine->GetCollisionData(4, &a, &b, points, normals, depths), 0);
  Add(b, 1000.0f, CVector3f());
  const int count = engine->GetCollisionData(4, &a, &b, points, normals, depths);
  ASSERT_GT(count, 0);
  // The cube's underside is at 1.4 - 1 = 0.4 and the slab's top at 0.5, so they overlap by 0.1.
  // The normal points up, from the second entity towards the first.
  EXPECT_NEAR(depths[0], 0.1f, 1e-3f);
  EXPECT_NEAR(normals[1], 1.0f, 1e-4f);
}

TEST_F(PhysicsEngineTest, DebugDrawingOutlinesEveryPolygon) {
  struct Line {
    CVector3f start, end;
  };
  std::vector<Line> lines;
  engine->SetDebugLineSink(
      [&lines](const CVector3f& start, const CVector3f& end, const CColor&) { lines.push_back(Line{start, end}); });
  CTestEntity entity("e", CEntityType::Unit, CVector3f(2, 2, 2));
  Add(entity, 1.0f, CVector3f(0, 5, 0));
  CEventPublisher<CDrawPostSceneEvent>::Publish(CDrawPostSceneEvent(), false);
  EXPECT_TRUE(lines.empty());
  engine->SetDebug(true);
  CEventPublisher<CDrawPostSceneEvent>::Publish(CDrawPostSceneEvent(), false);
  // A cube has 12 edges, but each face draws its own outline, so an edge shared by two faces is
  // drawn twice.
  ASSERT_EQ(lines.size(), 24u);  // six faces of four edges
  for (const auto& line : lines) EXPECT_NEAR(std::fabs(line.start.y - 5), 1.0f, 1e-5f);
  lines.clear();
  engine->SetDebug(false);
  CEventPublisher<CDrawPostSceneEvent>::Publish(CDrawPostSceneEvent(), false);
  EXPECT_TRUE(lines.empty());
  // The sink refers to the local vector, so it is taken off before that vector goes out of scope.
  engine->SetDebugLineSink(nullptr);
}

// --- records -------------------------------------------------------------------

TEST_F(PhysicsEngineTest, RecordsMatchTheFixturesAndReadBack) {
  ASSERT_TRUE(engine->CreateType("ice", 0.1f, 0.05f, 0.0f));
  CTestEntity entity("e");
  entity.SetMass(12.5f);
  entity.SetPhysicsDetailLevel(3);
  entity.SetPhysicsType("ice");
  entity.SetCollisionType(2);
  for (bool text : {true, false}) {
    SCOPED_TRACE(text);
    const std::string path = Scratch(text ? "physics.txt" : "physics.bin");
    {
      // The archive lives in this inner block so that it is closed, and its file complete, before
      // the bytes are compared.
      std::unique_ptr<CArchive> archive;
      if (text)
        archive.reset(new CTextArchive(path, true, "Q47PHYSICSENGINE", 1010, nullptr));
      else
        archive.reset(new CBinaryArchive(path, true, "Q47PHYSICSENGINE", 1010, nullptr));
      // The engine's types come first and the entity second. The readers below must follow the
      // same order, since both records share one archive.
      ASSERT_TRUE(engine->Write(*archive));
      ASSERT_TRUE(entity.Write(*archive));
    }
    EXPECT_EQ(ReadFile(path), ReadFile(Fixture(text ? "physics.txt" : "physics.bin")));

    // Removes "ice" from memory, so the type found after the read can only have come from the
    // file.
    engine->DeleteAllTypes(true);
    CTestEntity loaded("loaded");
    // Opened in the same way for text and binary: the reader tells the form from the file. It
    // reads the fixture and not the copy just written, so older files must stay readable.
    CAutoArchive archive(Fixture(text ? "physics.txt" : "physics.bin"), false, "Q47PHYSICSENGINE", 1, nullptr);
    ASSERT_TRUE(engine->Read(archive));
    ASSERT_TRUE(loaded.Read(archive));
    EXPECT_FLOAT_EQ(CPhysicsEngine::GetType("ice").m_dynamicFriction, 0.05f);
    EXPECT_EQ(loaded.GetMass(), 12.5f);
    EXPECT_EQ(loaded.GetPhysicsDetailLevel(), 3u);
    EXPECT_EQ(loaded.GetPhysicsType(), "ice");
    EXPECT_EQ(loaded.GetCollisionType(), 2);
  }
}

TEST_F(PhysicsEngineTest, DefaultEntityRecordAndTheOldFormWithoutCollisionType) {
  const std::string path = Scratch("default.txt");
  {
    CTextArchive archive(path, true, "Q47PHYSICALENTITY", 1010, nullptr);
    CTestEntity entity("e");
    ASSERT_TRUE(entity.Write(archive));
  }
  EXPECT_EQ(ReadFile(path), ReadFile(Fixture("default_entity.txt")));

  // Version 1003: no collision type line; the old value stays.
  CTestEntity old("old");
  // Set before the read to a value that the record does not hold, so the test can tell a field
  // left alone from one that was overwritten.
  old.SetCollisionType(1);
  CAutoArchive archive(Fixture("entity_1003.txt"), false, "Q47PHYSICALENTITY", 1, nullptr);
  ASSERT_TRUE(old.Read(archive));
  EXPECT_EQ(old.GetMass(), 2.0f);
  EXPECT_EQ(old.GetCollisionType(), 1);
}

TEST_F(PhysicsEngineTest, TypesReadWithoutAWorldAreNotRegistered) {
  engine->Destroy();
  CAutoArchive archive(Fixture("physics.txt"), false, "Q47PHYSICSENGINE", 1, nullptr);
  // Reading still succeeds and passes over the record, so whatever follows in the archive could be
  // read. Only the registration is skipped, as it needs a world.
  ASSERT_TRUE(engine->Read(archive));
  EXPECT_TRUE(CPhysicsEngine::GetTypeNames().empty());
}

// --- collision caches -------------------------------------------------------------

TEST_F(PhysicsEngineTest, StaticBodyCacheSavesAndIsUsedInsteadOfTheMesh) {
  const std::string folder = Scratch("cache");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  CTestEntity floor("floor-1", CEntityType::Terrain, CVector3f(10, 1, 10));
  Add(floor, 1000.0f, CVector3f());
  // A trailing backslash is taken as a separator: the file lands inside the folder under the
  // entity's name.
  ASSERT_TRUE(floor.SaveCollisionCache(folder + "\\"));
  const std::string file = folder + "/floor-1.q47physicscache";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(floor.FindCollisionCache(), "");  // not on the search paths

  // A dynamic body holds no tree: nothing is written.
  CTestEntity box("box-1");
  Add(box, 1.0f, CVector3f(0, 5, 0));
  EXPECT_FALSE(box.SaveCollisionCache(folder));
  EXPECT_FALSE(std::filesystem::exists(folder + "/box-1.q47physicscache"));
  // The folder must exist already. A save returns false and does not create it.
  EXPECT_FALSE(floor.SaveCollisionCache(folder + "/missing"));

  // Found by the name alone once the working directory holds it.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  CTestEntity again("floor-1", CEntityType::Terrain, CVector3f(10, 1, 10));
  Add(again, 1000.0f, CVector3f());
  // The entity counts how often its mesh is asked for. Zero means that the tree came from the
  // cache file alone.
  EXPECT_EQ(again.m_meshQueries, 0);
  EXPECT_EQ(again.FindCollisionCache(), "floor-1.q47physicscache");
  CVector3f hit, normal;
  CPhysicalEntity* found = nullptr;
  ASSERT_TRUE(engine->RayCast(CVector3f(3, 10, 3), CVector3f(3, -10, 3), hit, normal, found, CEntityType::Terrain));
  EXPECT_NEAR(hit.y, 0.5f, 1e-3f);

  // A damaged cache is a miss: the mesh builds the tree.
  {
    std::ofstream out("floor-2.q47physicscache", std::ios::binary);
    out << "Q47TREE";
  }
  CTestEntity damaged("floor-2", CEntityType::Terrain, CVector3f(10, 1, 10));
  Add(damaged, 1000.0f, CVector3f());
  EXPECT_EQ(damaged.m_meshQueries, 1);
  std::filesystem::current_path(saved);
}

// A cache is written as every save is, beside its file and renamed into
// place through the file made there: a pipe or a device at its name is
// refused at once and stays (a save opened the pipe and waited for a reader
// for ever, holding the physics lock, and removed a device that refused the
// bytes), a link is written through. A cache that is no plain file (a pipe)
// is passed over at once as a damaged one is, never waited on, and is not
// found as a cache.
TEST_F(PhysicsEngineTest, ACacheIsSavedBesideItsFileAndReadOnlyFromAPlainFile) {
  const std::string folder = Scratch("cache-kinds");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  CTestEntity floor("floor-1", CEntityType::Terrain, CVector3f(10, 1, 10));
  Add(floor, 1000.0f, CVector3f());
  const std::string file = folder + "/floor-1.q47physicscache";
  ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
  EXPECT_FALSE(floor.SaveCollisionCache(folder));
  EXPECT_TRUE(std::filesystem::is_fifo(file));
  // Making a device node needs root, so for other users this part is left out and the rest of the
  // test still runs.
  if (geteuid() == 0) {
    // A device of the test's own that refuses every byte ("full").
    std::filesystem::remove(file);
    ASSERT_EQ(mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    EXPECT_FALSE(floor.SaveCollisionCache(folder));
    EXPECT_TRUE(std::filesystem::is_character_file(file));
  }
  std::filesystem::remove(file);
  TestSupport::WriteFile(folder + "/kept", "old");
  // The target is relative, so it resolves from the link's own folder. After the save the link
  // must still be a link, with the new bytes in the file it names.
  std::filesystem::create_symlink("kept", file);
  EXPECT_TRUE(floor.SaveCollisionCache(folder));
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_NE(ReadFile(folder + "/kept"), "old");
  // Neither the refused saves nor the successful one may leave a temporary file beside the cache.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();

  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  ASSERT_EQ(mkfifo("floor-2.q47physicscache", 0666), 0);
  CTestEntity piped("floor-2", CEntityType::Terrain, CVector3f(10, 1, 10));
  Add(piped, 1000.0f, CVector3f());
  EXPECT_EQ(piped.m_meshQueries, 1);
  // Nor is it a cache found (geometryCacheExists), as the build found none.
  EXPECT_EQ(piped.FindCollisionCache(), "");
  std::filesystem::current_path(saved);
}

// A crate in the middle of a column of six given a finite but huge motion
// by a script goes as fast as it can, and no crate's place becomes NaN: the
// squares the solver takes of such speeds overflowed, and the crate and
// every crate touching it were at NaN.
TEST_F(PhysicsEngineTest, AHugeFiniteMotionOfAStackedCrateLeavesEveryPlaceANumber) {
  // Close to the largest float, about 3.4e38, so it passes a check for finite values, yet its
  // square no longer fits a float.
  const float huge = 3e38f;
  const std::vector<std::pair<const char*, std::function<void(CTestEntity&)>>> motions = {
      {"constant velocity", [&](CTestEntity& c) { c.SetConstantVelocity(CVector3f(huge, huge, 0)); }},
      {"constant turning", [&](CTestEntity& c) { c.SetConstantOmega(CVector3f(huge, huge, 0)); }},
      {"constant force", [&](CTestEntity& c) { c.SetConstantForce(CVector3f(huge, huge, 0)); }},
      {"impulse torque", [&](CTestEntity& c) { c.AddImpulseTorque(CVector3f(huge, huge, 0)); }},
      {"impulse far off the centre",
       [&](CTestEntity& c) { c.AddImpulseAtOffset(CVector3f(1e30f, 0, 0), CVector3f(0, 1e30f, 0)); }},
  };
  for (const auto& motion : motions) {
    SCOPED_TRACE(motion.first);
    // Each motion gets a new stack, so no speed or shifted crate carries over from the case
    // before.
    const std::vector<std::unique_ptr<CTestEntity>> crates = StackSixCrates();
    motion.second(*crates[4]);
    Steps(100);
    // The neighbours are checked as well as the pushed crate, because a bad value would spread to
    // them through the contacts.
    for (size_t i = 0; i < crates.size(); ++i) {
      const CVector3f p = crates[i]->GetPosition();
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "crate " << i;
    }
  }
}

// A body moves and turns at most 1e12 a second whatever speeds it: its own
// force or torque on top of a speed at the limit, or a crate beside it in
// the stack that passes its speed on through their contact. The crate under
// a crate turned by -3.4e38 went at 1.72e13; a crate pushed by 1e15 at
// 2e12.
TEST_F(PhysicsEngineTest, NoBodyOfAStackGoesFasterThanTheLimitWhateverMovesOne) {
  // Floats near 1e12 lie 65536 apart, so a speed cut to the limit can land a little above it. The
  // slack of 1e7 covers that rounding.
  const double limit = 1e12 * (1 + 1e-5);
  const std::vector<std::pair<const char*, std::function<void(CTestEntity&)>>> motions = {
      {"constant force", [](CTestEntity& c) { c.SetConstantForce(CVector3f(1e15f, 0, 0)); }},
      {"constant force down", [](CTestEntity& c) { c.SetConstantForce(CVector3f(0, -1e15f, 0)); }},
      {"impulse torque", [](CTestEntity& c) { c.AddImpulseTorque(CVector3f(-3.4e38f, 0, 0)); }},
      {"impulse off the centre",
       [](CTestEntity& c) { c.AddImpulseAtOffset(CVector3f(0, -1e30f, 0), CVector3f(0.5f, 0, 0)); }},
      {"constant velocity", [](CTestEntity& c) { c.SetConstantVelocity(CVector3f(0, -3e38f, 0)); }},
  };
  for (const auto& motion : motions) {
    SCOPED_TRACE(motion.first);
    const std::vector<std::unique_ptr<CTestEntity>> crates = StackSixCrates();
    motion.second(*crates[4]);
    double fastest = 0, fastestTurning = 0;
    // Speeds are read after each step and the highest is kept, since a crate could pass the limit
    // for a moment and be slower again by the end.
    for (int step = 0; step < 20; ++step) {
      Steps(1);
      for (const auto& crate : crates) {
        float omega[3] = {0, 0, 0};
        NewtonBodyGetOmega(crate->GetBody(), omega);
        fastest = std::max(fastest, double(crate->GetSpeed()));
        // Squared as doubles: in floats an angular speed of 1e20 would overflow, and the
        // measurement would fail instead of showing the speed.
        fastestTurning = std::max(fastestTurning, std::sqrt(double(omega[0]) * omega[0] + double(omega[1]) * omega[1] +
                                                            double(omega[2]) * omega[2]));
      }
    }
    EXPECT_LE(fastest, limit);
    EXPECT_LE(fastestTurning, limit);
  }
}
