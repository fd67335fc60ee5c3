#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes small AVI 1.0 files for the reader's tests: one video stream of
// given frames (as stored: bottom row first, rows padded to 4 bytes) and an
// optional audio stream, indexed by idx1 (chunk offsets from the "movi" list
// or from the file's start) or not indexed at all.
struct AviSpec {
  enum Index { kNoIndex, kRelativeIndex, kAbsoluteIndex };

  uint32_t width = 4;
  uint32_t height = 2;
  int32_t formatHeight = 0;  // 0: the height; negative for top-down frames
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t mainHeaderWidth = 0;  // avih's size fields, which readers ignore
  uint32_t mainHeaderHeight = 0;
  uint32_t rate = 25;
  uint32_t scale = 1;
  uint32_t start = 0;
  int64_t length = -1;  // -1: the number of frames
  std::vector<std::string> frames;
  bool audio = false;
  uint16_t audioFormatTag = 1;  // 1 PCM, 0x55 MP3
  bool audioFirst = false;      // the audio stream's headers before the video's
  bool recordLists = false;     // frames inside "LIST rec " lists
  Index index = kRelativeIndex;
};

std::string BuildAvi(const AviSpec& spec);

// The bytes of one frame as a picture of packed rows, top row first, each
// pixel's bytes derived from its position and the seed.
std::string MakePicture(uint32_t width, uint32_t height, int bytesPerPixel, int seed);
// The picture as stored in an AVI chunk: bottom row first, rows padded to 4.
std::string StoreFrame(const std::string& picture, uint32_t width, uint32_t height, int bytesPerPixel);
// The picture's rows bottom row first without padding: what the reader gives.
std::string BottomUp(const std::string& picture, uint32_t width, uint32_t height, int bytesPerPixel);
