#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sound files made at test time: WAVE files byte by byte, so that each can
// carry exactly the fault a test needs, and Ogg Vorbis files through the
// reference encoder.
namespace SoundFixtures {

void AppendTag(std::string& out, const char* tag);
void Append16(std::string& out, uint16_t value);
void Append32(std::string& out, uint32_t value);

// A "fmt " chunk of a PCM record (16 bytes).
std::string FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits);
// Any chunk, padded to an even size.
std::string Chunk(const char* tag, const std::string& body);
// "RIFF", the size, "WAVE", then the chunks.
std::string Riff(const std::string& chunks, const char* riff = "RIFF", const char* wave = "WAVE");
// A plain 16-bit PCM file of these samples (interleaved).
std::string PcmWave(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate);
// A sawtooth whose every sample differs from its neighbours, so that a
// captured copy shows where it starts.
std::vector<int16_t> Ramp(size_t count);

// Its own writer, not the test support library's: the sound benchmark builds
// these fixtures without GoogleTest.
void WriteFile(const std::string& path, const std::string& bytes);

// Encodes `seconds` of sound: channel c carries a sine of amplitude
// (c + 1) / (channels + 1), so each channel can be told apart after decoding.
bool WriteOgg(const std::string& path, int channels, long rate, double seconds);

}  // namespace SoundFixtures
