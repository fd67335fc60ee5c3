#pragma once

#include <string>

// The world's sky: shown only while enabled, with one texture name per face
// (front, back, left, right, top, bottom).
struct CSky {
  bool enabled = true;
  std::string faces[6];
};
