/*
 * Reads uncompressed PCM from RIFF WAVE files, either whole into memory or piece by piece. Open
 * walks the chunks, noting the format and where the sample data lies; Load, Read and Seek then
 * work from that offset and size. Read and Seek share the C file's own position as their only
 * cursor.
 */
#include "sound/WaveFile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/LargeFile.h"

namespace {

bool SameTag(const uint8_t* bytes, const char* tag) {
  for (int i = 0; i < 4; ++i)
    if (std::tolower(bytes[i]) != std::tolower(static_cast<unsigned char>(tag[i]))) return false;
  return true;
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// WAVE numbers are little-endian; assembling them by bytes works on any host. The bytes 44 AC 00
// 00 give 44100.
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint32_t kLargestFormatChunk = 40;
constexpr uint32_t kFormatBytesUsed = 16;

}  // namespace

CWaveFile::~CWaveFile() { Close(); }

// Only forgets the memory and the file without releasing them, so it must follow their release, as
// in Close.
void CWaveFile::Reset() {
  m_kind = kNone;
  m_format = WaveFormat{};
  m_data = nullptr;
  m_dataSize = 0;
  m_file = nullptr;
  m_dataOffset = 0;
}

void CWaveFile::Close() {
  std::free(m_data);
  if (m_file) std::fclose(m_file);
  Reset();
}

bool CWaveFile::Open(const char* path) {
  if (IsOpen()) Close();
  if (!path) return false;
  Reset();
  m_file = std::fopen(path, "rb");
  if (!m_file) return false;

  uint8_t header[12];
  bool valid = std::fread(header, 1, sizeof header, m_file) == sizeof header && SameTag(header, "RIFF") &&
               SameTag(header + 8, "WAVE");
  bool formatValid = false;
  uint8_t chunk[8];
  while (valid && std::fread(chunk, 1, sizeof chunk, m_file) == sizeof chunk) {
    const uint32_t size = Read32(chunk + 4);
    uint64_t skip = size;
    // A format chunk over 40 bytes would not fit the body buffer; it is skipped like an unknown
    // chunk, and the file is then refused for want of a format.
    if (SameTag(chunk, "fmt ") && size <= kLargestFormatChunk) {
      uint8_t body[kLargestFormatChunk] = {};
      if (std::fread(body, 1, size, m_file) != size) break;
      skip = 0;
      if (Read16(body) == 1) {
        // A record too short for the fields the player needs is no format at
        // all rather than one read from bytes past the chunk.
        formatValid = size >= kFormatBytesUsed;
        if (formatValid) {
          m_kind = kPcm;
          m_format.formatTag = Read16(body);
          m_format.channels = Read16(body + 2);
          m_format.samplesPerSecond = Read32(body + 4);
          m_format.averageBytesPerSecond = Read32(body + 8);
          m_format.blockAlignment = Read16(body + 12);
          m_format.bitsPerSample = Read16(body + 14);
        }
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The file now stands just past the chunk header, at the first sample byte. The walk goes
      // on, since the format may come after the data.
      m_dataOffset = Platform::TellFile64(m_file);
      m_dataSize = size;
    }
    // Chunks are padded to an even length that the size leaves out: a 7-byte chunk is skipped by
    // 8, and a format chunk of 17 bytes, already read, by 1.
    if (size & 1) ++skip;
    if (skip && Platform::SeekFile64(m_file, static_cast<int64_t>(skip), SEEK_CUR) != 0) break;
  }

  // Zero channels, rate or block alignment cannot be played (the block
  // alignment divides the stream buffer size), and only 8 and 16 bits have
  // OpenAL formats.
  valid = valid && m_kind == kPcm && formatValid && m_dataSize != 0 && m_dataOffset != 0 &&
          m_format.channels != 0 && m_format.samplesPerSecond != 0 && m_format.blockAlignment != 0 &&
          (m_format.bitsPerSample == 8 || m_format.bitsPerSample == 16);
  if (!valid) {
    Close();
    return false;
  }
  return true;
}

bool CWaveFile::Load(const char* path) {
  if (!OpenStream(path)) return false;
  // A data chunk that claims more than the file holds cannot be read whole;
  // asking the file first spares allocating whatever its header claims.
  const bool holdsAll = Platform::SeekFile64(m_file, 0, SEEK_END) == 0 &&
                        Platform::TellFile64(m_file) - m_dataOffset >= static_cast<int64_t>(m_dataSize);
  if (holdsAll) m_data = static_cast<uint8_t*>(std::malloc(m_dataSize));
  if (!m_data || Platform::SeekFile64(m_file, m_dataOffset, SEEK_SET) != 0 ||
      std::fread(m_data, 1, m_dataSize, m_file) != m_dataSize) {
    Close();
    return false;
  }
  return true;
}

size_t CWaveFile::Read(void* destination, size_t count) {
  if (!destination || count == 0 || !m_file) return 0;
  const int64_t position = Platform::TellFile64(m_file);
  const int64_t end = m_dataOffset + static_cast<int64_t>(m_dataSize);
  // Stops at the end of the data chunk, so that chunks behind it are not played as sound. With
  // data from 44 to 144 and the position at 134, a request for 64 bytes gets 10.
  if (position < m_dataOffset || position >= end) return 0;
  const int64_t remaining = end - position;
  if (static_cast<int64_t>(count) > remaining) count = static_cast<size_t>(remaining);
  return std::fread(destination, 1, count, m_file);
}

bool CWaveFile::Seek(uint32_t offset) {
  if (!m_file) return false;
  // The offset counts from the first sample byte. One past the data is not refused here, but Read
  // then returns 0.
  return Platform::SeekFile64(m_file, m_dataOffset + offset, SEEK_SET) == 0;
}

int CWaveFile::GetALFormat(int (*lookup)(const char* name)) const {
  // Zero stands for no usable format throughout. Stereo at 16 bits looks up AL_FORMAT_STEREO16;
  // four channels are accepted at 16 bits only.
  if (!lookup || m_kind != kPcm) return 0;
  const bool wide = m_format.bitsPerSample == 16;
  if (!wide && m_format.bitsPerSample != 8) return 0;
  switch (m_format.channels) {
    case 1:
      return lookup(wide ? "AL_FORMAT_MONO16" : "AL_FORMAT_MONO8");
    case 2:
      return lookup(wide ? "AL_FORMAT_STEREO16" : "AL_FORMAT_STEREO8");
    case 4:
      return wide ? lookup("AL_FORMAT_QUAD16") : 0;
    default:
      return 0;
  }
}
