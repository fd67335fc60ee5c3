/*
 * Writes AVI files byte by byte from an AviSpec, along with the pictures that go into them.
 * BuildAvi nests the chunks from the inside out, since each size field needs finished contents,
 * and adds the index last, when the frame offsets are known. MakePicture produces packed pixels,
 * StoreFrame lays them out as a file does, and BottomUp gives the same row order without padding.
 * The spec is written as it stands, without checks, so damaged files can be built too.
 */
#include "AviWriter.h"

namespace {

// Puts the low byte first by shifting, so the result is the same whatever the machine's byte
// order.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
}
void Put16(std::string& s, uint16_t v) {
  s.push_back(char(v));
  s.push_back(char(v >> 8));
}

// The size counts the data without the pad byte: 3 bytes of data give a size of 3 but take 12
// bytes in all. The padding keeps the next chunk on an even offset.
std::string Chunk(const std::string& id, const std::string& data) {
  std::string s = id;
  Put32(s, uint32_t(data.size()));
  s += data;
  if (data.size() & 1) s.push_back('\0');
  return s;
}

// The list type belongs to the contents, so its four bytes are counted in the size.
std::string List(const std::string& type, const std::string& contents) { return Chunk("LIST", type + contents); }

std::string StreamHeader(const std::string& type, uint32_t scale, uint32_t rate, uint32_t start, uint32_t length) {
  std::string h = type;
  Put32(h, 0);  // handler
  Put32(h, 0);  // flags
  Put16(h, 0);  // priority
  Put16(h, 0);  // language
  Put32(h, 0);  // initial frames
  Put32(h, scale);
  Put32(h, rate);
  Put32(h, start);
  Put32(h, length);
  Put32(h, 0);           // suggested buffer size
  Put32(h, 0xFFFFFFFF);  // quality
  Put32(h, 0);           // sample size
  Put32(h, 0);           // frame rectangle
  Put32(h, 0);
  return Chunk("strh", h);
}

}  // namespace

std::string BuildAvi(const AviSpec& spec) {
  std::string avih;
  Put32(avih, 40000);
  for (int i = 0; i < 3; ++i) Put32(avih, 0);
  Put32(avih, uint32_t(spec.frames.size()));
  Put32(avih, 0);
  Put32(avih, spec.audio ? 2 : 1);
  Put32(avih, 0);
  Put32(avih, spec.mainHeaderWidth);
  Put32(avih, spec.mainHeaderHeight);
  for (int i = 0; i < 4; ++i) Put32(avih, 0);

  // A negative length means the real number of frames; another value can promise more samples than
  // there are chunks.
  uint32_t length = spec.length < 0 ? uint32_t(spec.frames.size()) : uint32_t(spec.length);
  std::string bitmap;
  Put32(bitmap, 40);
  Put32(bitmap, spec.width);
  // Zero means that no separate height was given. A negative height goes through the cast with its
  // bits unchanged and reads back as negative.
  Put32(bitmap, uint32_t(spec.formatHeight ? spec.formatHeight : int32_t(spec.height)));
  Put16(bitmap, 1);
  Put16(bitmap, spec.bitCount);
  Put32(bitmap, spec.compression);
  for (int i = 0; i < 5; ++i) Put32(bitmap, 0);
  std::string video = List("strl", StreamHeader("vids", spec.scale, spec.rate, spec.start, length) +
                                       Chunk("strf", bitmap));

  std::string wave;
  Put16(wave, spec.audioFormatTag);
  Put16(wave, 2);      // channels
  Put32(wave, 22050);  // samples per second
  Put32(wave, 88200);
  Put16(wave, 4);  // block align
  Put16(wave, 16);
  Put16(wave, 0);
  std::string audio = List("strl", StreamHeader("auds", 1, 22050, 0, 44100) + Chunk("strf", wave));

  // The digits are the stream's position in the header list, so they have to change together with
  // the order chosen in streams below.
  std::string video_id = spec.audio && spec.audioFirst ? "01db" : "00db";
  std::string audio_id = spec.audio && spec.audioFirst ? "00wb" : "01wb";
  std::string streams = !spec.audio ? video : spec.audioFirst ? audio + video : video + audio;
  std::string headers = List("hdrl", Chunk("avih", avih) + streams);

  // Chunks of the movi list and their offsets from its type field.
  std::string movi = "movi";
  std::string index;
  // Adds an entry of 16 bytes: id, flags, offset and size. Only video chunks get one; the audio
  // chunks stay out of the index.
  auto add = [&](const std::string& id, const std::string& data, uint32_t offset) {
    index += id;
    Put32(index, 0x10);
    Put32(index, offset);
    Put32(index, uint32_t(data.size()));
  };
  for (const std::string& frame : spec.frames) {
    std::string chunks = Chunk(video_id, frame);
    if (spec.audio) chunks += Chunk(audio_id, std::string(8, '\x11'));
    if (spec.recordLists) {
      // Skips "LIST", the size and "rec ", so the entry points at the video chunk inside the list:
      // the first lies at 4 + 12 = 16.
      uint32_t at = uint32_t(movi.size()) + 12;
      add(video_id, frame, at);
      movi += List("rec ", chunks);
    } else {
      // Taken before the chunk is appended. The first offset is 4, because "movi" itself is
      // counted.
      add(video_id, frame, uint32_t(movi.size()));
      movi += chunks;
    }
  }
  std::string junk = Chunk("JUNK", std::string(6, '\0'));
  // Adds up "RIFF", its size and "AVI ", then the headers and junk, then the 8 bytes of the list's
  // id and size. It must follow any change in the layout of body.
  uint32_t moviType = uint32_t(4 + 4 + 4 + headers.size() + junk.size() + 8);  // file offset of "movi"
  if (spec.index == AviSpec::kAbsoluteIndex) {
    std::string absolute;
    // Rebuilds each entry with only the offset in bytes 8 to 11 changed. The uint8_t casts keep
    // bytes above 127 from turning negative.
    for (size_t i = 0; i < index.size(); i += 16) {
      absolute += index.substr(i, 8);
      uint32_t offset = uint8_t(index[i + 8]) | uint8_t(index[i + 9]) << 8 | uint8_t(index[i + 10]) << 16 |
                        uint32_t(uint8_t(index[i + 11])) << 24;
      Put32(absolute, offset + moviType);
      absolute += index.substr(i + 12, 4);
    }
    index = absolute;
  }
  std::string body = "AVI " + headers + junk + Chunk("LIST", movi);
  if (spec.index != AviSpec::kNoIndex) body += Chunk("idx1", index);
  std::string file = "RIFF";
  // Counts what follows this field, so the file is 8 bytes longer than the number says.
  Put32(file, uint32_t(body.size()));
  return file + body;
}

// Bytes depend on seed, row, column and channel, so swapped rows or colours show. With seed 1 the
// first pixel starts 31, 102; values past 255 wrap.
std::string MakePicture(uint32_t width, uint32_t height, int bytesPerPixel, int seed) {
  std::string picture;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int b = 0; b < bytesPerPixel; ++b) picture.push_back(char(seed * 31 + y * 17 + x * 5 + b * 71));
  return picture;
}

std::string StoreFrame(const std::string& picture, uint32_t width, uint32_t height, int bytesPerPixel) {
  size_t row = size_t(width) * bytesPerPixel;
  // Rounds up to a multiple of four: 15 becomes 16, and 16 stays.
  size_t padded = (row + 3) / 4 * 4;
  std::string stored;
  // Tests before it decrements, so the unsigned y runs from height - 1 to 0 and a height of 0
  // gives an empty frame.
  for (uint32_t y = height; y-- > 0;) {
    stored += picture.substr(y * row, row);
    stored.append(padded - row, '\0');
  }
  return stored;
}

std::string BottomUp(const std::string& picture, uint32_t width, uint32_t height, int bytesPerPixel) {
  size_t row = size_t(width) * bytesPerPixel;
  std::string rows;
  for (uint32_t y = height; y-- > 0;) rows += picture.substr(y * row, row);
  return rows;
}
