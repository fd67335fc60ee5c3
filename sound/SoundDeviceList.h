#pragma once

#include <string>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

// Every OpenAL entry point the device list loads for itself, in lookup order.
#define Q47_OPENAL_ENTRY_POINTS(X)                                                                    \
  X(alEnable) X(alDisable) X(alIsEnabled) X(alGetBoolean) X(alGetInteger) X(alGetFloat)               \
  X(alGetDouble) X(alGetBooleanv) X(alGetIntegerv) X(alGetFloatv) X(alGetDoublev) X(alGetString)      \
  X(alGetError) X(alIsExtensionPresent) X(alGetProcAddress) X(alGetEnumValue) X(alListeneri)          \
  X(alListenerf) X(alListener3f) X(alListenerfv) X(alGetListeneri) X(alGetListenerf)                  \
  X(alGetListener3f) X(alGetListenerfv) X(alGenSources) X(alDeleteSources) X(alIsSource)              \
  X(alSourcei) X(alSourcef) X(alSource3f) X(alSourcefv) X(alGetSourcei) X(alGetSourcef)               \
  X(alGetSourcefv) X(alSourcePlayv) X(alSourceStopv) X(alSourcePlay) X(alSourcePause)                 \
  X(alSourceStop) X(alGenBuffers) X(alDeleteBuffers) X(alIsBuffer) X(alBufferData) X(alGetBufferi)    \
  X(alGetBufferf) X(alSourceQueueBuffers) X(alSourceUnqueueBuffers) X(alDistanceModel)                \
  X(alDopplerFactor) X(alDopplerVelocity) X(alcGetString) X(alcGetIntegerv) X(alcOpenDevice)         \
  X(alcCloseDevice) X(alcCreateContext) X(alcMakeContextCurrent) X(alcProcessContext)                 \
  X(alcGetCurrentContext) X(alcGetContextsDevice) X(alcSuspendContext) X(alcDestroyContext)           \
  X(alcGetError) X(alcIsExtensionPresent) X(alcGetProcAddress) X(alcGetEnumValue)

// The OpenAL entry points of the library the device list loaded; all null
// until loaded. The table holds its own reference to the library, so that
// two lists never unload each other's.
struct OpenALFunctionTable {
#define Q47_OPENAL_SLOT(name) decltype(&::name) name = nullptr;
  Q47_OPENAL_ENTRY_POINTS(Q47_OPENAL_SLOT)
#undef Q47_OPENAL_SLOT
  void* library = nullptr;
};

// Loads the library (null: the environment variable Q47_OPENAL_LIBRARY, else
// "libopenal.so.1") and fills the table. A missing entry point is named on the
// debugger output and fails the load; the library then stays loaded until
// the table is unloaded.
bool LoadOpenALFunctionTable(const char* libraryName, OpenALFunctionTable* table);
void UnloadOpenALFunctionTable(OpenALFunctionTable* table);

// One usable OpenAL device as it reported itself when it was opened.
struct SoundDeviceInfo {
  std::string name;
  int majorVersion = 0;
  int minorVersion = 0;
  int maxSources = 0;
  std::vector<std::string> extensions;
};

// The OpenAL devices present when the sound engine first needed them (before
// it opened one of its own), each opened once with a context to learn its
// version, extensions and how many sources it gives. Never refreshed.
class CSoundDeviceList {
 public:
  CSoundDeviceList();
  ~CSoundDeviceList();
  CSoundDeviceList(const CSoundDeviceList&) = delete;
  CSoundDeviceList& operator=(const CSoundDeviceList&) = delete;

  int GetCount() const { return static_cast<int>(m_devices.size()); }
  // Null outside the list.
  const char* GetName(int index) const;
  // Leaves the outputs alone outside the list.
  void GetVersion(int index, int& major, int& minor) const;
  int GetMaxSources(int index) const;
  // Compared without regard to case; false outside the list.
  bool IsExtensionSupported(int index, const std::string& name) const;
  // The list position of the system's default device; 0 when that device is
  // not in the list.
  int GetDefaultIndex() const { return m_defaultIndex; }

  // Sources are generated one by one up to this many.
  static constexpr int kMaxProbedSources = 256;

 private:
  bool IsValid(int index) const { return index >= 0 && index < GetCount(); }
  int FindEntry(const std::string& name) const;
  void Probe(ALCdevice* device, const std::string& specifier);
  int CountSources();

  OpenALFunctionTable m_al;
  std::vector<SoundDeviceInfo> m_devices;
  int m_defaultIndex = 0;
};
