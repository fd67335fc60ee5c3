// An OpenAL library with four enumerated devices, for the device list: the
// first cannot be opened, the third reports the same specifier as the second,
// and the fourth is the system default. Every device gives sources without
// end and has "EAX2.0". Only the calls the list makes do anything; the other
// entry points exist so that the whole table loads.
//
// Written without OpenAL's headers, whose declarations the dummies would
// contradict; the types are OpenAL's as the C calling convention sees them.
// The device and context keep the header's own tag names, so that a call
// through OpenAL's declarations has the very function type of the one made
// here (the undefined-behaviour sanitizer compares them).
#include <cstring>

struct ALCdevice_struct;
struct ALCcontext_struct;
using ALCdevice = ALCdevice_struct;
using ALCcontext = ALCcontext_struct;

namespace {
struct FakeDevice {
  const char* enumerated;
  const char* specifier;
};
FakeDevice g_devices[] = {{"Alpha", "Alpha"}, {"Again", "Alpha"}, {"Second", "Second Device"}};
int g_context = 0;
unsigned g_nextSource = 1;
using ALCboolean = char;
using ALCenum = int;
using ALCint = int;
using ALCsizei = int;
using ALuint = unsigned;
using ALsizei = int;
using ALenum = int;
constexpr ALCenum kDefaultDeviceSpecifier = 0x1004;
constexpr ALCenum kDeviceSpecifier = 0x1005;
}  // namespace

extern "C" {

ALCboolean alcIsExtensionPresent(ALCdevice* device, const char* name) {
  if (!device) return std::strcmp(name, "ALC_ENUMERATION_EXT") == 0;
  return std::strcmp(name, "ALC_EXT_CAPTURE") == 0;
}

const char* alcGetString(ALCdevice* device, ALCenum parameter) {
  if (!device && parameter == kDeviceSpecifier) return "Broken\0Alpha\0Again\0Second\0";
  if (!device && parameter == kDefaultDeviceSpecifier) return "Second";
  if (device && parameter == kDeviceSpecifier) return reinterpret_cast<FakeDevice*>(device)->specifier;
  return "";
}

ALCdevice* alcOpenDevice(const char* name) {
  for (FakeDevice& device : g_devices)
    if (name && std::strcmp(name, device.enumerated) == 0) return reinterpret_cast<ALCdevice*>(&device);
  return nullptr;
}

ALCboolean alcCloseDevice(ALCdevice*) { return 1; }
ALCcontext* alcCreateContext(ALCdevice*, const ALCint*) { return reinterpret_cast<ALCcontext*>(&g_context); }
ALCboolean alcMakeContextCurrent(ALCcontext*) { return 1; }
void alcDestroyContext(ALCcontext*) {}

void alcGetIntegerv(ALCdevice*, ALCenum, ALCsizei, ALCint* values) {
  *values = 1;
}

char alIsExtensionPresent(const char* name) { return std::strcmp(name, "EAX2.0") == 0; }
ALenum alGetError() { return 0; }

void alGenSources(ALsizei count, ALuint* sources) {
  for (ALsizei i = 0; i < count; ++i) sources[i] = g_nextSource++;
}

void alDeleteSources(ALsizei, const ALuint*) {}

#define Q47_UNUSED_ENTRY(name) \
  void name() {}
Q47_UNUSED_ENTRY(alEnable) Q47_UNUSED_ENTRY(alDisable) Q47_UNUSED_ENTRY(alIsEnabled) Q47_UNUSED_ENTRY(alGetBoolean)
Q47_UNUSED_ENTRY(alGetInteger) Q47_UNUSED_ENTRY(alGetFloat) Q47_UNUSED_ENTRY(alGetDouble)
Q47_UNUSED_ENTRY(alGetBooleanv) Q47_UNUSED_ENTRY(alGetIntegerv) Q47_UNUSED_ENTRY(alGetFloatv)
Q47_UNUSED_ENTRY(alGetDoublev) Q47_UNUSED_ENTRY(alGetString) Q47_UNUSED_ENTRY(alGetProcAddress)
Q47_UNUSED_ENTRY(alGetEnumValue) Q47_UNUSED_ENTRY(alListeneri) Q47_UNUSED_ENTRY(alListenerf)
Q47_UNUSED_ENTRY(alListener3f) Q47_UNUSED_ENTRY(alListenerfv) Q47_UNUSED_ENTRY(alGetListeneri)
Q47_UNUSED_ENTRY(alGetListenerf) Q47_UNUSED_ENTRY(alGetListener3f) Q47_UNUSED_ENTRY(alGetListenerfv)
Q47_UNUSED_ENTRY(alIsSource) Q47_UNUSED_ENTRY(alSourcei) Q47_UNUSED_ENTRY(alSourcef) Q47_UNUSED_ENTRY(alSource3f)
Q47_UNUSED_ENTRY(alSourcefv) Q47_UNUSED_ENTRY(alGetSourcei) Q47_UNUSED_ENTRY(alGetSourcef)
Q47_UNUSED_ENTRY(alGetSourcefv) Q47_UNUSED_ENTRY(alSourcePlayv) Q47_UNUSED_ENTRY(alSourceStopv)
Q47_UNUSED_ENTRY(alSourcePlay) Q47_UNUSED_ENTRY(alSourcePause) Q47_UNUSED_ENTRY(alSourceStop)
Q47_UNUSED_ENTRY(alGenBuffers) Q47_UNUSED_ENTRY(alDeleteBuffers) Q47_UNUSED_ENTRY(alIsBuffer)
Q47_UNUSED_ENTRY(alBufferData) Q47_UNUSED_ENTRY(alGetBufferi) Q47_UNUSED_ENTRY(alGetBufferf)
Q47_UNUSED_ENTRY(alSourceQueueBuffers) Q47_UNUSED_ENTRY(alSourceUnqueueBuffers) Q47_UNUSED_ENTRY(alDistanceModel)
Q47_UNUSED_ENTRY(alDopplerFactor) Q47_UNUSED_ENTRY(alDopplerVelocity) Q47_UNUSED_ENTRY(alcProcessContext)
Q47_UNUSED_ENTRY(alcGetCurrentContext) Q47_UNUSED_ENTRY(alcGetContextsDevice) Q47_UNUSED_ENTRY(alcSuspendContext)
Q47_UNUSED_ENTRY(alcGetError) Q47_UNUSED_ENTRY(alcGetProcAddress) Q47_UNUSED_ENTRY(alcGetEnumValue)
}
