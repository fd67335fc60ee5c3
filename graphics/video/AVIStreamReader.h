#pragma once

#include <string>

#include "graphics/video/VideoStreamReader.h"
#include "platform/AviFile.h"

// A video stream of an uncompressed AVI file (16, 24 or 32 bits per pixel),
// with an optional PCM audio stream whose properties it reports. Its
// messages name the reader class scripts have always seen in them.
class CAVIStreamReader : public CVideoStreamReader {
 public:
  // Opens the file, found through the search paths, and fills the fields;
  // throws CQ47Error on every failure.
  explicit CAVIStreamReader(const std::string& fileName);
  ~CAVIStreamReader() override;
  CAVIStreamReader(const CAVIStreamReader&) = delete;
  CAVIStreamReader& operator=(const CAVIStreamReader&) = delete;

  // The pixel rows of the frame shown at a time in milliseconds: packed,
  // bottom row first as AVI stores them. Valid until the next call or Close.
  // Throws CQ47Error when the reader is closed, the time is not below the
  // total time, or the frame's data is missing or short.
  const void* getFrameData(uint32_t time);

  void Close();

 private:
  void OpenVideo(const std::string& path);
  void OpenAudio(const std::string& path);

  Platform::AviFile m_file;
  int m_videoStream = -1;
  Platform::AviFrameDecoder m_decoder;
  int m_audioStream = -1;
};
