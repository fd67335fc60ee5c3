#include "graphics/textures/ImageFile.h"

#include <irrlicht.h>

#include <cstdio>
#include <memory>

#include "platform/FileSystem.h"

using namespace irr;

namespace {

// The 3D engine's file writer buffers what it is given and closes the file
// without asking whether the rest reached it, so that a full disk cuts the
// file short unseen. This one writes through at once and remembers whether
// any write, or the close, failed. It answers to the name of the file it
// stands for, whose extension the writers go by.
class CCheckedWriteFile final : public io::IWriteFile {
 public:
  CCheckedWriteFile(std::FILE* file, const io::path& name) : m_file(file), m_name(name) {
    std::setvbuf(m_file, nullptr, _IONBF, 0);
  }
  ~CCheckedWriteFile() override {
    if (m_file != nullptr) std::fclose(m_file);
  }
  CCheckedWriteFile(const CCheckedWriteFile&) = delete;
  CCheckedWriteFile& operator=(const CCheckedWriteFile&) = delete;

  s32 write(const void* buffer, u32 sizeToWrite) override {
    const size_t written = std::fwrite(buffer, 1, sizeToWrite, m_file);
    if (written != sizeToWrite) m_failed = true;
    return static_cast<s32>(written);
  }
  bool seek(long finalPos, bool relativeMovement) override {
    return std::fseek(m_file, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
  }
  long getPos() const override { return std::ftell(m_file); }
  const io::path& getFileName() const override { return m_name; }

  // Closes the file: whether everything written reached it.
  bool Close() {
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed && !m_failed;
  }

 private:
  std::FILE* m_file;
  io::path m_name;
  bool m_failed = false;
};

}  // namespace

bool WriteImageFile(video::IVideoDriver* driver, video::IImage* image, const std::string& fileName) {
  const io::path name(fileName.c_str());
  // Written through a link, to the file it leads to; a read-only file is
  // left alone, as when it was written over in place.
  std::string replaced, temporary;
  if (!Platform::FileToReplace(fileName, replaced) || !Platform::CreateFileBeside(replaced, temporary)) return false;
  bool written = false;
  // The new file goes however this ends, out of memory too (the writers
  // allocate): each one left behind would hold one of the names beside the
  // file until none is left. Its name is already the system's, so removing
  // it needs no memory.
  try {
    // Each writer that takes the extension in turn, the last added first, as
    // the 3D engine asks them.
    for (u32 i = driver->getImageWriterCount(); i-- > 0 && !written;) {
      video::IImageWriter* writer = driver->getImageWriter(i);
      if (writer == nullptr || !writer->isAWriteableFileExtension(name)) continue;
      // Closed here should the writer's file not be made.
      std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened(std::fopen(temporary.c_str(), "wb"), std::fclose);
      if (opened == nullptr) break;
      CCheckedWriteFile out(opened.get(), name);
      opened.release();
      written = writer->writeImage(&out, image);
      written = out.Close() && written;
    }
    if (written && std::rename(temporary.c_str(), replaced.c_str()) == 0) return true;
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  std::remove(temporary.c_str());
  return false;
}
