/*
 * Converts between pixels and fractions of a size; the way back truncates, then tries that pixel
 * and its two neighbours with the forward conversion until one gives the same fraction.
 */
#include "core/ScreenFraction.h"

#include <cmath>
#include <initializer_list>
#include <limits>

float ScreenFraction(int32_t pixels, int32_t size) {
  return size != 0 ? static_cast<float>(pixels) / static_cast<float>(size) : 0.0f;
}

int32_t ScreenPixel(float fraction, int32_t size) {
  const double pixels = std::trunc(static_cast<double>(size) * static_cast<double>(fraction));
  // NaN fails both range comparisons below and would reach the integer cast, which is undefined
  // for it.
  if (std::isnan(pixels)) return 0;
  if (pixels <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (pixels >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  const int32_t truncated = static_cast<int32_t>(pixels);
  // For 0.7f of 10 the product truncates to 6, whose fraction is 0.6, so the loop goes on to find
  // 7.
  if (ScreenFraction(truncated, size) == fraction) return truncated;
  // The quotient is rounded once, so its pixel lies within one of the
  // truncated product.
  for (const int32_t step : {1, -1}) {
    const int64_t near = static_cast<int64_t>(truncated) + step;
    if (near <= std::numeric_limits<int32_t>::max() && near >= std::numeric_limits<int32_t>::min() &&
        ScreenFraction(static_cast<int32_t>(near), size) == fraction)
      return static_cast<int32_t>(near);
  }
  return truncated;
}
