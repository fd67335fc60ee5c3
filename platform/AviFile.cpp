/*
 * Reads AVI files and hands out uncompressed video frames. Opening a file walks its RIFF chunks
 * once: the header list yields the streams, then the index, or a walk of the "movi" list if there
 * is no usable index, yields the position and size of each stream's chunks. Sample data stays on
 * disk until ReadChunk fetches it. The frame decoder borrows an open AviFile, picks the chunk for
 * a sample and returns its rows without padding, so the file must stay open as long as the decoder
 * uses it.
 */
#include "platform/AviFile.h"

#include <algorithm>
#include <cstring>

#include "platform/FileSystem.h"

namespace Platform {

namespace {

constexpr uint32_t kRiff = MakeFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kList = MakeFourCC('L', 'I', 'S', 'T');
constexpr uint32_t kAviForm = MakeFourCC('A', 'V', 'I', ' ');
constexpr uint32_t kHeaderList = MakeFourCC('h', 'd', 'r', 'l');
constexpr uint32_t kStreamList = MakeFourCC('s', 't', 'r', 'l');
constexpr uint32_t kStreamHeader = MakeFourCC('s', 't', 'r', 'h');
constexpr uint32_t kStreamFormat = MakeFourCC('s', 't', 'r', 'f');
constexpr uint32_t kMoviList = MakeFourCC('m', 'o', 'v', 'i');
constexpr uint32_t kRecordList = MakeFourCC('r', 'e', 'c', ' ');
constexpr uint32_t kIndex = MakeFourCC('i', 'd', 'x', '1');
constexpr uint32_t kIndexEntryIsList = 0x00000001;  // AVIIF_LIST
constexpr size_t kIndexEntrySize = 16;
constexpr size_t kStreamHeaderMinimum = 36;  // up to and including the length
constexpr size_t kBitmapHeaderSize = 40;
constexpr size_t kWaveFormatSize = 14;
// Far beyond any frame a texture could take (8192 × 8192 at 32 bits).
constexpr uint64_t kMaxFrameBytes = uint64_t(256) << 20;

uint32_t Le32(const uint8_t* p) {
  // Each byte is widened before its shift; p[3] << 24 as a plain int could run into the sign bit.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The stream number of a data chunk id such as "00db" or "01wb", or -1; a
// palette change ("pc") carries no sample.
int ChunkStream(uint32_t id) {
  char c[4];
  // On a little-endian machine the copy puts the four characters back in file order, so c[0] and
  // c[1] are the digits: "01wb" gives stream 1.
  std::memcpy(c, &id, 4);
  if (c[0] < '0' || c[0] > '9' || c[1] < '0' || c[1] > '9') return -1;
  if (c[2] == 'p' && c[3] == 'c') return -1;
  return (c[0] - '0') * 10 + (c[1] - '0');
}

struct BitmapHeader {
  int32_t width;
  int32_t height;
  uint16_t bitCount;
  uint32_t compression;
};

bool ReadBitmapHeader(const std::vector<uint8_t>& format, BitmapHeader& header) {
  if (format.size() < kBitmapHeaderSize) return false;
  header.width = static_cast<int32_t>(Le32(&format[4]));
  header.height = static_cast<int32_t>(Le32(&format[8]));
  header.bitCount = Le16(&format[14]);
  header.compression = Le32(&format[16]);
  return true;
}

uint64_t StoredRowSize(uint32_t width, uint16_t bitCount) {
  // Rows are padded to whole 32-bit words. A row of 3 pixels at 24 bits has 72 bits: (72 + 31) /
  // 32 = 3 words, 12 bytes, of which 9 are pixels.
  return (uint64_t(width) * bitCount + 31) / 32 * 4;
}

// A top-down bitmap gives its height negated; its magnitude is the height.
uint32_t HeightOf(int32_t height) {
  // Negated as unsigned, because the lowest int32_t has no positive counterpart and negating it as
  // signed would overflow.
  return height < 0 ? uint32_t(0) - uint32_t(height) : uint32_t(height);
}

}  // namespace

bool AviReadWaveFormat(const std::vector<uint8_t>& format, AviWaveFormat& wave) {
  // Only the first 14 bytes are needed, so longer formats with extra fields pass too; bytes 8 to
  // 11 are skipped.
  if (format.size() < kWaveFormatSize) return false;
  wave.formatTag = Le16(&format[0]);
  wave.channels = Le16(&format[2]);
  wave.samplesPerSecond = Le32(&format[4]);
  wave.blockAlign = Le16(&format[12]);
  return true;
}

uint64_t AviStoredFrameSize(const std::vector<uint8_t>& format) {
  BitmapHeader header;
  // A format that is too short, or a width of 0 or less, answers 0.
  if (!ReadBitmapHeader(format, header) || header.width <= 0) return 0;
  return StoredRowSize(uint32_t(header.width), header.bitCount) * HeightOf(header.height);
}

AviFile::~AviFile() { Close(); }

void AviFile::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_fileSize = 0;
  m_streams.clear();
}

int32_t AviFile::Open(const std::string& path) {
  Close();
  m_file = std::fopen(ToNativePath(path).c_str(), "rb");
  // Opening a directory for reading can succeed, so it is ruled out separately. Close also
  // releases the handle in that case.
  if (!m_file || IsDirectory(path)) {
    Close();
    return kAviFileOpen;
  }
  int32_t result = Parse();
  // A failed parse may leave some streams behind; closing drops them, so a file is either fully
  // open or empty.
  if (result != kAviOk) Close();
  return result;
}

bool AviFile::ReadAt(uint64_t pos, void* out, size_t size) const {
  // Compares with the bytes left instead of adding pos and size, so a huge value cannot wrap round
  // and pass.
  if (pos > m_fileSize || size > m_fileSize - pos) return false;
  if (fseeko(m_file, static_cast<off_t>(pos), SEEK_SET) != 0) return false;
  return std::fread(out, 1, size, m_file) == size;
}

int32_t AviFile::ReadChunkHeader(uint64_t pos, uint64_t end, uint32_t& id, uint32_t& size) {
  uint8_t header[8];
  if (!ReadAt(pos, header, 8)) return kAviFileRead;
  id = Le32(header);
  size = Le32(header + 4);
  uint64_t dataEnd = pos + 8 + size;
  // The two limits give different errors: past the end of the file means data is missing, past the
  // enclosing list means the structure contradicts itself.
  if (dataEnd > m_fileSize) return kAviFileRead;
  if (dataEnd > end) return kAviBadFormat;
  return kAviOk;
}

int32_t AviFile::Parse() {
  if (fseeko(m_file, 0, SEEK_END) != 0) return kAviFileRead;
  off_t size = ftello(m_file);
  if (size < 0) return kAviFileRead;
  m_fileSize = static_cast<uint64_t>(size);

  uint8_t riff[12];
  if (!ReadAt(0, riff, sizeof riff)) return kAviFileRead;
  // Not RIFF at all is a bad format; a RIFF file of another form is one that has no handler here.
  if (Le32(riff) != kRiff) return kAviBadFormat;
  if (Le32(riff + 8) != kAviForm) return kAviNoHandler;
  // A file cut short keeps what it holds; chunks reaching past its end fail.
  uint64_t riffEnd = std::min<uint64_t>(8 + uint64_t(Le32(riff + 4)), m_fileSize);

  bool haveHeaders = false;
  bool haveMovi = false;
  uint64_t moviStart = 0, moviEnd = 0, indexOffset = 0;
  uint32_t indexSize = 0;
  bool haveIndex = false;
  for (uint64_t pos = 12; pos + 8 <= riffEnd;) {
    uint32_t id, chunkSize;
    if (int32_t r = ReadChunkHeader(pos, riffEnd, id, chunkSize)) return r;
    uint64_t dataEnd = pos + 8 + chunkSize;
    if (id == kList) {
      uint8_t type[4];
      if (chunkSize < 4) return kAviBadFormat;
      if (!ReadAt(pos + 8, type, 4)) return kAviFileRead;
      if (Le32(type) == kHeaderList && !haveHeaders) {
        if (int32_t r = ParseHeaderList(pos + 12, dataEnd)) return r;
        haveHeaders = true;
      } else if (Le32(type) == kMoviList && !haveMovi) {
        // Points at the list's type field, not at its first chunk, because index offsets may count
        // from there; the first chunk is 4 bytes further on.
        moviStart = pos + 8;
        moviEnd = dataEnd;
        haveMovi = true;
      }
    } else if (id == kIndex && !haveIndex) {
      indexOffset = pos + 8;
      indexSize = chunkSize;
      haveIndex = true;
    }
    // Chunks start at even offsets: one of 5 data bytes is followed by a pad byte that its size
    // does not count.
    pos = dataEnd + (chunkSize & 1);
  }
  if (!haveHeaders || !haveMovi || m_streams.empty()) return kAviBadFormat;
  if (int32_t r = CheckFrameSizes()) return r;

  bool indexed = false;
  if (haveIndex) {
    // An index that contradicts the file fails the open. Only a missing index, or one without data
    // entries, leads to the walk.
    if (int32_t r = ReadIndex(moviStart, indexOffset, indexSize, indexed)) return r;
  }
  if (!indexed) return WalkMovi(moviStart + 4, moviEnd);
  return kAviOk;
}

int32_t AviFile::ParseHeaderList(uint64_t begin, uint64_t end) {
  for (uint64_t pos = begin; pos + 8 <= end;) {
    uint32_t id, size;
    if (int32_t r = ReadChunkHeader(pos, end, id, size)) return r;
    if (id == kList && size >= 4) {
      uint8_t type[4];
      if (!ReadAt(pos + 8, type, 4)) return kAviFileRead;
      if (Le32(type) == kStreamList) {
        if (int32_t r = ParseStreamList(pos + 12, pos + 8 + size)) return r;
      }
    }
    pos += 8 + uint64_t(size) + (size & 1);
  }
  return kAviOk;
}

int32_t AviFile::ParseStreamList(uint64_t begin, uint64_t end) {
  Stream stream;
  bool haveHeader = false;
  for (uint64_t pos = begin; pos + 8 <= end;) {
    uint32_t id, size;
    if (int32_t r = ReadChunkHeader(pos, end, id, size)) return r;
    if (id == kStreamHeader && !haveHeader) {
      if (size < kStreamHeaderMinimum) return kAviBadFormat;
      uint8_t h[kStreamHeaderMinimum];
      if (!ReadAt(pos + 8, h, sizeof h)) return kAviFileRead;
      stream.header.type = Le32(h);
      stream.header.handler = Le32(h + 4);
      stream.header.scale = Le32(h + 20);
      stream.header.rate = Le32(h + 24);
      stream.header.start = Le32(h + 28);
      stream.header.length = Le32(h + 32);
      haveHeader = true;
    } else if (id == kStreamFormat && stream.format.empty()) {
      // The size is checked against the file above, so this allocation is too.
      stream.format.resize(size);
      if (size && !ReadAt(pos + 8, stream.format.data(), size)) return kAviFileRead;
    }
    pos += 8 + uint64_t(size) + (size & 1);
  }
  if (!haveHeader) return kAviBadFormat;
  // The place in m_streams is the stream number that chunk ids refer to. That is why a stream list
  // without a header is an error: skipping it would shift the numbers of later streams.
  m_streams.push_back(std::move(stream));
  return kAviOk;
}

int32_t AviFile::CheckFrameSizes() const {
  for (const Stream& s : m_streams) {
    if (s.header.type == kAviStreamVideo && AviStoredFrameSize(s.format) > kMaxFrameBytes) return kAviMemory;
  }
  return kAviOk;
}

void AviFile::AddChunk(uint32_t id, uint64_t offset, uint32_t size) {
  int stream = ChunkStream(id);
  // Chunks are kept in the order they are found, which becomes the sample order. Ids that name no
  // known stream are dropped.
  if (stream >= 0 && size_t(stream) < m_streams.size()) m_streams[stream].chunks.push_back({offset, size});
}

// Index entries give chunk positions either from the "movi" list's type field
// or from the start of the file; the first data entry tells which.
int32_t AviFile::ReadIndex(uint64_t moviStart, uint64_t offset, uint32_t size, bool& used) {
  // A partial entry at the end is ignored: 40 bytes make 2 entries of 16.
  size_t count = size / kIndexEntrySize;
  used = false;
  if (count == 0) return kAviOk;
  std::vector<uint8_t> entries(count * kIndexEntrySize);
  if (!ReadAt(offset, entries.data(), entries.size())) return kAviFileRead;

  uint64_t base = 0;
  bool baseKnown = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = &entries[i * kIndexEntrySize];
    uint32_t id = Le32(e);
    if ((Le32(e + 4) & kIndexEntryIsList) || id == kRecordList) continue;
    uint32_t chunkOffset = Le32(e + 8);
    if (!baseKnown) {
      uint8_t found[4];
      // The right base is the one where the entry's own id stands in the file. With moviStart 2000
      // and a first chunk at 2004, a relative index says 4 and an absolute one 2004; both give
      // data at 2012.
      if (ReadAt(moviStart + chunkOffset, found, 4) && Le32(found) == id) {
        base = moviStart;
      } else if (ReadAt(chunkOffset, found, 4) && Le32(found) == id) {
        base = 0;
      } else {
        return kAviBadFormat;
      }
      baseKnown = true;
    }
    uint64_t data = base + chunkOffset + 8;
    uint32_t chunkSize = Le32(e + 12);
    if (data > m_fileSize || chunkSize > m_fileSize - data) return kAviFileRead;
    AddChunk(id, data, chunkSize);
  }
  // Stays false when the index held nothing but list entries, and Parse then walks the list
  // instead.
  used = baseKnown;
  return kAviOk;
}

int32_t AviFile::WalkMovi(uint64_t begin, uint64_t end) {
  // Data chunks stand directly in "movi" or one level down in "rec " lists.
  uint64_t outerPos = begin;
  uint64_t recordPos = 0, recordEnd = 0;
  for (;;) {
    bool inRecord = recordPos + 8 <= recordEnd;
    // A reference, so the step at the end of the loop moves whichever position was in use. On
    // entering a record it moves outerPos past the whole record, ready for when the record runs
    // out.
    uint64_t& pos = inRecord ? recordPos : outerPos;
    uint64_t listEnd = inRecord ? recordEnd : end;
    if (!inRecord && pos + 8 > end) break;
    uint32_t id, size;
    if (int32_t r = ReadChunkHeader(pos, listEnd, id, size)) return r;
    if (id == kList) {
      uint8_t type[4];
      if (size >= 4 && !inRecord) {
        if (!ReadAt(pos + 8, type, 4)) return kAviFileRead;
        if (Le32(type) == kRecordList) {
          recordPos = pos + 12;
          recordEnd = pos + 8 + size;
        }
      }
    } else {
      AddChunk(id, pos + 8, size);
    }
    pos += 8 + uint64_t(size) + (size & 1);
  }
  return kAviOk;
}

int AviFile::GetStream(uint32_t type, int index) const {
  for (size_t i = 0; i < m_streams.size(); ++i) {
    // The index counts down only on streams of the wanted type, since && stops at the first false:
    // index 1 finds the second such stream.
    if (m_streams[i].header.type == type && index-- == 0) return static_cast<int>(i);
  }
  return -1;
}

int64_t AviFile::SampleToTime(int stream, int64_t sample) const {
  const AviStreamHeader& h = m_streams[stream].header;
  if (h.rate == 0 || h.scale == 0 || sample <= 0) return 0;
  unsigned __int128 scaled = static_cast<unsigned __int128>(sample) * h.scale * 1000u;
  // Rounds up so that TimeToSample, which rounds down, finds the same sample again at ordinary
  // frame rates. At 30 per second sample 1 is 34 ms, and 34 * 30 / 1000 gives 1; 33 ms would give
  // 0.
  unsigned __int128 time = (scaled + h.rate - 1) / h.rate;
  return time > INT64_MAX ? INT64_MAX : static_cast<int64_t>(time);
}

int64_t AviFile::TimeToSample(int stream, int64_t milliseconds) const {
  const AviStreamHeader& h = m_streams[stream].header;
  if (h.rate == 0 || h.scale == 0 || milliseconds <= 0) return 0;
  unsigned __int128 scaled = static_cast<unsigned __int128>(milliseconds) * h.rate;
  unsigned __int128 sample = scaled / (static_cast<unsigned __int128>(h.scale) * 1000u);
  return sample > INT64_MAX ? INT64_MAX : static_cast<int64_t>(sample);
}

bool AviFile::ReadChunk(int stream, size_t chunk, uint8_t* out, size_t size) const {
  const Chunk& c = m_streams[stream].chunks[chunk];
  // Reading less than the whole chunk is allowed, more is refused. The stream and chunk numbers
  // are not checked here; callers must pass valid ones.
  return size <= c.size && ReadAt(c.offset, out, size);
}

bool AviFrameDecoder::Open(const AviFile& file, int stream) {
  Close();
  BitmapHeader header;
  if (!ReadBitmapHeader(file.GetStreamFormat(stream), header)) return false;
  // Accepts uncompressed bitmaps only. The bit depth is not tested until GetFrame, which answers
  // kFrameMissing for depths that are not whole bytes.
  if (header.compression != 0 || header.width <= 0 || header.height == 0) return false;
  m_file = &file;
  m_stream = stream;
  m_width = static_cast<uint32_t>(header.width);
  m_height = HeightOf(header.height);
  m_bitCount = header.bitCount;
  return true;
}

void AviFrameDecoder::Close() {
  m_file = nullptr;
  m_stream = -1;
  m_width = m_height = 0;
  m_bitCount = 0;
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(m_frame);
  std::vector<uint8_t>().swap(m_stored);
}

// On success *rows points into m_frame and holds until the next GetFrame or Close. Rows stay in
// the order the file stores them.
AviFrameDecoder::Result AviFrameDecoder::GetFrame(int64_t sample, const uint8_t** rows) {
  if (!m_file || m_bitCount % 8 != 0 || m_bitCount == 0) return kFrameMissing;
  // Chunks count from the stream's start: with start 10, sample 12 is chunk 2. Samples before the
  // start show chunk 0.
  int64_t chunk = sample - m_file->GetStreamHeader(m_stream).start;
  if (chunk < 0) chunk = 0;
  if (uint64_t(chunk) >= m_file->GetChunkCount(m_stream)) return kFrameMissing;
  // An empty chunk is a dropped frame: the one before stays on screen.
  while (m_file->GetChunkSize(m_stream, chunk) == 0) {
    // Nothing but empty chunks back to the beginning, so there is no earlier frame to repeat.
    if (chunk == 0) return kFrameMissing;
    --chunk;
  }

  uint64_t storedRow = StoredRowSize(m_width, m_bitCount);
  uint64_t packedRow = uint64_t(m_width) * (m_bitCount / 8);
  uint64_t stored = storedRow * m_height;
  // The frame size was limited when the file was opened, so these fit.
  if (m_file->GetChunkSize(m_stream, chunk) < stored) return kFrameShort;
  m_frame.resize(packedRow * m_height);
  // Without padding the chunk is read straight into the frame; otherwise it goes through m_stored
  // and each row is copied without its pad bytes.
  if (storedRow == packedRow) {
    if (!m_file->ReadChunk(m_stream, chunk, m_frame.data(), m_frame.size())) return kFrameReadError;
  } else {
    m_stored.resize(stored);
    if (!m_file->ReadChunk(m_stream, chunk, m_stored.data(), m_stored.size())) return kFrameReadError;
    for (uint32_t y = 0; y < m_height; ++y) {
      std::memcpy(&m_frame[y * packedRow], &m_stored[y * storedRow], packedRow);
    }
  }
  *rows = m_frame.data();
  return kFrameOk;
}

}  // namespace Platform
