#pragma once

#include <cstdint>

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

// What a video stream tells about itself: frame size, the colour format of its
// decoded frames (the 3D engine's numbers: 0 A1R5G5B5, 2 R8G8B8, 3 A8R8G8B8),
// frame time and duration in milliseconds, and the properties of an
// accompanying PCM audio stream.
class CVideoStreamReader {
 public:
  virtual ~CVideoStreamReader() = default;

  void GetDimensions(uint32_t& width, uint32_t& height) const {
    width = m_width;
    height = m_height;
  }
  int32_t GetColorFormat() const { return m_colorFormat; }
  uint32_t GetFrameTime() const { return m_frameTime; }
  uint32_t GetTotalTime() const { return m_totalTime; }
  // Readers refuse streams whose frame time would be 0.
  uint32_t GetFramesPerSecond() const { return 1000 / m_frameTime; }

  uint8_t GetAudioChannels() const { return m_audioChannels; }
  uint32_t GetAudioSampleRate() const { return m_audioSampleRate; }
  uint32_t GetAudioBlockAlign() const { return m_audioBlockAlign; }
  uint32_t GetAudioLength() const { return m_audioLength; }

  // Copies a frame of R8G8B8 pixels into locked texture memory, scaled by
  // the factors (nearest pixel): see WriteTextureWithScale.
  static void writeToTextureWithScale(const void* buffer, uint32_t width, uint32_t height, int32_t format,
                                      irr::video::ITexture* texture, void* memory, float scaleX, float scaleY,
                                      bool flip);

 protected:
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  int32_t m_colorFormat = 3;
  uint32_t m_frameTime = 0;
  uint32_t m_totalTime = 0;
  uint8_t m_audioChannels = 0;
  uint32_t m_audioSampleRate = 0;
  uint32_t m_audioBlockAlign = 0;
  uint32_t m_audioLength = 0;
};
