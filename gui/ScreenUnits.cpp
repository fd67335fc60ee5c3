#include "gui/ScreenUnits.h"

#include "core/Color.h"

uint32_t ToSColor(const CColor& color) {
  // A product outside the int range, or not a number, gives 0: the byte the
  // processor's truncation (to INT_MIN) left there.
  auto channel = [](float value) -> uint32_t {
    const float product = value * 255.0f;
    if (!(product >= -2147483648.0f && product < 2147483648.0f)) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(product)) & 0xFF;
  };
  return channel(color.GetA()) << 24 | channel(color.GetR()) << 16 | channel(color.GetG()) << 8 |
         channel(color.GetB());
}
