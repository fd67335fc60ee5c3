#pragma once

#include "host/values/Color.h"

// The world's fog: linear between start and end. Start and end 0 switch
// nothing on.
struct CFog {
  CColorValue color{0, 0, 0, 0, "-Color"};
  float start = 0.0f;
  float end = 0.0f;
};
