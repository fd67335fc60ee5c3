/*
 * Drives CBoxEmitter and the code around it without drawing anything: emission counts, the start
 * values of particles, saved attributes, the text record of emitter parameters, and the node those
 * parameters configure. MakeEmitter and Emit serve tests that pass made-up clock times, so the
 * counts depend on the given intervals and not on real time. Tests that need the engine's file
 * system or scene derive from EngineTest and call InitNull first. Parameter records pass through a
 * CTextArchive on a scratch file. Random draws are checked by their bounds, or pinned by making
 * minimum and maximum equal.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>

#include "GraphicsTestSupport.h"
#include "graphics/particles/BoxEmitter.h"
#include "graphics/particles/ParticleEmitterParams.h"
#include "graphics/particles/ParticleSystemNode.h"
#include "core/archive/TextArchive.h"

using namespace irr;

namespace {

const video::SColor kBlack(0, 0, 0, 0);

// An emitter over the box (-1,-1,-1)..(1,1,1) pointing along +x.
CBoxEmitter* MakeEmitter(float minRate, float maxRate, s32 minLife = 5000, s32 maxLife = 5000, s32 maxAngle = 0) {
  return new CBoxEmitter(core::aabbox3df(-1, -1, -1, 1, 1, 1), core::vector3df(1, 0, 0), minRate, maxRate, kBlack,
                         kBlack, minLife, maxLife, maxAngle);
}

// The particle counts of successive calls at the given intervals.
std::vector<s32> Emit(CBoxEmitter& emitter, const std::vector<u32>& intervals) {
  // The clock is the running sum of the intervals, so three intervals of 20 reach emitt as the
  // times 20, 40 and 60. The emitter carries its accumulated time from call to call, so one
  // emitter has to serve the whole list.
  std::vector<s32> counts;
  u32 now = 0;
  for (u32 interval : intervals) {
    now += interval;
    scene::SParticle* out = nullptr;
    counts.push_back(emitter.emitt(now, interval, out));
  }
  return counts;
}

}  // namespace

TEST(BoxEmitter, EmitsWhenTheAccumulatedTimeExceedsOnePeriod) {
  // At 20 particles a second the period is 50 ms: the third step of 20 reaches 60 and emits one.
  // At 0.5 a second it is 2000 ms, so 1500 is too little and 3000 gives one. Rates that are zero,
  // negative or not a number emit nothing.
  struct Case {
    float minRate, maxRate;
    std::vector<u32> intervals;
    std::vector<s32> counts;
  } cases[] = {
      // 50 ms a particle: 20 and 40 ms are not more than one period; the
      // remainder is dropped after an emission.
      {20, 20, {20, 20, 20, 20, 20, 20}, {0, 0, 1, 0, 0, 1}},
      {100, 100, {2000}, {200}},
      {0, 0, {1000, 100000}, {0, 0}},
      {-5, -5, {1000, 100000}, {0, 0}},
      {std::nanf(""), std::nanf(""), {100000}, {0}},
      // Hostile rates: one emission stays bounded.
      {1e30f, 1e30f, {1000}, {CBoxEmitter::kMaxEmission}},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), {5}, {CBoxEmitter::kMaxEmission}},
      // Slow emitters keep accumulating: one every two seconds.
      {0.5f, 0.5f, {1500, 1500}, {0, 1}},
  };
  for (const Case& c : cases) {
    CBoxEmitter* emitter = MakeEmitter(c.minRate, c.maxRate);
    EXPECT_EQ(c.counts, Emit(*emitter, c.intervals)) << c.minRate;
    emitter->drop();
  }
}

TEST(BoxEmitter, ParticlesStartInTheBoxWithTheirLifetimeColourAndSize) {
  const core::aabbox3df box(-1, 2, 5, 3, 4, 6);
  CBoxEmitter* emitter = new CBoxEmitter(box, core::vector3df(0, 2, 0), 50, 50, video::SColor(255, 0, 0, 0),
                                         video::SColor(255, 200, 100, 50), 1000, 1500, 0);
  // Equal minimum and maximum leave the drawn size one possible value, so it can be compared
  // exactly. Alpha is pinned at 255 in the same way, while red may fall from 0 to 200.
  emitter->setMinStartSize(core::dimension2df(3, 3));
  emitter->setMaxStartSize(core::dimension2df(3, 3));
  scene::SParticle* out = nullptr;
  // 50 particles a second over 2000 ms make 100. They start at the call's time, 7000, and live at
  // least 1000 but less than 1500 ms, so they end from 8000 up to, but not including, 8500.
  ASSERT_EQ(100, emitter->emitt(7000, 2000, out));
  for (s32 i = 0; i < 100; ++i) {
    const scene::SParticle& p = out[i];
    EXPECT_TRUE(box.isPointInside(p.pos)) << i;
    EXPECT_EQ(core::vector3df(0, 2, 0), p.vector);
    EXPECT_EQ(p.vector, p.startVector);
    EXPECT_EQ(7000u, p.startTime);
    EXPECT_GE(p.endTime, 8000u);
    EXPECT_LT(p.endTime, 8500u);
    EXPECT_EQ(255u, p.color.getAlpha());
    EXPECT_LE(p.color.getRed(), 200u);
    EXPECT_EQ(p.color, p.startColor);
    EXPECT_EQ(core::dimension2df(3, 3), p.size);
    EXPECT_EQ(p.size, p.startSize);
  }
  emitter->drop();
}

TEST(BoxEmitter, AnglesTurnTheDirectionWithinTheirRangeWhateverTheMaxAngle) {
  // The turns keep the vector's length; a max angle of 0 keeps the direction.
  for (s32 maxAngle : {0, 10, -10, 360, INT_MAX, INT_MIN}) {
    // INT_MIN has no positive counterpart in an int, and INT_MAX cannot be increased by one; with
    // these two, plain arithmetic on the angle would overflow.
    CBoxEmitter* emitter = MakeEmitter(100, 100, 1000, 1000, maxAngle);
    scene::SParticle* out = nullptr;
    ASSERT_EQ(100, emitter->emitt(0, 1000, out)) << maxAngle;
    for (s32 i = 0; i < 100; ++i) {
      EXPECT_NEAR(1.0, out[i].vector.getLength(), 1e-4) << maxAngle;
      if (maxAngle == 0) EXPECT_EQ(core::vector3df(1, 0, 0), out[i].vector);
      // Three turns of at most 10 degrees each move +x by less than 30 degrees.
      if (maxAngle == 10) EXPECT_GT(out[i].vector.X, std::cos(30 * 3.14159 / 180));
    }
    emitter->drop();
  }
}

TEST(BoxEmitter, LifetimesBelowTheMinimumOrHostileStayDefined) {
  // max < min: the spread is negative and the draw still lands after min.
  CBoxEmitter* emitter = MakeEmitter(100, 100, 800, 100);
  scene::SParticle* out = nullptr;
  // A particle takes 10 ms here, so 101 ms are 10.1 periods and give 10.
  ASSERT_EQ(10, emitter->emitt(0, 100 + 1, out));
  for (s32 i = 0; i < 10; ++i) EXPECT_GE(out[i].endTime, 800u);
  emitter->drop();
  // The spread from INT_MIN to INT_MAX is 4294967295, too large for an s32. No end time is checked
  // here, just that the ten particles still come.
  emitter = MakeEmitter(100, 100, INT_MIN, INT_MAX);
  EXPECT_EQ(10, emitter->emitt(0, 101, out));
  emitter->drop();
}

TEST(BoxEmitter, MaxAngleComesFromTheVarianceSaturated) {
  // The fraction is cut towards zero, beyond a full turn the result stops at 360 or -360, and NaN
  // gives 0. Converting a float that does not fit into an int is undefined in C++, so the limits
  // must be applied before the conversion.
  const struct {
    float variance;
    s32 degrees;
  } cases[] = {{12.9f, 12}, {-12.9f, -12}, {0.0f, 0}, {1e20f, 360}, {-1e20f, -360}, {std::nanf(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(c.degrees, ToMaxAngleDegrees(c.variance)) << c.variance;
}

class BoxEmitterAttributes : public GraphicsTest::EngineTest {};

TEST_F(BoxEmitterAttributes, ReadValuesAreBroughtIntoRange) {
  ASSERT_TRUE(InitNull());
  // The first row's box has the half sizes 2, 0 and -3: the positive one is kept, the others come
  // back as 1. A zero direction becomes a tiny upward one, and rates end up between 1 and 200. In
  // the second row the maximum lifetime 100 lies below the minimum 800 and is raised to it.
  const struct {
    core::vector3df box, direction;
    float minRate, maxRate;
    s32 minLife, maxLife;
    core::aabbox3df wantBox;
    core::vector3df wantDirection;
    u32 wantMinRate, wantMaxRate;
    u32 wantMinLife, wantMaxLife;
  } cases[] = {
      {{2, 0, -3}, {0, 0, 0}, 0.5f, 500, -5, 100, {-2, -1, -1, 2, 1, 1}, {0, 0.01f, 0}, 1, 200, 0, 100},
      {{1, 1, 1}, {0, 1, 0}, 300, 250, 800, 100, {-1, -1, -1, 1, 1, 1}, {0, 1, 0}, 200, 200, 800, 800},
  };
  for (const auto& c : cases) {
    io::IAttributes* attributes = Device()->getFileSystem()->createEmptyAttributes();
    CBoxEmitter* source = MakeEmitter(c.minRate, c.maxRate, c.minLife, c.maxLife, 7);
    source->setBox(core::aabbox3df(-c.box, c.box));
    source->setDirection(c.direction);
    source->serializeAttributes(attributes);
    // The target starts with other rates and a max angle of 0, so the 7 expected below can come
    // from the attributes alone.
    CBoxEmitter* target = MakeEmitter(1, 1);
    target->deserializeAttributes(attributes);
    EXPECT_EQ(c.wantBox, target->getBox());
    EXPECT_EQ(c.wantDirection, target->getDirection());
    EXPECT_EQ(c.wantMinRate, target->getMinParticlesPerSecond());
    EXPECT_EQ(c.wantMaxRate, target->getMaxParticlesPerSecond());
    EXPECT_EQ(c.wantMinLife, target->getMinLifeTime());
    EXPECT_EQ(c.wantMaxLife, target->getMaxLifeTime());
    EXPECT_EQ(7, target->getMaxAngleDegrees());
    EXPECT_EQ(scene::EPET_BOX, target->getType());
    target->drop();
    source->drop();
    attributes->drop();
  }
}

namespace {

std::string ScratchRecord(const std::string& body, int version) {
  const std::string path = GraphicsTest::ScratchPath("params.txt");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is handed to an archive.
  std::ofstream(path) << "Q47PARAMS\nVersion{\n-Version " << version << "\n}\n" << body;
  return path;
}

}  // namespace

TEST(ParticleEmitterParams, DefaultsSurviveASaveAndLoad) {
  CParticleEmitterParams params;
  params.SetDirection(CVector3f(1, 2, 3));
  params.SetStartColorMax(CColor(1, 0.5f, 0, 1));
  params.SetParticlesPerSecondMin(2.5f);
  params.SetAngleVariance(12.5f);
  const std::string path = GraphicsTest::ScratchPath("params_out.txt");
  {
    // The block ends the writing archive before the same path is opened for reading.
    CTextArchive archive(path, true, "Q47PARAMS", 1010, nullptr);
    params.Write(archive);
  }
  CParticleEmitterParams loaded;
  // A value unlike the saved default of 1000 shows below that Read overwrites what the object
  // held.
  loaded.SetGravityTime(7);
  {
    CTextArchive archive(path, false, "Q47PARAMS", 1, nullptr);
    EXPECT_TRUE(loaded.Read(archive));
  }
  EXPECT_EQ(3.0f, loaded.m_direction.z);
  EXPECT_EQ(1000u, loaded.m_gravityTime);
  EXPECT_EQ("1.00 0.50 0.00 1.00", loaded.m_colorMax.ToString());
  EXPECT_EQ(2.5f, loaded.m_particlesPerSecondMin);
  EXPECT_EQ(100.0f, loaded.m_particlesPerSecondMax);
  EXPECT_EQ(5000u, loaded.m_lifetimeMin);
  EXPECT_EQ(1.0f, loaded.m_particleSize);
  EXPECT_EQ(12.5f, loaded.m_angleVariance);
  loaded.Reset();
  EXPECT_EQ(0.0f, loaded.m_angleVariance);
  EXPECT_EQ(0.0f, loaded.m_direction.z);
}

TEST(ParticleEmitterParams, OldRecordsHoldWholeRates) {
  // The keys stand in the order in which Read asks for them; a key out of its place makes the read
  // throw.
  const std::string body =
      "-Direction 0 0 0\n-Gravity 0 -1 0\n-GravityTime 0\n-ColorMin 0 0 0 0\n-ColorMax 1 1 1 1\n"
      "-FadeoutColor 0 0 0 0\n-FadeoutTime 300\n-ParticleSize 2\n-ParticlesPerSecondMin 10\n"
      "-ParticlesPerSecondMax 20\n-LifetimeMin 100\n-LifetimeMax 200\n-AngleVariance 5\n";
  CParticleEmitterParams params;
  CTextArchive archive(ScratchRecord(body, 1000), false, "Q47PARAMS", 1, nullptr);
  EXPECT_TRUE(params.Read(archive));
  EXPECT_EQ(10.0f, params.m_particlesPerSecondMin);
  EXPECT_EQ(20.0f, params.m_particlesPerSecondMax);
  EXPECT_EQ(300u, params.m_fadeoutTime);
  EXPECT_EQ(-1.0f, params.m_gravity.y);
}

TEST(ParticleEmitterParams, AKeyOutOfOrderFailsTheRead) {
  CParticleEmitterParams params;
  CTextArchive archive(ScratchRecord("-Gravity 0 0 0\n", 1010), false, "Q47PARAMS", 1, nullptr);
  EXPECT_ANY_THROW(params.Read(archive));
}

class ParticleSystemNodeTest : public GraphicsTest::EngineTest {};

TEST_F(ParticleSystemNodeTest, TheRecordBecomesTheEmitterAndAffectorsOfTheNode) {
  ASSERT_TRUE(InitNull());
  scene::IParticleSystemSceneNode* node = Scene()->addParticleSystemSceneNode(false, nullptr, 64);
  ASSERT_NE(nullptr, node);
  // One node serves all rows, so applying a record must also remove the affectors of the row
  // before; otherwise the last row would not find an empty list. Gravity comes before fade-out.
  const struct {
    uint32_t gravityTime, fadeoutTime;
    std::vector<scene::E_PARTICLE_AFFECTOR_TYPE> affectors;
  } cases[] = {
      {1000, 300, {scene::EPAT_GRAVITY, scene::EPAT_FADE_OUT}},
      {0, 300, {scene::EPAT_FADE_OUT}},
      {1000, 0, {scene::EPAT_GRAVITY}},
      {0, 0, {}},
  };
  for (const auto& c : cases) {
    CParticleEmitterParams params;
    params.SetGravityTime(c.gravityTime);
    params.SetFadeoutTime(c.fadeoutTime);
    params.SetAngleVariance(12.9f);
    params.SetParticleSize(4.0f);
    params.SetStartColorMin(CColor(1, 0.5f, 0, 1));
    // A scale other than 1 is set in each round so that its reset can be seen.
    node->setScale(core::vector3df(5, 5, 5));
    ApplyEmitterParams(node, params, CVector3f(2, 0, -3), CVector3f(1, 2, 3), CVector3f(0, 90, 0));

    auto* emitter = static_cast<scene::IParticleBoxEmitter*>(node->getEmitter());
    ASSERT_NE(nullptr, emitter);
    ASSERT_EQ(scene::EPET_BOX, emitter->getType());
    // The sizes passed are whole side lengths: 2 gives -1 to 1, while 0 and -3 are replaced by 1
    // and give -0.5 to 0.5.
    EXPECT_EQ(core::aabbox3df(-1, -0.5f, -0.5f, 1, 0.5f, 0.5f), emitter->getBox());
    EXPECT_EQ(12, emitter->getMaxAngleDegrees());
    EXPECT_EQ(100u, emitter->getMaxParticlesPerSecond());
    EXPECT_EQ(5000u, emitter->getMinLifeTime());
    // SColor takes alpha first. The green of 0.5 is 127.5 on the scale to 255 and is cut to 127.
    EXPECT_EQ(video::SColor(255, 255, 127, 0), emitter->getMinStartColor());
    EXPECT_EQ(core::dimension2df(4, 4), emitter->getMinStartSize());
    std::vector<scene::E_PARTICLE_AFFECTOR_TYPE> affectors;
    for (scene::IParticleAffector* affector : node->getAffectors()) affectors.push_back(affector->getType());
    EXPECT_EQ(c.affectors, affectors);
    EXPECT_EQ(core::vector3df(1, 1, 1), node->getScale());
    EXPECT_EQ(core::vector3df(1, 2, 3), node->getPosition());
  }
}
