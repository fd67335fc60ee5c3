#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The WAVE format record as it stands in a "fmt " chunk; the reader keeps its
// first 16 bytes.
struct WaveFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSecond;
  uint32_t averageBytesPerSecond;
  uint16_t blockAlignment;
  uint16_t bitsPerSample;
  uint16_t extensionSize;
  uint16_t validBits;
  uint32_t channelMask;
  uint8_t subFormat[16];
};

// Reads uncompressed PCM RIFF WAVE files of 8 or 16 bits: finds the format
// and the sample data, and loads the data whole or hands it out piece by
// piece for streaming. Every failure is an answer of false or 0, and a failed
// open leaves nothing held.
class CWaveFile {
 public:
  enum FormatKind { kNone = 0, kPcm = 1 };

  CWaveFile() = default;
  virtual ~CWaveFile();
  CWaveFile(const CWaveFile&) = delete;
  CWaveFile& operator=(const CWaveFile&) = delete;

  // Walks the chunks; on success the file stays open.
  bool Open(const char* path);
  bool OpenStream(const char* path) { return Open(path); }
  // Open, then the whole data chunk into memory; fails unless the file holds
  // every byte the chunk claims.
  bool Load(const char* path);
  // Never reads past the end of the data chunk; nothing before its start. A
  // chunk cut short by the file's end hands out what there is, then 0.
  size_t Read(void* destination, size_t count);
  // To the data chunk's start plus the offset.
  bool Seek(uint32_t offset);
  void Close();
  bool IsOpen() const { return m_file != nullptr || m_data != nullptr; }

  FormatKind GetFormatKind() const { return m_kind; }
  const WaveFormat& GetFormat() const { return m_format; }
  const uint8_t* GetData() const { return m_data; }
  uint32_t GetSize() const { return m_dataSize; }
  uint32_t GetFrequency() const { return m_format.samplesPerSecond; }

  // The OpenAL buffer format for the file's channels and bits, looked up by
  // name through `lookup` (alGetEnumValue); 0 when there is none.
  int GetALFormat(int (*lookup)(const char* name)) const;

 private:
  void Reset();

  FormatKind m_kind = kNone;
  WaveFormat m_format{};
  uint8_t* m_data = nullptr;
  uint32_t m_dataSize = 0;
  std::FILE* m_file = nullptr;
  int64_t m_dataOffset = 0;
};
