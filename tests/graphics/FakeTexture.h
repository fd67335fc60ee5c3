#pragma once

#include <irrlicht.h>

#include <cstdint>
#include <cstring>
#include <vector>

// A texture whose pixels live in plain memory, with a pitch of the test's
// choosing: the writers are tested on it without a video driver.
class FakeTexture : public irr::video::ITexture {
 public:
  FakeTexture(irr::u32 width, irr::u32 height, irr::video::ECOLOR_FORMAT format, irr::u32 pitch)
      : ITexture("fake"), m_size(width, height), m_format(format), m_pitch(pitch), m_memory(pitch * height, 0xEE) {}

  void* lock(irr::video::E_TEXTURE_LOCK_MODE, irr::u32) override { return lockable ? m_memory.data() : nullptr; }
  void unlock() override {}
  const irr::core::dimension2d<irr::u32>& getOriginalSize() const override { return m_size; }
  const irr::core::dimension2d<irr::u32>& getSize() const override { return m_size; }
  irr::video::E_DRIVER_TYPE getDriverType() const override { return irr::video::EDT_NULL; }
  irr::video::ECOLOR_FORMAT getColorFormat() const override { return m_format; }
  irr::u32 getPitch() const override { return m_pitch; }
  void regenerateMipMapLevels(void*) override {}

  uint8_t* Memory() { return m_memory.data(); }
  bool lockable = true;  // false: lock gives no memory, as some drivers' textures do
  uint32_t Pixel32(irr::u32 x, irr::u32 y) const {
    uint32_t v;
    std::memcpy(&v, &m_memory[y * m_pitch + x * 4], 4);
    return v;
  }
  uint16_t Pixel16(irr::u32 x, irr::u32 y) const {
    uint16_t v;
    std::memcpy(&v, &m_memory[y * m_pitch + x * 2], 2);
    return v;
  }

 private:
  irr::core::dimension2d<irr::u32> m_size;
  irr::video::ECOLOR_FORMAT m_format;
  irr::u32 m_pitch;
  std::vector<uint8_t> m_memory;
};
