#pragma once

#include <cstddef>

// Only the declarations and the decoder state's layout: the library itself is
// loaded at run time and never linked.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// The Ogg Vorbis file library's entry points, process-wide; null while the
// library is not loaded. All eight must be present for sound to start, though
// three of them are never called.
struct VorbisFunctions {
  decltype(&::ov_clear) ov_clear = nullptr;
  decltype(&::ov_read) ov_read = nullptr;
  decltype(&::ov_pcm_total) ov_pcm_total = nullptr;
  decltype(&::ov_info) ov_info = nullptr;
  decltype(&::ov_comment) ov_comment = nullptr;
  decltype(&::ov_open_callbacks) ov_open_callbacks = nullptr;
  decltype(&::ov_pcm_seek) ov_pcm_seek = nullptr;
  decltype(&::ov_raw_total) ov_raw_total = nullptr;
};

extern VorbisFunctions g_vorbis;

// Loads the library (the environment variable Q47_VORBISFILE_LIBRARY names
// it, else "libvorbisfile.so.3") and looks up the entry points. Null, with
// nothing left loaded, when the library or any entry point is missing.
void* LoadVorbisLibrary();
// Clears the entry points and frees the library.
void FreeVorbisLibrary(void* library);

// The file callbacks given to the library: the data source is a C run-time
// file. Offsets are 64-bit both ways.
size_t VorbisReadCallback(void* destination, size_t size, size_t count, void* source);
int VorbisSeekCallback(void* source, ogg_int64_t offset, int origin);
int VorbisCloseCallback(void* source);
long VorbisTellCallback(void* source);

// Opens the file into the decoder state; false when the file cannot be opened
// or holds no Vorbis stream, and then nothing stays open.
bool OpenVorbisFile(const char* path, OggVorbis_File* file);
