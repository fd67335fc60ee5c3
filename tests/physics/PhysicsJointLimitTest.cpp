// Limited joints as stops: a body driven into a limit comes to rest on it, one
// that reaches it at speed stops on it, and a ball that meets a flipper held
// by its limit leaves no faster than the two allow; each at 30 to 1,000
// steps a second, without gravity. The fixture is a flipper: a box
// 2 x 0.55 x 0.35 of mass 3 whose end is at the joint's pivot, the origin
// (the sliders hold it by its centre).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/CustomJoints.h"
#include "PhysicsTestSupport.h"

namespace {

const float kDegree = 0.017453292f;

enum class ELimited { kHinge, kCorkscrew, kSlider, kBallAndSocket };

const char* NameOf(ELimited kind) {
  switch (kind) {
    case ELimited::kHinge:
      return "hinge";
    case ELimited::kCorkscrew:
      return "corkscrew";
    case ELimited::kSlider:
      return "slider";
    case ELimited::kBallAndSocket:
      break;
  }
  return "ball and socket";
}

class JointLimitTest : public PhysicsEngineTest {
 protected:
  // A world at `rate` steps a second, without gravity, and the flipper made
  // the child of `kind`: a hinge about y limited to -1 and 60 degrees, a
  // corkscrew along y or a slider along x limited to -1 and 2, a ball and
  // socket in a cone of 30 degrees about x.
  void Build(ELimited kind, int rate) {
    m_ball.reset();
    m_flipper.reset();
    engine->Destroy();
    CPhysicsEngine::SetGravity(CVector3f());
    ASSERT_TRUE(engine->Init(0, 0, 0.6f, 0.5f, 0.0f, 0.0f, 1000.0f, false, rate, 0, false));
    engine->SetBounds(CVector3f(-1000, -1000, -1000), CVector3f(1000, 1000, 1000));
    m_kind = kind;
    m_step = 1000 / rate;
    const bool sliding = kind == ELimited::kCorkscrew || kind == ELimited::kSlider;
    m_flipper.reset(new CTestEntity("flipper", CEntityType::Unit, CVector3f(2, 0.55f, 0.35f),
                                    sliding ? CVector3f() : CVector3f(1, 0, 0)));
    Add(*m_flipper, 3.0f, CVector3f());
    m_flipper->SetThresholds(0, 0, 1);
    const CVector3f origin, x(1, 0, 0), y(0, 1, 0);
    CTestEntity* child = m_flipper.get();
    switch (kind) {
      case ELimited::kHinge:
        ASSERT_TRUE(engine->CreateJointHingeLimited("j", origin, y, child, nullptr, -1, 60));
        break;
      case ELimited::kCorkscrew:
        ASSERT_TRUE(engine->CreateJointCorkscrewLimited("j", origin, y, child, nullptr, -1, 2));
        break;
      case ELimited::kSlider:
        ASSERT_TRUE(engine->CreateJointSliderLimited("j", origin, x, child, nullptr, -1, 2));
        break;
      case ELimited::kBallAndSocket:
        ASSERT_TRUE(engine->CreateJointBallAndSocketLimited("j", origin, child, nullptr, 30, x));
        break;
    }
  }

  void TearDown() override {
    m_ball.reset();
    m_flipper.reset();
    CPhysicsEngine::SetGravity(CVector3f(0, -9.8f, 0));
    PhysicsEngineTest::TearDown();
  }

  // Where the joint stands: the hinge's angle and the swing off the cone's
  // axis in degrees, growing as the flipper's far end turns towards +z; the
  // slide in units.
  float Value() const {
    float m[16];
    NewtonBodyGetMatrix(m_flipper->GetBody(), m);
    switch (m_kind) {
      case ELimited::kHinge:
        return std::atan2(m[2], m[0]) / kDegree;
      case ELimited::kCorkscrew:
        return m[13];
      case ELimited::kSlider:
        return m[12];
      case ELimited::kBallAndSocket:
        break;
    }
    return std::acos(std::max(-1.0f, std::min(1.0f, m[0]))) / kDegree;
  }

  // How near a held limit must stay: 2 degrees, or as far as 2 degrees
  // move the flipper's far end.
  float Tolerance() const { return m_kind == ELimited::kCorkscrew || m_kind == ELimited::kSlider ? 0.07f : 2.0f; }

  // A constant drive of `strength` towards the largest value: a torque about
  // the pin, a force along it, a push on the swinging flipper's centre.
  void Drive(float strength) {
    switch (m_kind) {
      case ELimited::kHinge:
        m_flipper->SetConstantTorque(CVector3f(0, -strength, 0));
        return;
      case ELimited::kCorkscrew:
        m_flipper->SetConstantForce(CVector3f(0, strength, 0));
        return;
      case ELimited::kSlider:
        m_flipper->SetConstantForce(CVector3f(strength, 0, 0));
        return;
      case ELimited::kBallAndSocket:
        m_flipper->SetConstantForce(CVector3f(0, 0, strength));
        return;
    }
  }

  // Sets the flipper moving at `speed` (radians or units a second) towards
  // its smallest value (a swing: towards the cone's edge).
  void Launch(float speed) {
    float velocity[3] = {0, 0, 0}, omega[3] = {0, 0, 0};
    switch (m_kind) {
      case ELimited::kHinge:
        omega[1] = speed;
        velocity[2] = -speed;  // its centre, 1 from the pivot
        break;
      case ELimited::kCorkscrew:
        velocity[1] = -speed;
        break;
      case ELimited::kSlider:
        velocity[0] = -speed;
        break;
      case ELimited::kBallAndSocket:
        omega[1] = -speed;
        velocity[2] = speed;
        break;
    }
    NewtonBodySetVelocity(m_flipper->GetBody(), velocity);
    NewtonBodySetOmega(m_flipper->GetBody(), omega);
  }

  // A ball of diameter 0.54 and mass 1 at `position`, moving at `velocity`.
  void Ball(const CVector3f& position, const CVector3f& velocity) {
    m_ball.reset(new CTestEntity("ball", CEntityType::Unit, CVector3f(0.54f, 0.54f, 0.54f)));
    Add(*m_ball, 1.0f, position, 1);
    m_ball->SetThresholds(0, 0, 1);
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    NewtonBodySetVelocity(m_ball->GetBody(), v);
  }

  CVector3f BallVelocity() const {
    float v[3];
    NewtonBodyGetVelocity(m_ball->GetBody(), v);
    return CVector3f(v[0], v[1], v[2]);
  }

  float FlipperTurning() const {
    float w[3];
    NewtonBodyGetOmega(m_flipper->GetBody(), w);
    return std::fabs(w[1]);
  }

  ELimited m_kind = ELimited::kHinge;
  unsigned m_step = 10;
  std::unique_ptr<CTestEntity> m_flipper, m_ball;
};

const ELimited kLimitedKinds[] = {ELimited::kHinge, ELimited::kCorkscrew, ELimited::kSlider,
                                  ELimited::kBallAndSocket};
const int kRates[] = {30, 60, 100, 200, 333, 1000};

}  // namespace

TEST_F(JointLimitTest, ADrivenJointComesToRestOnItsLimitAndStaysThere) {
  for (ELimited kind : kLimitedKinds) {
    const bool sliding = kind == ELimited::kCorkscrew || kind == ELimited::kSlider;
    const float limit = sliding ? 2.0f : kind == ELimited::kHinge ? 60.0f : 30.0f;
    // Torques about the pivot, and forces that take the slider as fast; the
    // strongest carry the joint across its whole range within one step.
    for (float strength :
         sliding ? std::vector<float>{100, 300, 2000, 100000} : std::vector<float>{1000, 3000, 20000, 1000000}) {
      for (int rate : kRates) {
        SCOPED_TRACE(testing::Message() << NameOf(kind) << " driven by " << strength << " at " << rate);
        Build(kind, rate);
        Drive(strength);
        const float tolerance = Tolerance();
        float low = limit, high = limit;
        bool reached = false;
        for (int i = 0; i < rate / 2; ++i) {
          engine->Step(m_step);
          const float value = Value();
          reached = reached || value >= limit - tolerance;
          if (!reached) continue;
          low = std::min(low, value);
          high = std::max(high, value);
        }
        ASSERT_TRUE(reached);
        // Not thrown back, nor pressed through.
        EXPECT_GE(low, limit - tolerance);
        EXPECT_LE(high, limit + tolerance);
        EXPECT_NEAR(Value(), limit, tolerance);
      }
    }
  }
}

TEST_F(JointLimitTest, AJointReachingItsLimitAtSpeedStopsOnItWithinOneStep) {
  for (ELimited kind : kLimitedKinds) {
    const bool sliding = kind == ELimited::kCorkscrew || kind == ELimited::kSlider;
    // Towards the smallest value, the ball and socket towards its cone's edge.
    const float limit = kind == ELimited::kBallAndSocket ? 30.0f : -1.0f;
    const float towards = kind == ELimited::kBallAndSocket ? 1.0f : -1.0f;
    for (float speed : {5.0f, 40.0f}) {
      for (int rate : kRates) {
        SCOPED_TRACE(testing::Message() << NameOf(kind) << " at " << speed << " at " << rate);
        Build(kind, rate);
        Launch(speed);
        // One step's motion at that speed, in the joint's measure.
        const float step = speed / rate / (sliding ? 1.0f : kDegree);
        const float tolerance = Tolerance();
        float past = -1e9f, back = -1e9f;
        bool reached = false;
        for (int i = 0; i < rate / 2; ++i) {
          engine->Step(m_step);
          const float beyond = towards * (Value() - limit);
          reached = reached || beyond >= -tolerance / 20;
          if (!reached) continue;
          past = std::max(past, beyond);
          back = std::max(back, -beyond);
        }
        ASSERT_TRUE(reached);
        EXPECT_LE(past, step + tolerance / 10);
        EXPECT_LE(back, tolerance / 4);  // no bounce
        EXPECT_NEAR(towards * (Value() - limit), 0.0f, tolerance);
      }
    }
  }
}

// With no bounce between the two, a ball thrown at a flipper that its limit
// holds keeps next to none of its speed (at most a tenth, for the joint's
// give); a ball in the way of a flipper that swings up to its limit leaves no
// faster than the flipper's end can move, as fast as the torque can turn it
// through its 60 degrees, and the flipper turns no faster either.
TEST_F(JointLimitTest, ABallMeetingALimitedFlipperLeavesNoFasterThanTheTwoAllow) {
  const float inertia = 3.0f * (4.0f + 0.35f * 0.35f) / 12.0f + 3.0f;  // about the pivot
  const float end = std::sqrt(2.0f * 2.0f + 0.175f * 0.175f);
  for (int rate : kRates) {
    for (float torque : {1000.0f, 20000.0f}) {
      for (float speed : {20.0f, 100.0f}) {
        SCOPED_TRACE(testing::Message() << "held by " << torque << " at " << rate << ", ball at " << speed);
        Build(ELimited::kHinge, rate);
        Drive(-torque);
        for (int i = 0; i < rate / 5; ++i) engine->Step(m_step);
        Ball(CVector3f(1.6f, 0, 2), CVector3f(0, 0, -speed));
        float away = 0;
        for (int i = 0; i < rate / 2; ++i) {
          engine->Step(m_step);
          away = std::max(away, BallVelocity().z);
        }
        EXPECT_LE(away, speed / 10);
      }
      SCOPED_TRACE(testing::Message() << "swung by " << torque << " at " << rate);
      Build(ELimited::kHinge, rate);
      // Touching the flipper's face where the flipper stands at 59 degrees.
      const float at = 59 * kDegree, along = 1.6f, off = 0.175f + 0.27f + 0.005f;
      Ball(CVector3f(along * std::cos(at) - off * std::sin(at), 0, along * std::sin(at) + off * std::cos(at)),
           CVector3f());
      Drive(torque);
      const float fastest = std::sqrt(2 * torque * 60 * kDegree / inertia) * end;
      float ball = 0, flipper = 0;
      for (int i = 0; i < rate / 2; ++i) {
        engine->Step(m_step);
        const CVector3f v = BallVelocity();
        ball = std::max(ball, std::sqrt(Dot(v, v)));
        flipper = std::max(flipper, FlipperTurning() * end);
      }
      EXPECT_GT(ball, 0.0f);
      EXPECT_LE(ball, fastest);
      EXPECT_LE(flipper, fastest);
    }
  }
}

// A body rebuilt (at a new scale, say) keeps its joint with every row of it:
// both limits hold afterwards, as before, even against a drive that carries
// the joint across its whole range within one step.
TEST_F(JointLimitTest, BothLimitsHoldAcrossARebuildOfTheBody) {
  for (ELimited kind : kLimitedKinds) {
    const bool sliding = kind == ELimited::kCorkscrew || kind == ELimited::kSlider;
    const float strength = sliding ? 100000.0f : 1000000.0f;
    // The ball and socket's cone is the same on every side.
    const float highest = sliding ? 2.0f : kind == ELimited::kHinge ? 60.0f : 30.0f;
    const float lowest = kind == ELimited::kBallAndSocket ? 30.0f : -1.0f;
    for (int rate : {30, 100}) {
      SCOPED_TRACE(testing::Message() << NameOf(kind) << " at " << rate);
      Build(kind, rate);
      m_flipper->RecreateBody();
      ASSERT_NE(engine->GetJoint("j")->GetLibraryJoint(), nullptr);
      for (float direction : {1.0f, -1.0f}) {
        Drive(direction * strength);
        for (int i = 0; i < rate / 2; ++i) {
          engine->Step(m_step);
          ASSERT_LE(Value(), highest + Tolerance()) << "driven " << direction << ", step " << i;
          if (kind != ELimited::kBallAndSocket) ASSERT_GE(Value(), lowest - Tolerance()) << "driven " << direction;
        }
        EXPECT_NEAR(Value(), direction > 0 ? highest : lowest, Tolerance()) << "driven " << direction;
      }
    }
  }
}
