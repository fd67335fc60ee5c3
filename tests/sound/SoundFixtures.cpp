/*
 * Builds WAVE files as byte strings from the inside out: fields are appended low byte first,
 * wrapped into chunks, and the chunks put behind a RIFF header. The values are not checked, so a
 * test can pass a zero rate or a foreign tag and get exactly that. Ogg files go straight to disk
 * through libvorbis, in a fixed order: headers, sample blocks, end signal, clean-up.
 */
#include "SoundFixtures.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace SoundFixtures {

// Takes exactly four bytes and no terminator, so a tag needs at least four characters; hence the
// space in "fmt ".
void AppendTag(std::string& out, const char* tag) { out.append(tag, 4); }

void Append16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// Low half first, so 44100 (0xAC44) becomes the bytes 44 AC 00 00.
void Append32(std::string& out, uint32_t value) {
  Append16(out, static_cast<uint16_t>(value & 0xFFFF));
  Append16(out, static_cast<uint16_t>(value >> 16));
}

std::string FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::string body;
  // Bytes per frame: 2 channels of 16 bits give 4, and at 22050 Hz a byte rate of 88200. Zero
  // channels also make this 0.
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  Append16(body, tag);
  Append16(body, channels);
  Append32(body, rate);
  Append32(body, rate * align);
  Append16(body, align);
  Append16(body, bits);
  return Chunk("fmt ", body);
}

std::string Chunk(const char* tag, const std::string& body) {
  std::string out;
  AppendTag(out, tag);
  // The size leaves out the pad byte: a body of 3 bytes records 3 but takes up 8 + 3 + 1 = 12.
  Append32(out, static_cast<uint32_t>(body.size()));
  out += body;
  if (body.size() & 1) out.push_back('\0');
  return out;
}

std::string Riff(const std::string& chunks, const char* riff, const char* wave) {
  std::string out;
  AppendTag(out, riff);
  // Counts the four bytes of the second tag but not the eight before it.
  Append32(out, static_cast<uint32_t>(chunks.size() + 4));
  AppendTag(out, wave);
  return out + chunks;
}

// The data begins at byte 44: 12 for RIFF, 24 for the format chunk and 8 for the data chunk's
// header. Tests cut files by that number.
std::string PcmWave(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate) {
  std::string data;
  for (int16_t sample : samples) Append16(data, static_cast<uint16_t>(sample));
  return Riff(FormatChunk(1, channels, rate, 16) + Chunk("data", data));
}

std::vector<int16_t> Ramp(size_t count) {
  std::vector<int16_t> samples(count);
  // Runs from -15005 to 15005 and starts over after 30011 samples.
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(static_cast<int>(i % 30011) - 15005);
  return samples;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << bytes;
}

bool WriteOgg(const std::string& path, int channels, long rate, double seconds) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&info);
    std::fclose(out);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // The serial number tells apart streams sharing a file; with a single one, its value is free.
  ogg_stream_init(&stream, 47);

  ogg_page page;
  ogg_packet packet;
  auto writePage = [&] {
    std::fwrite(page.header, 1, page.header_len, out);
    std::fwrite(page.body, 1, page.body_len, out);
  };
  {
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    // Flushing after the third header makes the audio begin on a new page, as Vorbis in Ogg
    // requires.
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) writePage();
  }

  const long total = static_cast<long>(seconds * rate);
  const long chunk = 1024;
  // 22050 frames take 21 rounds of 1024, one of 546 and a last one of 0, which must still drain
  // the encoder before the loop ends.
  for (long done = 0;;) {
    // A write of 0 frames tells the encoder the sound has ended.
    const long frames = std::min(chunk, total - done);
    if (frames > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
      for (long i = 0; i < frames; ++i) {
        // Counted from the start of the sound, so the sine runs on smoothly across chunks.
        const double phase = 2.0 * M_PI * 440.0 * static_cast<double>(done + i) / static_cast<double>(rate);
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = static_cast<float>(std::sin(phase) * (c + 1) / (channels + 1));
      }
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // Without a packet here, the output comes through the bitrate calls below.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) writePage();
      }
    }
    if (frames <= 0) break;
    done += frames;
  }
  while (ogg_stream_flush(&stream, &page) != 0) writePage();

  // The info goes last among the Vorbis objects, since the encoder state refers to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  std::fclose(out);
  return true;
}

}  // namespace SoundFixtures
