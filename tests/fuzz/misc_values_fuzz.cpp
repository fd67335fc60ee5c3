// Arbitrary text through the readers of value strings and the hex text
// converters: every input must give a value, never undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Color.h"
#include "core/ValueTypes.h"
#include "modules/HexText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* c = text.c_str();
  std::string written = CPoint2f(text).ToString() + CVector3f(c).ToString() + CRect4f(c).ToString() +
                        CColor(c).ToString();
  std::string decoded = HexText::Decode(text);
  std::string encoded = HexText::Encode(decoded);
  // Decoding what was encoded gives the bytes back.
  if (HexText::Decode(encoded) != decoded) __builtin_trap();
  return static_cast<int>(written.size() & 0);
}
