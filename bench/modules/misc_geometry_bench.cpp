// The cost of q47misc's geometry as the core layer works it (in the 3D
// engine's conventions, on the system's own value types) against Irrlicht's own
// operations called directly, in the same run. Both sides read their points
// from the same table of made-up values, so that neither works on constants
// the compiler could fold; the two sides take turns, and each side's best of
// several rounds counts. Prints each as a ratio; the goal is at most 1.5.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/Geometry.h"
#include "core/ValueTypes.h"

namespace {

using irr::core::aabbox3df;
using irr::core::line3df;
using irr::core::matrix4;
using irr::core::vector3df;

const int kRepeats = 2000000;
const int kRounds = 7;
const int kPoints = 1024;  // a power of two
volatile float g_sink;

// Points in and around the cube from 0 to 1 and rotations in degrees.
std::vector<CVector3f> MakePoints() {
  std::vector<CVector3f> points;
  unsigned state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<float>((state >> 8) % 40000) / 10000.0f - 1.5f;  // -1.5 to 2.5
  };
  for (int i = 0; i < kPoints; ++i) {
    const float x = next(), y = next(), z = next();
    points.emplace_back(x, y, z);
  }
  return points;
}

const std::vector<CVector3f> g_points = MakePoints();

const CVector3f& Point(int i) { return g_points[static_cast<size_t>(i) & (kPoints - 1)]; }
vector3df EnginePoint(int i) {
  const CVector3f& p = Point(i);
  return vector3df(p.x, p.y, p.z);
}

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRepeats; ++i) work(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Engine, class Direct>
void Compare(const char* name, Engine engine, Direct direct) {
  double engineBest = 1e9, directBest = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    engineBest = std::min(engineBest, Seconds(engine));
    directBest = std::min(directBest, Seconds(direct));
  }
  std::printf("%-20s core %.2f ns  irrlicht %.2f ns  ratio %.2f\n", name, engineBest * 1e9 / kRepeats,
              directBest * 1e9 / kRepeats, engineBest / directBest);
}

}  // namespace

int main() {
  Compare(
      "rotateVector",
      [&](int i) {
        g_sink = RotateVector(Point(i), Point(i + 1), Point(i + 2) * 100).x;
      },
      [&](int i) {
        const vector3df pivot = EnginePoint(i + 1);
        const vector3df d = EnginePoint(i) - pivot;
        matrix4 look, turn;
        look.setRotationDegrees(d.getHorizontalAngle());
        turn.setRotationDegrees(EnginePoint(i + 2) * 100);
        const matrix4 m = look * turn;
        g_sink = (pivot + vector3df(m[8], m[9], m[10]) * static_cast<float>(d.getLength())).X;
      });

  Compare(
      "lineClosestPoint",
      [&](int i) {
        g_sink = LineClosestPoint(Point(i), Point(i + 1), Point(i + 2)).x;
      },
      [&](int i) {
        g_sink = line3df(EnginePoint(i), EnginePoint(i + 1)).getClosestPoint(EnginePoint(i + 2)).X;
      });

  Compare(
      "boxIntersectsLine",
      [&](int i) {
        g_sink = BoxIntersectsLine(CVector3f(0, 0, 0), CVector3f(1, 1, 1), Point(i), Point(i + 1));
      },
      [&](int i) {
        g_sink = aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1))
                     .intersectsWithLine(line3df(EnginePoint(i), EnginePoint(i + 1)));
      });

  Compare(
      "boxIntersectsBox",
      [&](int i) {
        g_sink = BoxIntersectsBox(Point(i), Point(i + 1), Point(i + 2), Point(i + 3));
      },
      [&](int i) {
        g_sink = aabbox3df(EnginePoint(i), EnginePoint(i + 1))
                     .intersectsWithBox(aabbox3df(EnginePoint(i + 2), EnginePoint(i + 3)));
      });
  return 0;
}
