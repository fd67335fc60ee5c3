#pragma once

#include <cstdint>
#include <cstdio>

namespace Platform {

// Positions within C run-time files that may be larger than 2 GB: the
// offsets are never cut to 32 bits. Same results as fseek and ftell.
int SeekFile64(std::FILE* file, int64_t offset, int origin);
int64_t TellFile64(std::FILE* file);

}  // namespace Platform
