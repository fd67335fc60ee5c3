/*
 * Opens an AVI file and hands out its frames by time. The constructor opens the file, then the
 * video stream, which must exist, then the audio stream, which may be absent, and throws at the
 * first failure, so a constructed reader has its decoder open. getFrameData then turns a time into
 * a sample number for the decoder, until Close. Only the properties of the audio are taken, not
 * its data.
 */
#include "graphics/video/AVIStreamReader.h"

#include <algorithm>

#include "core/Q47Error.h"
#include "host/app/Application.h"

namespace {

// Streams are looked for among the first hundred of their type, as the
// stream numbers of AVI chunk ids go no further.
constexpr int kMaxStreamIndex = 100;
constexpr size_t kBitmapHeaderSize = 40;
constexpr uint16_t kWaveFormatPcm = 1;
// A shorter frame time would be 0 ms.
constexpr uint32_t kMaxFramesPerSecond = 1000;

int FindStream(const Platform::AviFile& file, uint32_t type) {
  for (int index = 0; index < kMaxStreamIndex; ++index) {
    int stream = file.GetStream(type, index);
    // The result is the stream's number in the file, not its index within the type. A negative
    // answer does not end the search.
    if (stream >= 0) return stream;
  }
  return -1;
}

}  // namespace

CAVIStreamReader::CAVIStreamReader(const std::string& fileName) {
  std::string path = GetApplicationInstance()->FindFile(fileName);
  const char* name = fileName.c_str();
  // Messages here carry the name as the caller gave it; OpenVideo and OpenAudio are passed the
  // path that was found.
  switch (m_file.Open(path)) {
    case Platform::kAviOk:
      break;
    case Platform::kAviNoHandler:
      throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] AVI %s no handler", name);
    case Platform::kAviBadFormat:
      throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] AVI %s has bad format", name);
    case Platform::kAviMemory:
      throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] AVI %s memory error", name);
    case Platform::kAviFileRead:
      throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] AVI %s file i/o error", name);
    case Platform::kAviFileOpen:
      throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] AVI %s file could not be opened", name);
    default:
      throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] Unknown AVI error", true);
  }
  // If either call throws, the destructor does not run, as construction is unfinished; releasing
  // the file and decoder is then left to the destructors of those members.
  OpenVideo(path);
  OpenAudio(path);
}

CAVIStreamReader::~CAVIStreamReader() { Close(); }

void CAVIStreamReader::OpenVideo(const std::string& path) {
  const char* name = path.c_str();
  m_videoStream = FindStream(m_file, Platform::kAviStreamVideo);
  if (m_videoStream < 0) {
    throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] Video stream not found in AVI file %s", name);
  }
  if (m_file.GetStreamFormat(m_videoStream).size() < kBitmapHeaderSize) {
    throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] AVI video stream read error: %s", name);
  }
  if (!m_decoder.Open(m_file, m_videoStream)) {
    throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] AVI getframeopen %s ", name);
  }
  // The numbers chosen agree with GetBytesPerPixel, which gives 2, 3 and 4 bytes for them, so a
  // frame can go to WriteTexture with this format.
  switch (m_decoder.GetBitCount()) {
    case 16: m_colorFormat = 0; break;
    case 24: m_colorFormat = 2; break;
    case 32: m_colorFormat = 3; break;
    default:
      throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] Unsupported bit depth for streaming AVI file %s ",
                      name);
  }
  // The frames' real size is the format's; the main header may differ.
  m_width = m_decoder.GetWidth();
  m_height = m_decoder.GetHeight();

  const Platform::AviStreamHeader& header = m_file.GetStreamHeader(m_videoStream);
  // A zero scale must be refused before it divides. A rate below the scale would come to 0 frames
  // per second and make the next division fail.
  if (header.scale == 0 || header.rate < header.scale || header.rate / header.scale > kMaxFramesPerSecond) {
    throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] Unsupported frame rate for streaming AVI file %s",
                    name);
  }
  // Both divisions drop their fraction: a rate of 30000 over a scale of 1001 gives 29, and so 34
  // ms. The test above keeps the result between 1 and 1000.
  m_frameTime = 1000 / (header.rate / header.scale);
  // The end counts from the stream's start: 50 frames starting at sample 10 end at the time of
  // sample 60.
  int64_t total = m_file.SampleToTime(m_videoStream, int64_t(header.length) + header.start);
  // A longer duration is held at the 32-bit maximum instead of wrapping to a short one.
  m_totalTime = static_cast<uint32_t>(std::min<int64_t>(total, UINT32_MAX));
}

void CAVIStreamReader::OpenAudio(const std::string& path) {
  m_audioStream = FindStream(m_file, Platform::kAviStreamAudio);
  // A silent file is no error: the audio fields keep their zeros.
  if (m_audioStream < 0) return;
  Platform::AviWaveFormat wave;
  if (!Platform::AviReadWaveFormat(m_file.GetStreamFormat(m_audioStream), wave)) {
    throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] AVI audio stream read error: %s ", path.c_str());
  }
  // Any other audio format refuses the whole file, even though its video has already opened.
  if (wave.formatTag != kWaveFormatPcm) {
    m_audioStream = -1;
    throw CQ47Error("[CAVIStreamReaderWin32::CAVIStreamReaderWin32] Cannot read AVI audio data because format is not PCM",
                    true);
  }
  m_audioChannels = static_cast<uint8_t>(wave.channels);
  m_audioSampleRate = wave.samplesPerSecond;
  m_audioBlockAlign = wave.blockAlign;
  m_audioLength = m_file.GetStreamHeader(m_audioStream).length;
}

const void* CAVIStreamReader::getFrameData(uint32_t time) {
  if (!m_file.IsOpen()) {
    throw CQ47Error("[CAVIStreamReaderWin32::getFrameData] Cannot get AVI frame because avi file object is invalid", true);
  }
  if (time >= m_totalTime) {
    throw CQ47Error(
        "[CAVIStreamReaderWin32::getFrameData] Cannot get AVI frame because time is greater than video duration", true);
  }
  const Platform::AviStreamHeader& header = m_file.GetStreamHeader(m_videoStream);
  int64_t first = header.start;
  // With start 10 and length 50 the range is 10 to 59. For a length of 0 the maximum keeps last
  // equal to first, since std::clamp is undefined when the upper bound is below the lower.
  int64_t last = first + std::max<int64_t>(int64_t(header.length) - 1, 0);
  int64_t sample = std::clamp(m_file.TimeToSample(m_videoStream, time), first, last);
  const uint8_t* rows = nullptr;
  switch (m_decoder.GetFrame(sample, &rows)) {
    case Platform::AviFrameDecoder::kFrameOk:
      return rows;
    case Platform::AviFrameDecoder::kFrameShort:
      throw CQ47Error(
          "[CAVIStreamReaderWin32::getFrameData] Cannot get AVI frame because frame data is shorter than the frame",
          true);
    case Platform::AviFrameDecoder::kFrameReadError:
      throw CQ47Error("[CAVIStreamReaderWin32::getFrameData] Cannot get AVI frame because frame data could not be read",
                      true);
    default:
      throw CQ47Error("[CAVIStreamReaderWin32::getFrameData] Cannot get AVI frame because frame data is missing", true);
  }
}

// The decoder was opened on m_file, so it closes first. The destructor calls this again after an
// explicit Close, so it must bear repeating. Size, format and times are left as they were and can
// still be asked for.
void CAVIStreamReader::Close() {
  m_decoder.Close();
  m_file.Close();
  m_videoStream = -1;
  m_audioStream = -1;
}
