/*
 * Runs sizes and fractions through the pixel conversion: 3 times 0.5 gives 1, so the part after
 * the point is dropped, products beyond int stop at INT_MAX or INT_MIN, and NaN, also from 0 times
 * infinity, gives 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "modules/q47misc.h"

// Screen fractions become pixels for every number a script can pass.
TEST(MiscPixel, FractionsOfAnyNumberGiveAPixel) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    uint32_t size;
    float fraction;
    int pixel;
  } cases[] = {
      {640, 0.5f, 320}, {480, 1.0f, 480},        {640, 0.0f, 0},           {640, -0.5f, -320},
      {3, 0.5f, 1},     {640, std::nanf(""), 0}, {640, inf, INT_MAX},      {640, -inf, INT_MIN},
      {640, 1e30f, INT_MAX}, {640, -1e30f, INT_MIN}, {0, inf, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Q47::PixelFromFraction(c.size, c.fraction), c.pixel) << c.size << " " << c.fraction;
}
