/*
 * Loads the Vorbis file library at run time and gives its decoder C files to read from. Loading
 * fills g_vorbis in one step or leaves it alone, and OpenVorbisFile refuses to work while it is
 * empty.
 */
#include "sound/VorbisLibrary.h"

#include <cstdio>
#include <cstdlib>

#include "platform/DynamicLibrary.h"
#include "platform/LargeFile.h"

VorbisFunctions g_vorbis;

namespace {

const char* VorbisLibraryName() {
  const char* name = std::getenv("Q47_VORBISFILE_LIBRARY");
  // A variable set to empty text counts as unset.
  return name && *name ? name : "libvorbisfile.so.3";
}

template <class T>
bool LookUpVorbis(void* library, T& slot, const char* name) {
  slot = reinterpret_cast<T>(Platform::GetLibrarySymbol(library, name));
  return slot != nullptr;
}

}  // namespace

void* LoadVorbisLibrary() {
  void* library = Platform::LoadLibrary(VorbisLibraryName());
  if (!library) return nullptr;
  // Gathered in a local first, so a library lacking one entry point never leaves g_vorbis half
  // filled.
  VorbisFunctions found;
  if (LookUpVorbis(library, found.ov_clear, "ov_clear") && LookUpVorbis(library, found.ov_read, "ov_read") &&
      LookUpVorbis(library, found.ov_pcm_total, "ov_pcm_total") && LookUpVorbis(library, found.ov_info, "ov_info") &&
      LookUpVorbis(library, found.ov_comment, "ov_comment") &&
      LookUpVorbis(library, found.ov_open_callbacks, "ov_open_callbacks") &&
      LookUpVorbis(library, found.ov_pcm_seek, "ov_pcm_seek") &&
      LookUpVorbis(library, found.ov_raw_total, "ov_raw_total")) {
    g_vorbis = found;
    return library;
  }
  Platform::FreeLibrary(library);
  return nullptr;
}

void FreeVorbisLibrary(void* library) {
  if (!library) return;
  // Cleared before the library is unloaded, so the pointers never refer to code that is gone.
  g_vorbis = VorbisFunctions();
  Platform::FreeLibrary(library);
}

size_t VorbisReadCallback(void* destination, size_t size, size_t count, void* source) {
  return std::fread(destination, size, count, static_cast<std::FILE*>(source));
}

int VorbisSeekCallback(void* source, ogg_int64_t offset, int origin) {
  return Platform::SeekFile64(static_cast<std::FILE*>(source), offset, origin);
}

int VorbisCloseCallback(void* source) { return std::fclose(static_cast<std::FILE*>(source)); }

long VorbisTellCallback(void* source) { return static_cast<long>(Platform::TellFile64(static_cast<std::FILE*>(source))); }

bool OpenVorbisFile(const char* path, OggVorbis_File* file) {
  if (!g_vorbis.ov_open_callbacks || !path) return false;
  std::FILE* source = std::fopen(path, "rb");
  if (!source) return false;
  const ov_callbacks callbacks = {VorbisReadCallback, VorbisSeekCallback, VorbisCloseCallback, VorbisTellCallback};
  // On success the decoder state owns the file, and ov_clear closes it through
  // VorbisCloseCallback. On failure it is still ours.
  if (g_vorbis.ov_open_callbacks(source, file, nullptr, 0, callbacks) != 0) {
    // The library leaves a file it refused open.
    std::fclose(source);
    return false;
  }
  return true;
}
