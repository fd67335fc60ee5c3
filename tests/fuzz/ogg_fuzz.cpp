// Feeds arbitrary bytes to the Ogg Vorbis path as a file: opened through the
// system's callbacks with the real library, decoded with the sound's decoder
// in stream-sized pieces, rewound and decoded again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "sound/Sound.h"
#include "sound/VorbisLibrary.h"
#include "tests/fuzz/FuzzScratchFile.h"

// libvorbisfile itself loses a few bytes on some damaged chains of streams
// (opened and cleared by its own ov_fopen alike); leaks of ours still count.
// The libraries keep no frame pointers, so allocations record their whole
// stack the slow way: otherwise it stops inside libvorbis, below the
// libvorbisfile frame that the suppression names.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {
const std::string& InputPath() {
  static const CFuzzScratchFile file("ogg_fuzz");
  return file.path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static void* library = LoadVorbisLibrary();
  if (!library) std::abort();
  const std::string& path = InputPath();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  OggVorbis_File file;
  if (!OpenVorbisFile(path.c_str(), &file)) return 0;
  const vorbis_info* info = g_vorbis.ov_info(&file, -1);
  const int channels = info ? info->channels : 0;
  // A quarter second of 5.1 at 22050 Hz, as a stream buffer would be.
  std::vector<char> buffer(66144);
  for (int pass = 0; pass < 2; ++pass) {
    for (int piece = 0; piece < 64; ++piece)
      if (CSound::DecodeOgg(&file, buffer.data(), buffer.size(), channels) == 0) break;
    g_vorbis.ov_pcm_seek(&file, 0);
  }
  g_vorbis.ov_clear(&file);
  return 0;
}
