#include "gui/ScreenUnits.h"

#include "core/Color.h"

uint32_t ToSColor(const CColor& color) {
  auto channel = [](float value) { return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFF; };
  return channel(color.GetA()) << 24 | channel(color.GetR()) << 16 | channel(color.GetG()) << 8 |
         channel(color.GetB());
}
