// Joints under gravity against closed forms, their limits and motors, row
// forces, the joint map and the "Joint{" record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/TextArchive.h"
#include "core/Q47Error.h"
#include "physics/CustomJoints.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"
#include "PhysicsTestSupport.h"
#include "physics/library/NewtonInternal.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

namespace {

using JointTest = PhysicsEngineTest;

float Distance(const CVector3f& a, const CVector3f& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

CVector3f Omega(CPhysicalEntity& entity) {
  float w[3];
  NewtonBodyGetOmega(entity.GetBody(), w);
  return CVector3f(w[0], w[1], w[2]);
}

}  // namespace

TEST_F(JointTest, HingePendulumKeepsItsPivotAndAxisAndSwingsWithThePhysicalPeriod) {
  CTestEntity bob("bob", CEntityType::Unit, CVector3f(0.2f, 0.2f, 0.2f));
  const float start = 5.0f * float(M_PI) / 180.0f;
  Add(bob, 1.0f, CVector3f(std::sin(start), -std::cos(start), 0));
  bob.SetThresholds(0, 0, 1);
  ASSERT_TRUE(engine->CreateJointHinge("hinge", CVector3f(0, 0, 0), CVector3f(0, 0, 1), &bob, nullptr));
  ASSERT_NE(engine->GetJoint("hinge")->GetLibraryJoint(), nullptr);
  // I about the pivot = I_cm + m d²; T = 2π √(I / (m g d)).
  const float inertia = (0.04f + 0.04f) / 12.0f + 1.0f;
  const float period = 2 * float(M_PI) * std::sqrt(inertia / 9.8f);
  std::vector<float> crossings;
  float previous = bob.GetPosition().x;
  float worstRadius = 0, worstZ = 0;
  for (int i = 1; i <= 800; ++i) {
    engine->Step(5);
    const CVector3f p = bob.GetPosition();
    worstRadius = std::max(worstRadius, std::fabs(Distance(p, CVector3f()) - 1.0f));
    worstZ = std::max(worstZ, std::fabs(p.z));
    if (previous < 0 && p.x >= 0) crossings.push_back((i - 1 + (-previous) / (p.x - previous)) * 0.005f);
    previous = p.x;
  }
  EXPECT_LT(worstRadius, 0.01f);
  EXPECT_LT(worstZ, 0.001f);
  ASSERT_GE(crossings.size(), 2u);
  EXPECT_NEAR(crossings[1] - crossings[0], period, 0.02f * period);
}

// A door hinged on a vertical pin, opened 90 degrees so that it lies along a
// wall beside its hinge, its face `overlap` into the wall. The wall pushes
// the door out by turning it about its pin: the door comes to rest clear of
// the wall, a few degrees off it, and stays there, at every rate. Where the
// contact's push and the hinge's own correction fought, each step gave the
// door speed, and it swung round for ever.
TEST_F(JointTest, ADoorStartingInAWallComesToRestClearOfIt) {
  for (unsigned milliseconds : {17u, 10u, 1u}) {
    for (float overlap : {0.01f, -0.02f}) {
      SCOPED_TRACE(testing::Message() << milliseconds << " ms, overlap " << overlap);
      CTestEntity wall("wall", CEntityType::Terrain, CVector3f(1, 3, 2.9f));
      Add(wall, 0, CVector3f(-0.55f + overlap, 1, -1.55f));
      // 1 wide, 2 high, 0.1 thick, from its hinged edge; turned 90 degrees
      // about y it runs from the pin along -z, its face at x = -0.05.
      CTestEntity door("door", CEntityType::Unit, CVector3f(1, 2, 0.1f), CVector3f(0.5f, 0, 0));
      door.Place(CVector3f(0, 1, 0), CVector3f(0, 90, 0));
      door.SetMass(1);
      engine->CreateBody(&door);
      door.SetThresholds(0, 0, 1);
      ASSERT_TRUE(engine->CreateJointHinge("door", CVector3f(0, 1, 0), CVector3f(0, 1, 0), &door, nullptr));
      // The door's opening in degrees: 90 along the wall, 0 straight out.
      auto opening = [&] {
        float m[16];
        NewtonBodyGetMatrix(door.GetBody(), m);
        return std::atan2(-m[2], m[0]) * 57.29578f;
      };
      const int second = 1000 / int(milliseconds);
      for (int i = 0; i < 3 * second; ++i) engine->Step(milliseconds);
      float low = opening(), high = low;
      for (int i = 0; i < 2 * second; ++i) {
        engine->Step(milliseconds);
        low = std::min(low, opening());
        high = std::max(high, opening());
      }
      EXPECT_LT(Distance(Omega(door), CVector3f()), 0.01f);
      EXPECT_LT(high - low, 0.5f);
      if (overlap > 0) {
        // Turned off the wall far enough that its face clears the wall's
        // edge, 0.1 from the pin, and no further than the overlap asks.
        EXPECT_LT(high, 90.0f - std::asin(overlap / 0.1f) * 57.29578f + 0.5f);
        EXPECT_GT(low, 75.0f);
      } else {
        EXPECT_NEAR(low, 90.0f, 0.1f);
        EXPECT_NEAR(high, 90.0f, 0.1f);
      }
      engine->DestroyAllJoints();
    }
  }
}

// A small body far off a pin tilted 45 degrees swings about it under
// gravity, held at its place along the pin and at its distance from it, at
// every rate. Held along the pin only at the pivot, it slid along the pin
// (2.1 at 10 off it, 0.14 at 3).
TEST_F(JointTest, AHingeHoldsAChildFarOffATiltedPinAtItsPlaceAlongThePin) {
  const CVector3f pin(std::sqrt(0.5f), std::sqrt(0.5f), 0);
  for (unsigned milliseconds : {17u, 10u, 1u}) {
    for (float off : {3.0f, 10.0f}) {
      SCOPED_TRACE(testing::Message() << milliseconds << " ms, " << off << " off the pin");
      CTestEntity bob("bob", CEntityType::Unit, CVector3f(0.2f, 0.2f, 0.2f));
      Add(bob, 1.0f, CVector3f(0, 0, off));
      bob.SetThresholds(0, 0, 1);
      ASSERT_TRUE(engine->CreateJointHinge("hinge", CVector3f(0, 0, 0), pin, &bob, nullptr));
      float slid = 0, stretched = 0, swung = 0;
      for (int i = 0; i < 4000 / int(milliseconds); ++i) {
        engine->Step(milliseconds);
        const CVector3f p = bob.GetPosition();
        const float along = Dot(p, pin);
        slid = std::max(slid, std::fabs(along));
        stretched = std::max(stretched, std::fabs(std::sqrt(Dot(p, p) - along * along) - off));
        swung = std::max(swung, std::fabs(p.z - off));
      }
      EXPECT_LT(slid, 0.01f);
      EXPECT_LT(stretched, 0.01f * off);
      EXPECT_GT(swung, off);  // it swings through the bottom of its circle
      engine->DestroyAllJoints();
    }
  }
}

// A chain of 15 links lying on a floor, each hinged about z to the one
// before at a pin 3 beyond their joint, so that each child lies about 3 off
// its pin: it lies still, kept awake, at every rate. Where the row along
// the pin undid an error measured between the pivots alone, the chain
// gained energy without bound (thousands of joules in 2 s at 60 steps a
// second) and threw its links away.
TEST_F(JointTest, AChainHingedFarOffItsLinksLiesStillOnAFloor) {
  const int count = 15;
  for (unsigned milliseconds : {33u, 17u, 10u, 1u}) {
    SCOPED_TRACE(testing::Message() << milliseconds << " ms");
    CTestEntity floor("floor", CEntityType::Terrain, CVector3f(40, 1, 4), CVector3f(0, -0.5f, 0));
    Add(floor, 1000, CVector3f(0, 0, 0));
    std::vector<std::unique_ptr<CTestEntity>> links;
    for (int i = 0; i < count; ++i) {
      links.emplace_back(new CTestEntity("link" + std::to_string(i), CEntityType::Unit, CVector3f(0.45f, 0.2f, 0.2f)));
      Add(*links.back(), 1, CVector3f(0.5f * i - 4, 0.1f, 0));
      links.back()->SetThresholds(0, 0, 1);
      // The pivot and pin in the parent's frame.
      if (i > 0) {
        ASSERT_TRUE(engine->CreateJointHinge("joint" + std::to_string(i), CVector3f(3.25f, 0, 0), CVector3f(0, 0, 1),
                                             links[i].get(), links[i - 1].get()));
      }
    }
    float moved = 0, fastest = 0;
    // At 1,000 steps a second the chain went in the first half second.
    const int time = milliseconds == 1 ? 500 : 1500;
    for (int step = 0; step < time / int(milliseconds); ++step) {
      engine->Step(milliseconds);
      for (int i = 0; i < count; ++i) {
        float v[3];
        NewtonBodyGetVelocity(links[i]->GetBody(), v);
        fastest = std::max({fastest, Distance(CVector3f(v[0], v[1], v[2]), CVector3f()),
                            Distance(Omega(*links[i]), CVector3f())});
        moved = std::max(moved, Distance(links[i]->GetPosition(), CVector3f(0.5f * i - 4, 0.1f, 0)));
      }
    }
    EXPECT_LT(moved, 0.01f);
    EXPECT_LT(fastest, 0.2f);
    engine->DestroyAllJoints();
  }
}

TEST_F(JointTest, RowForcesOfAHangingBodyAddUpToItsWeight) {
  CTestEntity bob("bob", CEntityType::Unit, CVector3f(0.2f, 0.2f, 0.2f));
  Add(bob, 2.0f, CVector3f(0, -1, 0));
  ASSERT_TRUE(engine->CreateJointHinge("hinge", CVector3f(0, 0, 0), CVector3f(0, 0, 1), &bob, nullptr));
  Steps(50);
  CPhysicsEngine::CJoint* joint = engine->GetJoint("hinge");
  // A pin along z gives the frame front z, up +y, right -x. Rows: the pivot
  // along front, up and right, then the pin tip along up and right; the up
  // rows carry the weight, pushing the child upwards.
  EXPECT_NEAR(engine->GetJointForce(joint, 1) + engine->GetJointForce(joint, 3), 2.0f * 9.8f, 0.02f * 2.0f * 9.8f);
  for (unsigned dof : {0u, 2u, 4u}) EXPECT_NEAR(engine->GetJointForce(joint, dof), 0.0f, 0.05f) << dof;
  EXPECT_EQ(engine->GetJointForce(joint, 5), 0.0f);  // no limit row submitted
  try {
    engine->GetJointForce(joint, 6);
    ADD_FAILURE() << "no error";
  } catch (const CQ47Error& error) {
    EXPECT_STREQ(error.what(), "[CPhysicsEngine::CJoint::GetForce] Invalid dof");
  }
}

TEST_F(JointTest, MotorisedHingeSettlesAtAccelerationOverDamping) {
  CPhysicsEngine::SetGravity(CVector3f());
  CTestEntity wheel("wheel", CEntityType::Unit, CVector3f(1, 1, 0.2f));
  Add(wheel, 1.0f, CVector3f(0, 0, 0));
  wheel.SetThresholds(0, 0, 1);
  ASSERT_TRUE(engine->CreateJointHinge("motor", CVector3f(0, 0, 0), CVector3f(0, 0, 1), &wheel, nullptr));
  EXPECT_TRUE(engine->GetJoint("motor")->SetMotor(3.0f, 1.5f));
  Steps(600);
  EXPECT_NEAR(std::fabs(Omega(wheel).z), 2.0f, 0.02f);
  EXPECT_NEAR(Distance(wheel.GetPosition(), CVector3f()), 0.0f, 0.01f);
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
}

// A motor set on a joint whose bodies sleep, or changed there, drives them
// at once, as a force on them would: a parked truck drives off. Each case
// lets the bodies fall asleep first (a motor of no drive holds the wheel
// still), and shows they stay asleep without the motor.
TEST_F(JointTest, AMotorSetOrChangedWakesTheJointsSleepingBodies) {
  CPhysicsEngine::SetGravity(CVector3f());
  struct Case {
    const char* name;
    bool onABody;
    bool changed;
  } cases[] = {{"set, to the world", false, false},
               {"changed, to the world", false, true},
               {"set, to a body", true, false},
               {"changed, to a body", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestEntity chassis("chassis", CEntityType::Unit, CVector3f(1, 1, 1));
    CTestEntity wheel("wheel", CEntityType::Unit, CVector3f(1, 1, 0.2f));
    Add(chassis, 5.0f, CVector3f(0, 0, 0));
    Add(wheel, 1.0f, CVector3f(0, 0, 2));
    CPhysicalEntity* parent = c.onABody ? &chassis : nullptr;
    ASSERT_TRUE(engine->CreateJointHinge("axle", CVector3f(0, 0, 2), CVector3f(0, 0, 1), &wheel, parent));
    CPhysicsEngine::CJoint* axle = engine->GetJoint("axle");
    if (c.changed) ASSERT_TRUE(axle->SetMotor(0, 1));
    Steps(5);
    wheel.Deactivate();
    chassis.Deactivate();
    Steps(5);
    ASSERT_FALSE(wheel.IsActive());
    ASSERT_FALSE(chassis.IsActive());
    ASSERT_TRUE(axle->SetMotor(3.0f, 1.5f));
    Steps(20);
    EXPECT_TRUE(wheel.IsActive());
    EXPECT_GT(std::fabs(Omega(wheel).z), 0.3f);
    if (c.onABody) EXPECT_TRUE(chassis.IsActive());
    engine->DestroyJoint("axle");
    engine->DestroyBody(&wheel);
    engine->DestroyBody(&chassis);
  }
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
}

TEST_F(JointTest, HingeLimitsHoldAgainstATorque) {
  CPhysicsEngine::SetGravity(CVector3f());
  CTestEntity door("door", CEntityType::Unit, CVector3f(1, 1, 0.2f));
  Add(door, 1.0f, CVector3f(0, 0, 0));
  door.SetThresholds(0, 0, 1);
  ASSERT_TRUE(
      engine->CreateJointHingeLimited("door", CVector3f(0, 0, 0), CVector3f(0, 0, 1), &door, nullptr, -45, 45));
  EXPECT_NEAR(engine->GetJoint("door")->GetLimitMin(), -45.0f, 1e-4f);
  for (float torque : {2.0f, -2.0f}) {
    door.SetConstantTorque(CVector3f(0, 0, torque));
    // The door comes to rest on the limit, neither beyond it nor rattling
    // inside it.
    float widest = 0;
    for (int i = 0; i < 300; ++i) {
      engine->Step(10);
      widest = std::max(widest, std::fabs(door.GetRotation().z));
    }
    EXPECT_LT(widest, 46.0f) << torque;
    EXPECT_NEAR(std::fabs(door.GetRotation().z), 45.0f, 1.0f) << torque;
  }
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
}

TEST_F(JointTest, SliderKeepsTheBodyOnItsLineWithoutTurningAndBetweenItsLimits) {
  CTestEntity block("block", CEntityType::Unit, CVector3f(0.5f, 0.5f, 0.5f));
  Add(block, 1.0f, CVector3f(0, 0, 0));
  block.SetThresholds(0, 0, 1);
  // A slope along (1, -1, 0): the block slides down it and stops at 2.
  ASSERT_TRUE(engine->CreateJointSliderLimited("slide", CVector3f(0, 0, 0), CVector3f(1, -1, 0), &block, nullptr, -1,
                                               2));
  float worst = 0;
  for (int i = 0; i < 400; ++i) {
    engine->Step(5);
    const CVector3f p = block.GetPosition();
    worst = std::max(worst, std::fabs(p.x + p.y) + std::fabs(p.z));
    EXPECT_LT(Distance(block.GetRotation(), CVector3f()), 0.5f);
  }
  EXPECT_LT(worst, 0.01f);
  const CVector3f p = block.GetPosition();
  EXPECT_NEAR((p.x - p.y) / std::sqrt(2.0f), 2.0f, 0.05f);
  EXPECT_FALSE(engine->GetJoint("slide")->SetMotor(1, 1));
}

TEST_F(JointTest, BallAndSocketKeepsItsPivotAndCone) {
  CTestEntity bob("bob", CEntityType::Unit, CVector3f(0.2f, 0.2f, 0.2f));
  Add(bob, 1.0f, CVector3f(1, 0, 0));
  bob.SetThresholds(0, 0, 1);
  ASSERT_TRUE(engine->CreateJointBallAndSocketLimited("ball", CVector3f(0, 0, 0), &bob, nullptr, 30,
                                                      CVector3f(1, 0, 0)));
  EXPECT_NEAR(engine->GetJoint("ball")->GetLimitMax(), 30.0f, 1e-4f);
  bob.SetImpulseForce(CVector3f(0, 0, 100));
  float worstRadius = 0, worstAngle = 0;
  for (int i = 0; i < 400; ++i) {
    engine->Step(5);
    const CVector3f p = bob.GetPosition();
    const float r = Distance(p, CVector3f());
    worstRadius = std::max(worstRadius, std::fabs(r - 1.0f));
    worstAngle = std::max(worstAngle, std::acos(std::min(1.0f, p.x / r)) * 57.29578f);
  }
  EXPECT_LT(worstRadius, 0.02f);
  EXPECT_LT(worstAngle, 35.0f);
  EXPECT_GT(worstAngle, 25.0f);
}

TEST_F(JointTest, UpVectorKeepsThePinUpright) {
  CTestEntity top("top", CEntityType::Unit, CVector3f(0.2f, 1, 0.2f));
  Add(top, 1.0f, CVector3f(0, 5, 0));
  top.SetThresholds(0, 0, 1);
  ASSERT_TRUE(engine->CreateJointUpVector("up", CVector3f(0, 1, 0), &top));
  top.SetImpulseTorque(CVector3f(50, 0, 30));
  Steps(200);
  const CVector3f r = top.GetRotation();
  EXPECT_LT(std::fabs(r.x), 2.0f);
  EXPECT_LT(std::fabs(r.z), 2.0f);
}

TEST_F(JointTest, PulleyAndGearHoldTheirVelocityRelationWithoutGainingEnergy) {
  for (int kind : {5, 6}) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    CPhysicsEngine::SetGravity(kind == 6 ? CVector3f() : CVector3f(0, -9.8f, 0));
    CTestEntity heavy("heavy"), light("light");
    Add(heavy, 3.0f, CVector3f(0, 0, 0));
    Add(light, 1.0f, CVector3f(3, 0, 0));
    heavy.SetThresholds(0, 0, 1);
    light.SetThresholds(0, 0, 1);
    const float ratio = 2.0f;
    if (kind == 5) {
      ASSERT_TRUE(engine->CreateJointPulley("p", CVector3f(0, 1, 0), CVector3f(0, 1, 0), &heavy, &light, ratio));
    } else {
      ASSERT_TRUE(engine->CreateJointGear("p", CVector3f(0, 0, 1), CVector3f(0, 0, 1), &heavy, &light, ratio));
      heavy.SetConstantTorque(CVector3f(0, 0, 1));
    }
    auto energy = [&]() {
      const CVector3f vh = heavy.GetVelocity(), vl = light.GetVelocity();
      const CVector3f wh = Omega(heavy), wl = Omega(light);
      const float kinetic = 0.5f * 3 * (vh.y * vh.y) + 0.5f * 1 * (vl.y * vl.y) +
                            0.5f * (3.0f / 6) * wh.z * wh.z + 0.5f * (1.0f / 6) * wl.z * wl.z;
      const float potential = kind == 5 ? 9.8f * (3 * heavy.GetPosition().y + 1 * light.GetPosition().y) : 0;
      return kinetic + potential;
    };
    const float before = energy();
    Steps(100);
    if (kind == 5) {
      const float vh = heavy.GetVelocity().y, vl = light.GetVelocity().y;
      EXPECT_NEAR(vh + ratio * vl, 0.0f, 0.02f);
      EXPECT_LT(vh, -0.1f);  // the heavy side goes down, pulling the light one up
      EXPECT_LE(energy(), before + 0.05f);
    } else {
      EXPECT_NEAR(Omega(heavy).z + ratio * Omega(light).z, 0.0f, 0.02f);
      EXPECT_GT(std::fabs(Omega(heavy).z), 0.1f);
    }
  }
  CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
}

TEST_F(JointTest, JointMapReplacesDropsAndRebuildsWithBodies) {
  CTestEntity a("a"), b("b");
  Add(a, 1.0f, CVector3f(0, 0, 0));
  Add(b, 1.0f, CVector3f(2, 0, 0));
  ASSERT_TRUE(engine->CreateJointHinge("j", CVector3f(1, 0, 0), CVector3f(0, 0, 1), &a, &b));
  ASSERT_TRUE(engine->CreateJointBallAndSocket("j", CVector3f(1, 0, 0), &a, &b));
  EXPECT_EQ(engine->GetJoint("j")->GetType(), 3);
  EXPECT_EQ(engine->GetWorld()->joints.size(), 1u);
  // A joint that cannot act is not made, and the joint of its id stays: a
  // child that is its own parent, a child or a parent without a body, a pin
  // of no length.
  CTestEntity bodiless("none");
  struct Refused {
    CPhysicalEntity *child, *parent;
    CVector3f pin;
  };
  for (const Refused& r : {Refused{&a, &a, CVector3f(0, 0, 1)}, Refused{&bodiless, nullptr, CVector3f(0, 0, 1)},
                           Refused{&b, &bodiless, CVector3f(0, 0, 1)}, Refused{&b, nullptr, CVector3f(0, 0, 0)}})
    EXPECT_FALSE(engine->CreateJointHinge("j", CVector3f(), r.pin, r.child, r.parent));
  EXPECT_FALSE(engine->CreateJointUpVector("none", CVector3f(0, 1, 0), &bodiless));
  EXPECT_EQ(engine->GetJoint("j")->GetType(), 3);
  EXPECT_FALSE(engine->JointExists("none"));
  EXPECT_EQ(engine->GetWorld()->joints.size(), 1u);
  // Rebuilding a body keeps its joints, now on the new body.
  a.RecreateBody();
  ASSERT_TRUE(engine->JointExists("j"));
  NewtonJoint* rebuilt = engine->GetJoint("j")->GetLibraryJoint();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->child, a.GetBody());
  EXPECT_EQ(rebuilt->parent, b.GetBody());
  EXPECT_EQ(engine->GetWorld()->joints.size(), 1u);
  // A body rebuilt as none (a mass below the minimum) takes its joints along.
  b.SetMass(-1.0f);
  b.RecreateBody();
  EXPECT_FALSE(engine->JointExists("j"));
  EXPECT_TRUE(engine->GetWorld()->joints.empty());
  try {
    engine->GetJoint("j");
    ADD_FAILURE() << "no error";
  } catch (const CQ47Error& error) {
    EXPECT_STREQ(error.what(), "[CPhysicsEngine::GetJoint] Joint id not found:j");
  }
  EXPECT_TRUE(engine->DestroyAllJoints());
  EXPECT_TRUE(engine->GetJointIds().empty());
}

TEST_F(JointTest, AHingeHoldsItsBodyAcrossARebuildOfIt) {
  CTestEntity bob("bob", CEntityType::Unit, CVector3f(0.2f, 0.2f, 0.2f));
  Add(bob, 1.0f, CVector3f(0.5f, -1, 0));
  ASSERT_TRUE(engine->CreateJointHinge("hinge", CVector3f(0, 0, 0), CVector3f(0, 0, 1), &bob, nullptr));
  const float length = Distance(bob.GetPosition(), CVector3f());
  Steps(20);
  bob.RecreateBody();
  Steps(100);
  EXPECT_NEAR(Distance(bob.GetPosition(), CVector3f()), length, 0.01f);
  EXPECT_LT(std::fabs(bob.GetPosition().z), 0.001f);
}

TEST_F(JointTest, LimitsOutsideTheirRangeAreRefused) {
  CTestEntity a("a");
  Add(a, 1.0f, CVector3f());
  struct Case {
    int kind;
    float minimum, maximum;
    const char* message;
  };
  for (const Case& c : {Case{0, 0, 90, "[CustomHinge::SetLimits] Invalid limits"},
                        Case{0, -10, 0, "[CustomHinge::SetLimits] Invalid limits"},
                        Case{1, 1, 2, "[CustomCorkScrew::SetLimits] Invalid limits"},
                        Case{2, 1, 2, "[CustomSlider::SetLimits] Invalid limits"}}) {
    try {
      if (c.kind == 0) engine->CreateJointHingeLimited("l", CVector3f(), CVector3f(0, 0, 1), &a, nullptr, c.minimum, c.maximum);
      if (c.kind == 1)
        engine->CreateJointCorkscrewLimited("l", CVector3f(), CVector3f(0, 0, 1), &a, nullptr, c.minimum, c.maximum);
      if (c.kind == 2)
        engine->CreateJointSliderLimited("l", CVector3f(), CVector3f(0, 0, 1), &a, nullptr, c.minimum, c.maximum);
      ADD_FAILURE() << "no error";
    } catch (const CQ47Error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_FALSE(engine->JointExists("l"));
    EXPECT_TRUE(engine->GetWorld()->joints.empty());
  }
}

TEST_F(JointTest, JointRecordMatchesTheFixtureAndReadsBackAsAPlaceholder) {
  CTestEntity door("door-1"), frame("frame-1");
  Add(door, 1.0f, CVector3f(1, 0, 0));
  Add(frame, 1000.0f, CVector3f(0, 0, 0));
  ASSERT_TRUE(engine->CreateJointHingeLimited("hinge-1", CVector3f(0, 1, 0), CVector3f(0, 1, 0), &door, &frame, -45, 45));
  engine->GetJoint("hinge-1")->SetMotor(0.5f, 0.25f);
  const std::string path = TestSupport::ScratchPath("joint.txt");
  {
    CTextArchive archive(path, true, "Q47PHYSICSENGINE", 1010, nullptr);
    ASSERT_TRUE(engine->Write(archive));
  }
  // Where it was made, and motorised, the joint's record is the plain one.
  const std::string fixture = TestSupport::DataPath("physics/fixtures/joint.txt");
  EXPECT_EQ(TestSupport::ReadFile(path), TestSupport::ReadFile(fixture));

  // Read over the live joint: it is replaced by a placeholder, its library
  // joint gone with it. The placeholder writes the record it read: the
  // child's frame where the record keeps one its joint uses, none where the
  // file has none, or has one the joint would not read (a motorised hinge's:
  // its limits no longer act).
  struct Case {
    const char* read;
    const char* written;
  };
  for (const Case& c : {Case{"joint_with_frame.txt", "joint_with_frame.txt"}, Case{"joint.txt", "joint.txt"},
                        Case{"joint_motorised_with_frame.txt", "joint.txt"}}) {
    SCOPED_TRACE(c.read);
    {
      CAutoArchive archive(TestSupport::DataPath(std::string("physics/fixtures/") + c.read), false,
                           "Q47PHYSICSENGINE", 1, nullptr);
      ASSERT_TRUE(engine->Read(archive));
    }
    {
      CTextArchive archive(path, true, "Q47PHYSICSENGINE", 1010, nullptr);
      ASSERT_TRUE(engine->Write(archive));
    }
    EXPECT_EQ(TestSupport::ReadFile(path),
              TestSupport::ReadFile(TestSupport::DataPath(std::string("physics/fixtures/") + c.written)));
  }
  CPhysicsEngine::CJoint* placeholder = engine->GetJoint("hinge-1");
  EXPECT_EQ(placeholder->GetLibraryJoint(), nullptr);
  EXPECT_TRUE(engine->GetWorld()->joints.empty());
  EXPECT_EQ(placeholder->GetType(), 0);
  EXPECT_NEAR(placeholder->GetLimitMin(), -0.785398f, 1e-5f);  // radians as stored
  EXPECT_TRUE(placeholder->IsMotorised());
  EXPECT_EQ(placeholder->GetChildId(), "door-1");
  // No world map holds the entities: re-creating drops the entry. Joints
  // look their entities up in the world, whose lock comes first.
  {
    CScopedLock world(GetWorldLock());
    EXPECT_TRUE(engine->RecreateAllJoints());
  }
  EXPECT_FALSE(engine->JointExists("hinge-1"));
}

// A binary record is the text record's values, each with its type: a hinge
// where it was made has the sixteen keys and nothing more; turned on its
// limits, its record ends with the child's frame and its angle.
TEST_F(JointTest, BinaryRecordHoldsTheTypedValuesOfTheTextRecord) {
  CTestEntity door("door-1");
  Add(door, 1.0f, CVector3f(1, 0, 0));
  door.SetThresholds(0, 0, 1);
  ASSERT_TRUE(engine->CreateJointHingeLimited("hinge-1", CVector3f(), CVector3f(0, 1, 0), &door, nullptr, -30, 45));
  CPhysicsEngine::CJoint* joint = engine->GetJoint("hinge-1");
  const std::string path = TestSupport::ScratchPath("joint.bin");
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "where it was made");
    if (turned) {
      door.SetConstantTorque(CVector3f(0, -20, 0));
      Steps(50);
    }
    {
      CBinaryArchive archive(path, true, "", 0, nullptr);
      ASSERT_TRUE(joint->Write(archive));
    }
    CBinaryArchive archive(path, false, "", 0, nullptr);
    std::string text;
    long type = -1;
    bool flag = true;
    float value = 0;
    archive.Expect("Joint{");
    archive.Expect("-Id");
    ASSERT_TRUE(archive.Read(text));
    EXPECT_EQ(text, "hinge-1");
    archive.Expect("-Type");
    ASSERT_TRUE(archive.Read(type));
    EXPECT_EQ(type, 0);
    for (const char* key : {"-Pivot", "-PinChild", "-PinParent"}) {
      archive.Expect(key);
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(archive.Read(value));
    }
    EXPECT_EQ(value, 0.0f);
    for (const char* key : {"-ChildId", "-ParentId"}) {
      archive.Expect(key);
      ASSERT_TRUE(archive.Read(text));
    }
    EXPECT_EQ(text, "");
    archive.Expect("-LimitsEnabled");
    ASSERT_TRUE(archive.Read(flag));
    EXPECT_TRUE(flag);
    archive.Expect("-MinLimit");
    ASSERT_TRUE(archive.Read(value));
    EXPECT_NEAR(value, -0.5235988f, 1e-6f);
    archive.Expect("-MaxLimit");
    ASSERT_TRUE(archive.Read(value));
    archive.Expect("-Dir");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(archive.Read(value));
    archive.Expect("-GearRatio");
    ASSERT_TRUE(archive.Read(value));
    archive.Expect("-MotorEnabled");
    ASSERT_TRUE(archive.Read(flag));
    EXPECT_FALSE(flag);
    archive.Expect("-AngularAcceleration");
    ASSERT_TRUE(archive.Read(value));
    archive.Expect("-AngularDamping");
    ASSERT_TRUE(archive.Read(value));
    if (turned) {
      archive.Expect("-ChildFrame");
      for (int i = 0; i < 16; ++i) ASSERT_TRUE(archive.Read(value));
      EXPECT_EQ(value, 1.0f);
      archive.Expect("-Angle");
      ASSERT_TRUE(archive.Read(value));
      EXPECT_NEAR(value, 0.785398f, 0.01f);
    }
    archive.Expect("}");
    // Nothing follows: the next value is the end of the file.
    try {
      archive.Read(text);
      ADD_FAILURE() << "a value after the record";
    } catch (const CQ47Error& error) {
      EXPECT_NE(std::string(error.what()).find("Received:-1"), std::string::npos) << error.what();
    }
  }
}

TEST_F(JointTest, SceneWithJointsRepeatsBitForBit) {
  auto run = [&]() {
    engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, 100, 0, false);
    engine->SetBounds(CVector3f(-100, -100, -100), CVector3f(100, 100, 100));
    CTestEntity a("a"), b("b"), c("c");
    Add(a, 1.0f, CVector3f(1, 0, 0));
    Add(b, 2.0f, CVector3f(2, -0.5f, 0));
    Add(c, 1.0f, CVector3f(3, 0, 0.5f));
    engine->CreateJointHinge("h", CVector3f(0, 0, 0), CVector3f(0, 0, 1), &a, nullptr);
    engine->CreateJointBallAndSocket("s", CVector3f(1.5f, 0, 0), &b, &a);
    engine->CreateJointSlider("l", CVector3f(2.5f, 0, 0), CVector3f(1, 0, 1), &c, &b);
    Steps(150);
    std::vector<float> poses;
    for (CTestEntity* e : {&a, &b, &c}) {
      const CVector3f p = e->GetPosition(), r = e->GetRotation();
      poses.insert(poses.end(), {p.x, p.y, p.z, r.x, r.y, r.z});
    }
    engine->DestroyAllJoints();
    return poses;
  };
  const std::vector<float> first = run();
  const std::vector<float> second = run();
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// Re-creation finds the joint's entities by id in the world's maps: a door and
// its frame made there, as q47world:createUnit makes them.
TEST_F(JointTest, LimitedHingeSavedLoadedAndRecreatedKeepsItsLimits) {
  CWorldMap<CUnit>& units = GetWorldManagerInstance()->GetUnits();
  CEntity *door = nullptr, *frame = nullptr;
  units.Create(door);
  units.Create(frame);
  const std::string doorId = door->GetId(), frameId = frame->GetId();
  door->SetPosition(CVector3f(1, 0, 0));
  door->GetPhysicalEntity()->SetMass(1.0f);
  frame->GetPhysicalEntity()->SetMass(1000.0f);
  for (CEntity* unit : {door, frame}) engine->CreateBody(unit->GetPhysicalEntity());
  ASSERT_TRUE(engine->CreateJointHingeLimited("hinge-1", CVector3f(0, 1, 0), CVector3f(0, 1, 0),
                                              door->GetPhysicalEntity(), frame->GetPhysicalEntity(), -45, 45));
  engine->GetJoint("hinge-1")->SetMotor(0.5f, 0.25f);
  const std::string path = TestSupport::ScratchPath("recreate.txt");
  {
    CTextArchive archive(path, true, "Q47PHYSICSENGINE", 1010, nullptr);
    ASSERT_TRUE(engine->Write(archive));
  }
  engine->DestroyAllJoints();
  {
    CAutoArchive archive(path, false, "Q47PHYSICSENGINE", 1, nullptr);
    ASSERT_TRUE(engine->Read(archive));
  }
  ASSERT_TRUE(engine->RecreateAllJoints());
  CPhysicsEngine::CJoint* joint = engine->GetJoint("hinge-1");
  EXPECT_NE(joint->GetLibraryJoint(), nullptr);
  EXPECT_NEAR(joint->GetLimitMin(), -45.0f, 1e-3f);
  EXPECT_NEAR(joint->GetLimitMax(), 45.0f, 1e-3f);
  EXPECT_TRUE(joint->IsMotorised());
  EXPECT_FLOAT_EQ(joint->GetMotorDamping(), 0.25f);
  EXPECT_EQ(joint->GetChildId(), doorId);
  EXPECT_EQ(joint->GetParentId(), frameId);
  for (CEntity* unit : {door, frame}) engine->DestroyBody(unit->GetPhysicalEntity());
  units.Remove(doorId);
  units.Remove(frameId);
  // A joint whose entities no map holds any more is dropped on re-creation.
  {
    CAutoArchive archive(path, false, "Q47PHYSICSENGINE", 1, nullptr);
    ASSERT_TRUE(engine->Read(archive));
  }
  ASSERT_TRUE(engine->RecreateAllJoints());
  EXPECT_FALSE(engine->JointExists("hinge-1"));
}

TEST_F(JointTest, CorkscrewKeepsTheBodyOnItsLineWhileItSpinsAndStopsAtItsLimit) {
  CTestEntity screw("screw", CEntityType::Unit, CVector3f(0.5f, 0.5f, 0.5f));
  Add(screw, 1.0f, CVector3f(0, 0, 0));
  screw.SetThresholds(0, 0, 1);
  ASSERT_TRUE(engine->CreateJointCorkscrewLimited("screw", CVector3f(0, 0, 0), CVector3f(0, 1, 0), &screw, nullptr,
                                                  -1, 2));
  screw.SetImpulseTorque(CVector3f(0, 300, 0));
  float worst = 0;
  for (int i = 0; i < 300; ++i) {
    engine->Step(5);
    const CVector3f p = screw.GetPosition();
    worst = std::max(worst, std::fabs(p.x) + std::fabs(p.z));
  }
  EXPECT_LT(worst, 0.01f);
  EXPECT_NEAR(screw.GetPosition().y, -1.0f, 0.05f);
  EXPECT_GT(std::fabs(Omega(screw).y), 1.0f);  // free to turn about its pin
}
