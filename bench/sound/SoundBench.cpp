// Two costs of the sound layer, each printed as a ratio to the dependency
// doing the same work directly in the same run:
//  1. decoding a long Ogg Vorbis file to PCM through the sound's decoder
//     against ov_read called in a plain loop (goal: 1.1 or less);
//  2. the processor time of 32 looping streams refilled every 20 ms against
//     the same 32 sources playing whole buffers, which need no refill; the
//     difference per second of wall time is the refill's share. For Ogg
//     streams the decoding itself is measured apart (vorbisfile decoding the
//     same amount of the same file): what is left is the layer's own cost.
// Runs on OpenAL Soft's null driver unless ALSOFT_DRIVERS says otherwise.
#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SoundFixtures.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"
#include "sound/VorbisLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double DecodeDirect(const std::string& path, size_t& bytes) {
  OggVorbis_File file;
  if (!OpenVorbisFile(path.c_str(), &file)) std::exit(1);
  std::vector<char> buffer(44100);
  int bitstream = 0;
  bytes = 0;
  const Clock::time_point start = Clock::now();
  for (long got; (got = g_vorbis.ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1,
                                         &bitstream)) > 0;)
    bytes += static_cast<size_t>(got);
  const double seconds = Seconds(start);
  g_vorbis.ov_clear(&file);
  return seconds;
}

double DecodeThroughSound(const std::string& path, size_t& bytes) {
  OggVorbis_File file;
  if (!OpenVorbisFile(path.c_str(), &file)) std::exit(1);
  // The stream buffer of a quarter second of 44100 Hz stereo.
  std::vector<char> buffer(44100);
  bytes = 0;
  const Clock::time_point start = Clock::now();
  for (size_t got; (got = CSound::DecodeOgg(&file, buffer.data(), buffer.size(), 2)) > 0;) bytes += got;
  const double seconds = Seconds(start);
  g_vorbis.ov_clear(&file);
  return seconds;
}

// Processor seconds that vorbisfile alone takes to decode `audioSeconds` of
// the looping file, starting over at its end as a looping stream does: the
// part of a stream's cost that is the decoder's, whoever calls it.
double DecodeLoopingDirect(const std::string& path, double audioSeconds) {
  OggVorbis_File file;
  if (!OpenVorbisFile(path.c_str(), &file)) std::exit(1);
  const vorbis_info* info = g_vorbis.ov_info(&file, -1);
  const double wanted = audioSeconds * static_cast<double>(info->rate) * info->channels * 2;
  std::vector<char> buffer(44100);
  int bitstream = 0;
  double bytes = 0;
  const std::clock_t cpuStart = std::clock();
  while (bytes < wanted) {
    const long got = g_vorbis.ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &bitstream);
    if (got > 0)
      bytes += static_cast<double>(got);
    else
      g_vorbis.ov_pcm_seek(&file, 0);
  }
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  g_vorbis.ov_clear(&file);
  return cpu;
}

// Processor seconds used by the whole process while 32 sounds play for the
// given wall time.
double PlayingCpu(const std::string& path, bool stream, double wallSeconds) {
  CSoundEngine* engine = GetSoundEngineInstance();
  std::vector<CSound*> sounds;
  for (int i = 0; i < 32; ++i) {
    std::string name = "s" + std::to_string(i);
    CSound* sound = nullptr;
    if (!engine->LoadSound(name, &sound, path, stream)) {
      std::fprintf(stderr, "cannot load %s\n", path.c_str());
      std::exit(1);
    }
    sound->SetLooping(true);
    sounds.push_back(sound);
  }
  const std::clock_t cpuStart = std::clock();
  for (CSound* sound : sounds) sound->Play();
  std::this_thread::sleep_for(std::chrono::duration<double>(wallSeconds));
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  engine->UnloadAllSounds();
  return cpu;
}

}  // namespace

int main() {
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "q47_sound_bench";
  std::filesystem::create_directories(folder);
  const std::string longOgg = (folder / "long.ogg").string();
  const std::string loopOgg = (folder / "loop.ogg").string();
  const std::string loopWave = (folder / "loop.wav").string();
  if (!SoundFixtures::WriteOgg(longOgg, 2, 44100, 60.0) || !SoundFixtures::WriteOgg(loopOgg, 2, 44100, 2.0)) return 1;
  SoundFixtures::WriteFile(loopWave, SoundFixtures::PcmWave(SoundFixtures::Ramp(2 * 44100 * 2), 2, 44100));

  CSoundEngine* engine = GetSoundEngineInstance();
  if (!engine->Init("", false)) {
    std::fprintf(stderr, "no sound device\n");
    return 1;
  }

  double direct = 1e9, layer = 1e9;
  size_t directBytes = 0, layerBytes = 0;
  for (int round = 0; round < 5; ++round) {
    direct = std::min(direct, DecodeDirect(longOgg, directBytes));
    layer = std::min(layer, DecodeThroughSound(longOgg, layerBytes));
  }
  std::printf("decode 60 s of 44100 Hz stereo Ogg: ov_read %.3f s, sound decoder %.3f s, ratio %.3f (goal <= 1.1)%s\n",
              direct, layer, layer / direct, directBytes == layerBytes ? "" : " [byte counts differ]");

  const double wall = 3.0;
  const int streams = 32;
  const double whole = PlayingCpu(loopWave, false, wall);
  const double oggStreams = PlayingCpu(loopOgg, true, wall);
  const double waveStreams = PlayingCpu(loopWave, true, wall);
  const double decoding = DecodeLoopingDirect(loopOgg, streams * wall);
  std::printf("%d looping sounds for %.0f s: processor %.3f s whole, %.3f s as Ogg streams, %.3f s as WAVE streams;\n"
              "  vorbisfile alone decodes that much of the Ogg file in %.3f s\n",
              streams, wall, whole, oggStreams, waveStreams, decoding);
  std::printf("  ratio to whole buffers (Ogg: whole buffers plus the decoding alone): Ogg streams %.2f, WAVE streams %.2f\n",
              oggStreams / (whole + decoding), waveStreams / whole);
  std::printf("  refill share of one processor beyond that (goal under 3 %%): Ogg %.1f %%, WAVE %.1f %%;"
              " with the decoding, Ogg %.1f %%\n",
              100.0 * std::max(0.0, oggStreams - whole - decoding) / wall,
              100.0 * std::max(0.0, waveStreams - whole) / wall, 100.0 * std::max(0.0, oggStreams - whole) / wall);

  engine->Destroy();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
