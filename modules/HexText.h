#pragma once

#include <string>

// Text to hexadecimal and back, as q47misc offers it to scripts.
namespace HexText {

// Two upper-case digits per byte, high nibble first, no separators.
std::string Encode(const std::string& bytes);
// Skips every character that is not a hexadecimal digit (either case), pairs
// the rest into bytes and drops an unpaired last digit.
std::string Decode(const std::string& text);

}  // namespace HexText
