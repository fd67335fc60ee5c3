/*
 * Opens and closes one OpenAL device and context and owns the named sounds and buffer records that
 * go with it. Init clears away the previous state, then brings up the device list, the device, the
 * Vorbis library and the context in that order, undoing the earlier steps when a later one fails;
 * Destroy starts with the sounds. Driver queries go to the device list, while the global settings
 * go straight to OpenAL's own state and are not kept here. Write and Read carry the sounds through
 * an archive as keyed records in one fixed order. Public calls take the sound lock and often call
 * each other while holding it, so that lock has to allow re-entry by its owning thread.
 */
#include "sound/SoundEngine.h"

#include <tuple>
#include <utility>

#include "core/Q47Error.h"
#include "core/Singleton.h"
#include "host/app/Application.h"
#include "host/app/MissingFileWarning.h"
#include "core/archive/Archive.h"
#include "core/Uuid.h"
#include "sound/SonicEntity.h"
#include "sound/Sound.h"
#include "sound/SoundDeviceList.h"
#include "sound/VorbisLibrary.h"

namespace {

// The EAX-RAM extension, where the device has it: new buffers are given the
// storage their use suits.
using EAXSetBufferModeFunction = ALboolean (*)(ALsizei count, const ALuint* buffers, ALint mode);
using EAXGetBufferModeFunction = ALenum (*)(ALuint buffer, ALint* reserved);
// Both stay null unless LookUpExtensions finds the extension on the device just opened;
// CreateBuffer tests the setter before it calls it.
EAXSetBufferModeFunction g_eaxSetBufferMode = nullptr;
EAXGetBufferModeFunction g_eaxGetBufferMode = nullptr;
// These hold enum numbers to query with, not amounts of memory.
ALenum g_eaxRamSize = 0;
ALenum g_eaxRamFree = 0;

// The effects extension's entry points, kept for the day effects are used.
const char* const kEfxEntryPoints[] = {
    "alGenEffects",  "alDeleteEffects",  "alIsEffect",  "alEffecti",  "alEffectiv",  "alEffectf",
    "alEffectfv",    "alGetEffecti",     "alGetEffectiv", "alGetEffectf", "alGetEffectfv",
    "alGenFilters",  "alDeleteFilters",  "alIsFilter",  "alFilteri",  "alFilteriv",  "alFilterf",
    "alFilterfv",    "alGetFilteri",     "alGetFilteriv", "alGetFilterf", "alGetFilterfv",
    "alGenAuxiliaryEffectSlots", "alDeleteAuxiliaryEffectSlots", "alIsAuxiliaryEffectSlot",
    "alAuxiliaryEffectSloti", "alAuxiliaryEffectSlotiv", "alAuxiliaryEffectSlotf",
    "alAuxiliaryEffectSlotfv", "alGetAuxiliaryEffectSloti", "alGetAuxiliaryEffectSlotiv",
    "alGetAuxiliaryEffectSlotf", "alGetAuxiliaryEffectSlotfv",
};
// Runs parallel to kEfxEntryPoints: slot i holds the address of name i, so slot 0 is alGenEffects
// and slot 11 is alGenFilters. Inserting a name moves every slot after it.
void* g_efx[sizeof kEfxEntryPoints / sizeof kEfxEntryPoints[0]] = {};

// The extension each feature number of the script interface stands for.
const char* const kFeatureExtensions[] = {
    "EAX-RAM", "ALC_EXT_EFX", "ALC_EXT_CAPTURE", "AL_EXT_OFFSET", "AL_EXT_LINEAR_DISTANCE",
    "AL_EXT_EXPONENT_DISTANCE", "EAX2.0", "EAX3.0", "EAX4.0", "EAX5.0",
};

const char kAutoDetect[] = "AUTO_DETECT_SOUND";

// Puts the key, one space, the value and a line end; the chain stops at the first step that fails.
// ReadVector takes the parts back in the same order, so the two must change together.
bool WriteVector(CArchive& archive, const char* key, const CVector3f& value) {
  const CVectorValue vector(key, value.x, value.y, value.z);
  return archive.Write(key) && archive.WriteSpaces(1) && vector.WriteValue(archive) && archive.NewLine(0);
}

CVector3f ReadVector(CArchive& archive, const char* key) {
  archive.Expect(key);
  CVectorValue vector(key);
  vector.ReadValue(archive);
  return CVector3f(vector.x, vector.y, vector.z);
}

template <class T>
T ReadKeyed(CArchive& archive, const char* key) {
  // The key has to be consumed before the value. The value starts out as zero, false or empty
  // text, so it is defined even if the read stores nothing.
  archive.Expect(key);
  T value{};
  archive.Read(value);
  return value;
}

}  // namespace

CCriticalSection& GetSoundLock() {
  // A function-local static is built on the first call, and C++ makes that construction happen
  // once even when threads race to it. Code that runs during static initialisation can therefore
  // use the lock too.
  static CCriticalSection lock(ELockRank::kSound);
  return lock;
}

// On success DeleteBuffer erases this very record from the pool, so neither this method nor its
// caller may touch the object afterwards. On failure the record stays and can be released again.
bool CSoundBuffer::Release() {
  CScopedLock lock(GetSoundLock());
  return engine && engine->DeleteBuffer(this);
}

CSoundEngine::CSoundEngine() = default;

// Enumerating opens every device, which on a machine without sound hardware
// makes the audio libraries complain: only a script that uses sound pays for
// it. Init asks first, so the list is still made before a device is chosen.
CSoundDeviceList& CSoundEngine::Devices() {
  // The lock keeps two threads from both finding no list and each making one.
  CScopedLock lock(GetSoundLock());
  if (!m_deviceList) m_deviceList = std::make_unique<CSoundDeviceList>();
  return *m_deviceList;
}

CSoundEngine::~CSoundEngine() {
  // The sounds go while the refiller and the buffer list still exist, since both are members that
  // a sound being released may need to reach.
  Destroy();
  m_deviceList.reset();
  m_sounds.clear();
  m_buffers.clear();
}

bool CSoundEngine::Init(const std::string& driver, bool throwOnFailure) {
  CScopedLock lock(GetSoundLock());
  // Everything from the earlier device goes before the new one is tried, so a failed Init leaves
  // no sounds and no device rather than the old ones.
  Destroy();
  Devices();
  // A null name makes OpenAL pick its default device; an empty string and the auto-detect word
  // both lead there.
  m_device = alcOpenDevice(driver.empty() || driver == kAutoDetect ? nullptr : driver.c_str());
  // A device without the Vorbis library is given up again, so an initialised engine has both. From
  // here on each failure clears m_device, which is what the final test and the return value look
  // at.
  if (m_device && !LoadVorbisLibrary()) {
    alcCloseDevice(m_device);
    m_device = nullptr;
  }
  if (m_device) {
    m_context = alcCreateContext(m_device, nullptr);
    if (!m_context) {
      alcCloseDevice(m_device);
      m_device = nullptr;
      FreeVorbisLibrary();
    } else {
      // The context must be current before the look-up, because alIsExtensionPresent and
      // alGetProcAddress answer for the current context.
      alcMakeContextCurrent(m_context);
      LookUpExtensions();
    }
  }
  if (!m_device && throwOnFailure)
    throw CQ47Error("[CSoundEngine::Init] Failed to create and initialise the sound device.", true);
  return m_device != nullptr;
}

void CSoundEngine::LookUpExtensions() {
  // Cleared first because Init may run again with a device that lacks the extension, and the
  // pointers from the previous one must not be used with it.
  g_eaxSetBufferMode = nullptr;
  g_eaxGetBufferMode = nullptr;
  if (alIsExtensionPresent("EAX-RAM") == AL_TRUE) {
    g_eaxSetBufferMode = reinterpret_cast<EAXSetBufferModeFunction>(alGetProcAddress("EAXSetBufferMode"));
    g_eaxGetBufferMode = reinterpret_cast<EAXGetBufferModeFunction>(alGetProcAddress("EAXGetBufferMode"));
    if (g_eaxSetBufferMode && g_eaxGetBufferMode) {
      g_eaxRamSize = alGetEnumValue("AL_EAX_RAM_SIZE");
      g_eaxRamFree = alGetEnumValue("AL_EAX_RAM_FREE");
    }
  }
  // This extension belongs to the device, so it is asked of m_device, unlike EAX-RAM above, which
  // is asked of the current context.
  if (alcIsExtensionPresent(m_device, "ALC_EXT_EFX") == ALC_TRUE)
    for (size_t i = 0; i < sizeof g_efx / sizeof g_efx[0]; ++i) g_efx[i] = alGetProcAddress(kEfxEntryPoints[i]);
}

bool CSoundEngine::Destroy() {
  CScopedLock lock(GetSoundLock());
  // Sounds leave before the refiller ends, and both before the Vorbis entry points are cleared, so
  // no refill is running when those become null. Shutdown waits for the thread with the sound lock
  // held, which works only as long as refills never take that lock.
  UnloadAllSounds();
  m_refiller.Shutdown();
  // Init leaves device and context either both set or both null. False means there was no device
  // to close; the sounds have been unloaded and the refiller stopped all the same.
  if (!m_device || !m_context) return false;
  FreeVorbisLibrary();
  // OpenAL wants a context released before it is destroyed, and its contexts destroyed before the
  // device is closed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(m_context);
  alcCloseDevice(m_device);
  m_context = nullptr;
  m_device = nullptr;
  return true;
}

bool CSoundEngine::LoadVorbisLibrary() {
  if (m_vorbisLibrary) return true;
  // The leading colons pick the free function from VorbisLibrary.h; without them the member would
  // call itself.
  m_vorbisLibrary = ::LoadVorbisLibrary();
  return m_vorbisLibrary != nullptr;
}

void CSoundEngine::FreeVorbisLibrary() {
  ::FreeVorbisLibrary(m_vorbisLibrary);
  // Forgetting the handle makes the next LoadVorbisLibrary load again instead of reporting a
  // library that is gone.
  m_vorbisLibrary = nullptr;
}

int CSoundEngine::GetDriverCount() {
  CScopedLock lock(GetSoundLock());
  return Devices().GetCount();
}

const char* CSoundEngine::GetDriverName(unsigned index) {
  CScopedLock lock(GetSoundLock());
  const int count = Devices().GetCount();
  if (count == 0) return nullptr;
  // The index is unsigned, so a script's -1 arrives as a huge number and also ends at the last
  // driver. With 3 drivers, index 1 gives driver 1 and index 7 gives driver 2.
  return Devices().GetName(index >= static_cast<unsigned>(count) ? count - 1 : static_cast<int>(index));
}

void CSoundEngine::GetDriverVersion(int index, int& major, int& minor) {
  CScopedLock lock(GetSoundLock());
  Devices().GetVersion(index, major, minor);
}

int CSoundEngine::GetDriverMaxSources(int index) {
  CScopedLock lock(GetSoundLock());
  return Devices().GetMaxSources(index);
}

int CSoundEngine::GetDefaultDriver() {
  CScopedLock lock(GetSoundLock());
  return Devices().GetDefaultIndex();
}

bool CSoundEngine::IsExtensionSupported(int driver, int feature) {
  CScopedLock lock(GetSoundLock());
  // Checked before Devices() is called, so a bad number throws without opening any device. The
  // number indexes the table directly: 3 asks for AL_EXT_OFFSET, while -1 and 10 throw.
  if (feature < 0 || feature >= static_cast<int>(sizeof kFeatureExtensions / sizeof kFeatureExtensions[0]))
    throw CQ47Error("[CSoundEngine::IsExtensionSupported] Feature unknown:", true);
  return Devices().IsExtensionSupported(driver, kFeatureExtensions[feature]);
}

const char* CSoundEngine::GetCurrentDriverName() {
  CScopedLock lock(GetSoundLock());
  // The text belongs to OpenAL; callers must not free it.
  return m_device ? alcGetString(m_device, ALC_DEVICE_SPECIFIER) : nullptr;
}

void CSoundEngine::SetGlobalVolume(float gain) {
  CScopedLock lock(GetSoundLock());
  // OpenAL refuses a negative gain and keeps the old one, so a negative value is turned into
  // silence here. Gains above 1 are passed on as they are.
  alListenerf(AL_GAIN, gain < 0 ? 0 : gain);
}

// Without a current context OpenAL writes nothing: the getters then answer 0.
float CSoundEngine::GetGlobalVolume() {
  CScopedLock lock(GetSoundLock());
  ALfloat gain = 0;
  alGetListenerf(AL_GAIN, &gain);
  return gain;
}

void CSoundEngine::SetDistanceModel(int model) {
  CScopedLock lock(GetSoundLock());
  // The number is OpenAL's own enum value, passed on unchecked. OpenAL ignores one it does not
  // know and records an error, which stays pending until alGetError is next called.
  alDistanceModel(model);
}

int CSoundEngine::GetDistanceModel() {
  CScopedLock lock(GetSoundLock());
  ALint model = 0;
  alGetIntegerv(AL_DISTANCE_MODEL, &model);
  return model;
}

void CSoundEngine::SetSpeedOfSound(float speed) {
  CScopedLock lock(GetSoundLock());
  alSpeedOfSound(speed);
}

float CSoundEngine::GetSpeedOfSound() {
  CScopedLock lock(GetSoundLock());
  ALfloat speed = 0;
  alGetFloatv(AL_SPEED_OF_SOUND, &speed);
  return speed;
}

void CSoundEngine::SetDopplerFactor(float factor) {
  CScopedLock lock(GetSoundLock());
  alDopplerFactor(factor);
}

float CSoundEngine::GetDopplerFactor() {
  CScopedLock lock(GetSoundLock());
  ALfloat factor = 0;
  alGetFloatv(AL_DOPPLER_FACTOR, &factor);
  return factor;
}

void CSoundEngine::SetListener(const CVector3f& position, const CVector3f& forward, const CVector3f& up,
                               const CVector3f& velocity) {
  // Every vector has its z negated, directions and velocity as well as the position; flipping only
  // some would mirror the panning or the Doppler shift. A position (1, 2, 3) becomes (1, 2, -3),
  // and a forward of (0, 0, 1) becomes (0, 0, -1).
  alListener3f(AL_POSITION, position.x, position.y, -position.z);
  alListener3f(AL_VELOCITY, velocity.x, velocity.y, -velocity.z);
  // OpenAL takes the orientation as one array, the forward vector first and the up vector after
  // it.
  const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

bool CSoundEngine::LoadSound(std::string& name, CSound** sound, const std::string& fileName, bool stream) {
  CScopedLock lock(GetSoundLock());
  const std::string path = GetApplicationInstance()->FindFile(fileName);
  if (path.empty()) WarnFileNotFound("Sound file", fileName);
  // The old sound goes before the new file is tried, so a failed load leaves no sound under that
  // name.
  if (!name.empty())
    UnloadSound(name);
  else
    name = CUuid().GetText();
  // The sound is built inside its map node from the engine pointer alone, without a copy or move.
  // Map nodes do not move, so the address handed out survives later loads and unloads of other
  // sounds.
  auto entry = m_sounds.emplace(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(this));
  CSound& loaded = entry.first->second;
  if (!loaded.Load(path, stream, -1.0f)) {
    // This destroys the object that loaded refers to. The caller's pointer is left as it was,
    // though a generated name remains in the name argument.
    UnloadSound(name);
    return false;
  }
  if (sound) *sound = &loaded;
  return true;
}

bool CSoundEngine::SoundExists(const std::string& name) {
  CScopedLock lock(GetSoundLock());
  return m_sounds.count(name) != 0;
}

bool CSoundEngine::GetSound(const std::string& name, CSound** sound) {
  CScopedLock lock(GetSoundLock());
  auto found = m_sounds.find(name);
  if (found == m_sounds.end()) return false;
  // On a miss the caller's pointer is not written, so only the return value tells whether it is
  // usable.
  if (sound) *sound = &found->second;
  return true;
}

int CSoundEngine::GetSoundCount() {
  CScopedLock lock(GetSoundLock());
  return static_cast<int>(m_sounds.size());
}

bool CSoundEngine::UnloadSound(const std::string& name) {
  CScopedLock lock(GetSoundLock());
  return m_sounds.erase(name) != 0;
}

bool CSoundEngine::UnloadAllSounds() {
  CScopedLock lock(GetSoundLock());
  m_sounds.clear();
  return true;
}

std::vector<std::string> CSoundEngine::GetSoundNames() {
  CScopedLock lock(GetSoundLock());
  std::vector<std::string> names;
  names.reserve(m_sounds.size());
  // Map order is plain string order, so "Zoo" comes before "ant". The lock ends with the call, and
  // a listed name may be unloaded by the time the caller uses it.
  for (const auto& entry : m_sounds) names.push_back(entry.first);
  return names;
}

bool CSoundEngine::CreateBuffer(CSoundBuffer** buffer, bool accessible) {
  CScopedLock lock(GetSoundLock());
  // OpenAL keeps an error until it is read; an old one left by some earlier call would otherwise
  // be taken for a failure of alGenBuffers.
  alGetError();
  CSoundBuffer record(this);
  alGenBuffers(1, &record.name);
  if (alGetError() != AL_NO_ERROR) return false;
  if (g_eaxSetBufferMode)
    g_eaxSetBufferMode(1, &record.name,
                       alGetEnumValue(accessible ? "AL_STORAGE_ACCESSIBLE" : "AL_STORAGE_AUTOMATIC"));
  // The pool is a list so that growing it or erasing others leaves each record's address
  // unchanged; a vector would break the pointers that sounds hold.
  m_buffers.push_back(record);
  if (buffer) *buffer = &m_buffers.back();
  return true;
}

bool CSoundEngine::DeleteBuffer(CSoundBuffer* buffer) {
  CScopedLock lock(GetSoundLock());
  if (!buffer || buffer->name == 0) return false;
  alGetError();
  // Copied because erasing the record below destroys what buffer points to.
  const ALuint name = buffer->name;
  alDeleteBuffers(1, &name);
  // OpenAL refuses to delete a buffer that is still attached to a source. The record then stays in
  // the pool, so the release can be tried again once the source lets go.
  if (alGetError() != AL_NO_ERROR) return false;
  for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it)
    if (it->name == name) {
      m_buffers.erase(it);
      break;
    }
  return true;
}

void CSoundEngine::AttachSonicEntity(CSonicEntity* entity) {
  entity->SetEngine(this);
  // Outside the sound lock: the update reads the body's velocity under the
  // physics lock, which comes before the sound lock.
  entity->UpdateSounds();
}

void CSoundEngine::DetachSonicEntity(CSonicEntity* entity) { entity->SetEngine(nullptr); }

bool CSoundEngine::Write(CArchive& archive) {
  // Held across the walk: a script thread unloading a sound meanwhile would
  // pull it from under the writer.
  CScopedLock lock(GetSoundLock());
  archive.NewLine(0);
  archive.Write("SoundTypes{");
  archive.NewLine(+1);
  // The key order below is the format: Read expects exactly these keys in this sequence, so a key
  // added, dropped or moved here needs the same change there.
  for (auto& entry : m_sounds) {
    CSound& sound = entry.second;
    archive.Write("Sound{");
    archive.NewLine(+1);
    archive.Write("-Id") && archive.WriteSpaces(1) && archive.Write(entry.first) && archive.NewLine(0);
    archive.Write("-Filename") && archive.WriteSpaces(1) && archive.Write(sound.GetFileName()) && archive.NewLine(0);
    archive.WriteKeyedBool("-Streaming", sound.IsStreamed());
    archive.WriteKeyedBool("-Looping", sound.IsLooping());
    archive.WriteKeyedFloat("-Volume", sound.GetVolume());
    archive.WriteKeyedFloat("-Pitch", sound.GetPitch());
    archive.WriteKeyedFloat("-RollOff", sound.GetRolloffFactor());
    archive.WriteKeyedFloat("-MinDistance", sound.GetMinDistance());
    archive.WriteKeyedFloat("-MaxDistance", sound.GetMaxDistance());
    WriteVector(archive, "-Position", sound.GetPosition());
    WriteVector(archive, "-Direction", sound.GetDirection());
    float inner = 0, outer = 0;
    sound.GetConeAngles(inner, outer);
    const float outerVolume = sound.GetConeOuterVolume();
    archive.Write("-DirectionConeAngles") && archive.WriteSpaces(1) && archive.Write(inner) &&
        archive.WriteSpaces(1) && archive.Write(outer) && archive.WriteSpaces(1) && archive.Write(outerVolume) &&
        archive.NewLine(0);
    WriteVector(archive, "-Velocity", sound.GetVelocity());
    archive.NewLine(-1);
    archive.Write("}");
    archive.NewLine(0);
  }
  archive.NewLine(-1);
  archive.Write("}");
  archive.NewLine(0);
  return true;
}

bool CSoundEngine::Read(CArchive& archive) {
  // Archives older than 1010 are taken to have no sound record; nothing is consumed and the read
  // counts as a success.
  if (!archive.IsVersionAtLeast(1010)) return true;
  archive.Expect("SoundTypes{");
  while (archive.TryExpect("Sound{")) {
    // The whole record is read before the sound is loaded, so when loading fails the archive
    // already stands at the next one.
    std::string name = ReadKeyed<std::string>(archive, "-Id");
    const std::string fileName = ReadKeyed<std::string>(archive, "-Filename");
    const bool streaming = ReadKeyed<bool>(archive, "-Streaming");
    const bool looping = ReadKeyed<bool>(archive, "-Looping");
    const float volume = ReadKeyed<float>(archive, "-Volume");
    const float pitch = ReadKeyed<float>(archive, "-Pitch");
    const float rolloff = ReadKeyed<float>(archive, "-RollOff");
    const float minDistance = ReadKeyed<float>(archive, "-MinDistance");
    const float maxDistance = ReadKeyed<float>(archive, "-MaxDistance");
    const CVector3f position = ReadVector(archive, "-Position");
    const CVector3f direction = ReadVector(archive, "-Direction");
    archive.Expect("-DirectionConeAngles");
    float inner = 0, outer = 0, outerVolume = 0;
    archive.Read(inner);
    archive.Read(outer);
    archive.Read(outerVolume);
    const CVector3f velocity = ReadVector(archive, "-Velocity");
    archive.Expect("}");

    // Held from the load to the last setter, so that no other thread can unload the sound while
    // the pointer is in use.
    CScopedLock lock(GetSoundLock());
    CSound* sound = nullptr;
    // Sounds already loaded under other names stay, and one with the same name is replaced. A
    // failed load skips only this sound.
    if (!LoadSound(name, &sound, fileName, streaming)) continue;
    sound->SetLooping(looping);
    sound->SetVolume(volume);
    sound->SetPitch(pitch);
    sound->SetRolloffFactor(rolloff);
    sound->SetMinDistance(minDistance);
    sound->SetMaxDistance(maxDistance);
    sound->SetPosition(position);
    sound->SetDirection(direction);
    sound->SetConeAngles(inner, outer);
    sound->SetConeOuterVolume(outerVolume);
    sound->SetVelocity(velocity);
  }
  archive.Expect("}");
  return true;
}

CSoundEngine* GetSoundEngineInstance() { return GetSingleton<CSoundEngine>(); }
