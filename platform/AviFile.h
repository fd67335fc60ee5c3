#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reading of AVI 1.0 files ("RIFF AVI "), in place of the target's video file
// interface: streams found by type and index, their headers, formats and
// lengths, conversions between time and sample numbers, and the decoding of
// uncompressed video frames. Everything read from the file is checked against
// the file's size before it is used or allocated.
namespace Platform {

// The target interface's result codes, kept so that callers map them to the
// same messages as before.
enum : int32_t {
  kAviOk = 0,
  kAviNoHandler = static_cast<int32_t>(0x80040154u),
  kAviBadFormat = static_cast<int32_t>(0x80044066u),
  kAviMemory = static_cast<int32_t>(0x80044067u),
  kAviFileRead = static_cast<int32_t>(0x8004406Du),
  kAviFileOpen = static_cast<int32_t>(0x8004406Fu),
};

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t kAviStreamVideo = MakeFourCC('v', 'i', 'd', 's');
constexpr uint32_t kAviStreamAudio = MakeFourCC('a', 'u', 'd', 's');

// The fields of a stream header ("strh") that readers use.
struct AviStreamHeader {
  uint32_t type = 0;
  uint32_t handler = 0;
  uint32_t scale = 0;
  uint32_t rate = 0;
  uint32_t start = 0;
  uint32_t length = 0;
};

class AviFile {
 public:
  AviFile() = default;
  ~AviFile();
  AviFile(const AviFile&) = delete;
  AviFile& operator=(const AviFile&) = delete;

  // kAviOk, or the code of the failure: kAviFileOpen (cannot be opened),
  // kAviFileRead (the file ends inside a header or chunk), kAviBadFormat (not
  // RIFF, or a broken structure), kAviNoHandler (another RIFF form),
  // kAviMemory (a video frame too large to hold). A failed open leaves the
  // object closed.
  int32_t Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }

  // The index-th stream of the type (0 the first), or -1.
  int GetStream(uint32_t type, int index) const;
  const AviStreamHeader& GetStreamHeader(int stream) const { return m_streams[stream].header; }
  // The stream's format chunk ("strf") as stored.
  const std::vector<uint8_t>& GetStreamFormat(int stream) const { return m_streams[stream].format; }

  // Milliseconds at which a sample starts (rounded up, so that converting
  // back gives the same sample) and the sample playing at a time (rounded
  // down); 0 for a stream whose rate or scale is 0.
  int64_t SampleToTime(int stream, int64_t sample) const;
  int64_t TimeToSample(int stream, int64_t milliseconds) const;

  // The stream's data chunks in order of their samples.
  size_t GetChunkCount(int stream) const { return m_streams[stream].chunks.size(); }
  uint32_t GetChunkSize(int stream, size_t chunk) const { return m_streams[stream].chunks[chunk].size; }
  // Reads the first `size` bytes of a chunk (at most its size); false on a
  // read error.
  bool ReadChunk(int stream, size_t chunk, uint8_t* out, size_t size) const;

 private:
  struct Chunk {
    uint64_t offset;  // of the data, behind the chunk header
    uint32_t size;
  };
  struct Stream {
    AviStreamHeader header;
    std::vector<uint8_t> format;
    std::vector<Chunk> chunks;
  };

  int32_t Parse();
  int32_t ParseHeaderList(uint64_t begin, uint64_t end);
  int32_t ParseStreamList(uint64_t begin, uint64_t end);
  int32_t ReadIndex(uint64_t moviStart, uint64_t offset, uint32_t size, bool& used);
  int32_t WalkMovi(uint64_t begin, uint64_t end);
  // Reads the header of the chunk at `pos` inside [.., end): kAviOk with its
  // id and size, or the failure of a chunk reaching past the end.
  int32_t ReadChunkHeader(uint64_t pos, uint64_t end, uint32_t& id, uint32_t& size);
  bool ReadAt(uint64_t pos, void* out, size_t size) const;
  void AddChunk(uint32_t id, uint64_t offset, uint32_t size);
  int32_t CheckFrameSizes() const;

  std::FILE* m_file = nullptr;
  uint64_t m_fileSize = 0;
  std::vector<Stream> m_streams;
};

// Decoder of an uncompressed (BI_RGB) video stream's frames into packed pixel
// rows: bottom row first as stored, each row width × bytes per pixel long,
// the padding to 4 bytes removed. One frame buffer, reused.
class AviFrameDecoder {
 public:
  enum Result { kFrameOk, kFrameMissing, kFrameShort, kFrameReadError };

  // False when the stream's format is no bitmap header or its frames are
  // compressed.
  bool Open(const AviFile& file, int stream);
  void Close();

  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  uint16_t GetBitCount() const { return m_bitCount; }

  // The frame of a sample number. A sample without a chunk is missing; an
  // empty chunk repeats the nearest earlier frame; a chunk shorter than the
  // frame's rows is short. The rows stay valid until the next call or Close.
  Result GetFrame(int64_t sample, const uint8_t** rows);

 private:
  const AviFile* m_file = nullptr;
  int m_stream = -1;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint16_t m_bitCount = 0;
  std::vector<uint8_t> m_frame;
  std::vector<uint8_t> m_stored;  // one frame as stored, when its rows are padded
};

// The fields of an audio stream's format (WAVEFORMAT) that readers use;
// false when the format is shorter than that structure.
struct AviWaveFormat {
  uint16_t formatTag = 0;  // 1 for PCM
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint16_t blockAlign = 0;
};
bool AviReadWaveFormat(const std::vector<uint8_t>& format, AviWaveFormat& wave);

// The frame size an uncompressed video format asks for, in bytes as stored
// (rows padded to 4 bytes); 0 when the format is no bitmap header.
uint64_t AviStoredFrameSize(const std::vector<uint8_t>& format);

}  // namespace Platform
