// The cost of q47misc's geometry as the graphics engine offers it (graphics
// lock, conversions between value types) against Irrlicht's own operations
// called directly, in the same run. Prints each as a ratio.
#include <irrlicht.h>

#include <chrono>
#include <cstdio>

#include "graphics/GraphicsEngine.h"
#include "host/values/ValueTypes.h"

namespace {

using irr::core::aabbox3df;
using irr::core::line3df;
using irr::core::matrix4;
using irr::core::vector3df;

const int kRounds = 2000000;
volatile float g_sink;
// Read on every round so that neither side can be folded away.
volatile float g_end = 10;

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) work(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* name, double engine, double direct) {
  std::printf("%-20s engine %.3fs  irrlicht %.3fs  ratio %.2f\n", name, engine, direct, engine / direct);
}

}  // namespace

int main() {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  const float step = 0.001f;

  Report("rotateVector",
         Seconds([&](int i) {
           CVector3f out;
           engine->RotateVector(out, CVector3f(1 + i * step, 2, 3), CVector3f(0, 0, 0), CVector3f(10, 20, 30));
           g_sink = out.x;
         }),
         Seconds([&](int i) {
           const vector3df d(1 + i * step, 2, 3);
           matrix4 look, turn;
           look.setRotationDegrees(d.getHorizontalAngle());
           turn.setRotationDegrees(vector3df(10, 20, 30));
           const matrix4 m = look * turn;
           g_sink = (vector3df(m[8], m[9], m[10]) * d.getLength()).X;
         }));

  Report("lineClosestPoint",
         Seconds([&](int i) {
           CVector3f out;
           engine->LineClosestPoint(CVector3f(0, 0, 0), CVector3f(g_end, 0, 0), CVector3f(i * step, 3, 0), out);
           g_sink = out.x;
         }),
         Seconds([&](int i) {
           g_sink = line3df(vector3df(0, 0, 0), vector3df(g_end, 0, 0)).getClosestPoint(vector3df(i * step, 3, 0)).X;
         }));

  Report("boxIntersectsLine",
         Seconds([&](int i) {
           g_sink = engine->BoxIntersectsLine(CVector3f(0, 0, 0), CVector3f(1, 1, 1), CVector3f(-1, i * step, 0.5f),
                                              CVector3f(2, 0.5f, 0.5f));
         }),
         Seconds([&](int i) {
           g_sink = aabbox3df(vector3df(0, 0, 0), vector3df(1, 1, 1))
                        .intersectsWithLine(line3df(vector3df(-1, i * step, 0.5f), vector3df(2, 0.5f, 0.5f)));
         }));
  return 0;
}
