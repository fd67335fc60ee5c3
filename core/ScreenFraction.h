#pragma once

#include <cstdint>

// Positions on the screen as scripts see them, fractions of its size, and as
// the 3D engine does, pixels. Both ways go through these two, so that a
// fraction a Mouse event gave names its pixel again wherever it is passed.

// The pixel's fraction of the size, as a float; a size of 0 (no device yet)
// gives 0 rather than a quotient by zero.
float ScreenFraction(int32_t pixels, int32_t size);

// The pixel whose ScreenFraction the fraction is, where there is one (the
// float quotient often lies just below the pixel, which truncation alone
// would take for the one before); any other fraction times the size,
// truncated toward zero. Values beyond the integer range stop at its ends
// and NaN gives 0.
int32_t ScreenPixel(float fraction, int32_t size);
