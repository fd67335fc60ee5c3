/*
 * Loads the OpenAL library into a private function table, then opens each enumerated device in
 * turn under a temporary context and records what it reports. The constructor does all of this
 * work, and the other public methods only read the finished list. Probing relies on the device's
 * context being current, so the constructor makes it current first and tears it down before moving
 * on. The table stays loaded until the destructor.
 */
#include "sound/SoundDeviceList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/DynamicLibrary.h"

namespace {

const char* OpenALLibraryName() {
  const char* name = std::getenv("Q47_OPENAL_LIBRARY");
  // A variable that is set but empty counts as unset.
  return name && *name ? name : "libopenal.so.1";
}

// The slot's own type drives the cast, so each pointer gets the signature its table field
// declares.
template <class T>
bool LookUp(void* library, T& slot, const char* name) {
  slot = reinterpret_cast<T>(Platform::GetLibrarySymbol(library, name));
  if (slot) return true;
  Q47Platform::OutputDebugStringA(("Failed to retrieve '" + std::string(name) + "' function address\n").c_str());
  return false;
}

struct ProbedExtension {
  const char* name;
  bool ofDevice;  // asked of the device rather than of the current context
};

// Entries marked false need a current context when they are asked for.
const ProbedExtension kProbedExtensions[] = {
    {"ALC_EXT_CAPTURE", true}, {"ALC_EXT_EFX", true},   {"AL_EXT_OFFSET", false},
    {"AL_EXT_LINEAR_DISTANCE", false}, {"AL_EXT_EXPONENT_DISTANCE", false}, {"EAX2.0", false},
    {"EAX3.0", false},         {"EAX4.0", false},       {"EAX5.0", false},
    {"EAX-RAM", false},
};

}  // namespace

bool LoadOpenALFunctionTable(const char* libraryName, OpenALFunctionTable* table) {
  if (!table) return false;
  // Gives back the reference a filled table already holds, so loading twice does not leak it. The
  // table must therefore be default-initialised or loaded before, never raw memory.
  UnloadOpenALFunctionTable(table);
  void* library = Platform::LoadLibrary(libraryName ? libraryName : OpenALLibraryName());
  if (!library) return false;
  // Stored before the lookups, so that an unload after a failed one still finds the library to
  // free.
  table->library = library;
#define Q47_OPENAL_LOOKUP(name) \
  if (!LookUp(library, table->name, #name)) return false;
  Q47_OPENAL_ENTRY_POINTS(Q47_OPENAL_LOOKUP)
#undef Q47_OPENAL_LOOKUP
  return true;
}

void UnloadOpenALFunctionTable(OpenALFunctionTable* table) {
  if (!table) return;
  if (table->library) Platform::FreeLibrary(table->library);
  *table = OpenALFunctionTable();
}

CSoundDeviceList::CSoundDeviceList() {
  m_devices.reserve(10);
  if (!LoadOpenALFunctionTable(nullptr, &m_al)) return;
  if (m_al.alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") != ALC_TRUE) return;

  const char* names = m_al.alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  const char* defaultName = m_al.alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
  if (!names) return;
  // The names lie end to end, each closed by a null, with an empty name ending the list: for
  // "ab\0c\0\0" the steps are 3 and 2, and the next byte is the closing null.
  for (const char* name = names; *name; name += std::strlen(name) + 1) {
    const bool isDefault = defaultName && std::strcmp(name, defaultName) == 0;
    ALCdevice* device = m_al.alcOpenDevice(name);
    if (!device) continue;
    if (ALCcontext* context = m_al.alcCreateContext(device, nullptr)) {
      m_al.alcMakeContextCurrent(context);
      const char* reported = m_al.alcGetString(device, ALC_DEVICE_SPECIFIER);
      const std::string specifier = reported ? reported : "";
      // Two enumerated names can report the same specifier; the later one then shares the first
      // one's entry and is not probed again.
      int entry = FindEntry(specifier);
      if (entry < 0 && !specifier.empty()) {
        Probe(device, specifier);
        entry = GetCount() - 1;
      }
      // Scripts index the list, so the default is its entry's position there,
      // not its place among the enumerated names (some of which are left out).
      if (isDefault && entry >= 0) m_defaultIndex = entry;
      // The order matters: a context is released before it is destroyed, and a device closes only
      // once it has no contexts left.
      m_al.alcMakeContextCurrent(nullptr);
      m_al.alcDestroyContext(context);
    }
    m_al.alcCloseDevice(device);
  }
}

CSoundDeviceList::~CSoundDeviceList() { UnloadOpenALFunctionTable(&m_al); }

int CSoundDeviceList::FindEntry(const std::string& name) const {
  for (size_t i = 0; i < m_devices.size(); ++i)
    if (m_devices[i].name == name) return static_cast<int>(i);
  return -1;
}

void CSoundDeviceList::Probe(ALCdevice* device, const std::string& specifier) {
  SoundDeviceInfo info;
  info.name = specifier;
  ALCint value = 0;
  m_al.alcGetIntegerv(device, ALC_MAJOR_VERSION, 1, &value);
  info.majorVersion = value;
  // Cleared again so that a failed query leaves 0 rather than the major version.
  value = 0;
  m_al.alcGetIntegerv(device, ALC_MINOR_VERSION, 1, &value);
  info.minorVersion = value;
  for (const ProbedExtension& extension : kProbedExtensions) {
    const int present = extension.ofDevice ? m_al.alcIsExtensionPresent(device, extension.name)
                                           : m_al.alIsExtensionPresent(extension.name);
    if (present == 1) info.extensions.push_back(extension.name);
  }
  info.maxSources = CountSources();
  m_devices.push_back(std::move(info));
}

int CSoundDeviceList::CountSources() {
  ALuint sources[kMaxProbedSources];
  int count = 0;
  // Drops any earlier error, which would otherwise end the count at 0.
  m_al.alGetError();
  while (count < kMaxProbedSources) {
    m_al.alGenSources(1, &sources[count]);
    if (m_al.alGetError() != AL_NO_ERROR) break;
    ++count;
  }
  if (count > 0) {
    m_al.alDeleteSources(count, sources);
    // OpenAL deletes none of a batch when one name in it is bad, so the sources are then deleted
    // singly.
    if (m_al.alGetError() != AL_NO_ERROR)
      for (int i = 0; i < count; ++i) m_al.alDeleteSources(1, &sources[i]);
  }
  return count;
}

const char* CSoundDeviceList::GetName(int index) const {
  // The pointer belongs to the list and lasts as long as it does.
  return IsValid(index) ? m_devices[index].name.c_str() : nullptr;
}

void CSoundDeviceList::GetVersion(int index, int& major, int& minor) const {
  if (!IsValid(index)) return;
  major = m_devices[index].majorVersion;
  minor = m_devices[index].minorVersion;
}

int CSoundDeviceList::GetMaxSources(int index) const { return IsValid(index) ? m_devices[index].maxSources : 0; }

bool CSoundDeviceList::IsExtensionSupported(int index, const std::string& name) const {
  if (!IsValid(index)) return false;
  for (const std::string& extension : m_devices[index].extensions)
    if (extension.size() == name.size() &&
        std::equal(extension.begin(), extension.end(), name.begin(), [](unsigned char a, unsigned char b) {
          // The bytes are compared as unsigned because tolower is undefined for negative values
          // other than EOF.
          return std::tolower(a) == std::tolower(b);
        }))
      return true;
  return false;
}
