#pragma once

#include <cstdint>

class CColor;

// What the GUI and the drawing share of the 3D engine's screen: its colours
// and how far from the origin a pixel may lie.

// The 3D engine's 32-bit colour of a colour: each channel times 255,
// truncated, alpha in the top byte.
uint32_t ToSColor(const CColor& color);

// Pixels of drawing and of GUI controls stay this far from the screen's
// origin at most: far off any screen, yet near enough that the renderers'
// sums of positions and sizes stay inside their integers.
const int32_t kMaxScreenPixel = 1 << 22;
