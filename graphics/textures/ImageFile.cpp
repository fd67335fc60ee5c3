#include "graphics/textures/ImageFile.h"

#include <irrlicht.h>

#include <cstdio>
#include <memory>

#include "platform/FileBeside.h"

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
  // Written beside the file and renamed into place (Platform::CFileBeside).
  Platform::CFileBeside file;
  if (!file.Open(fileName)) return false;
  bool written = false;
  // Each writer that takes the extension in turn, the last added first, as
  // the 3D engine asks them.
  for (u32 i = driver->getImageWriterCount(); i-- > 0 && !written;) {
    video::IImageWriter* writer = driver->getImageWriter(i);
    if (writer == nullptr || !writer->isAWriteableFileExtension(name)) continue;
    // Closed here should the writer's file find no memory to be made.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(file.OpenStream(), std::fclose);
    if (out == nullptr) break;
    CCheckedWriteFile checked(out.get(), name);
    out.release();
    written = writer->writeImage(&checked, image);
    written = checked.Close() && written;
  }
  return written && file.Commit();
}
