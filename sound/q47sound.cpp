/*
 * Gives Lua scripts their sound functions: RegisterSoundModule binds the methods of q47sound under
 * the names scripts use, and the methods pass each call on to the sound engine, a single sound, an
 * entity's sound part or the world manager. Reading or changing a loaded sound goes through
 * WithSound, which looks it up by name and works on it under the sound lock; work on an entity
 * goes through WithSonicEntity. Answers that may be missing reach Lua through TextOrNil. The
 * module object's init count pairs init with destroy under a lock of its own, and the forEach
 * methods run script callbacks under the script lock.
 */
#include "sound/q47sound.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "sound/SonicEntity.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"
#include "world/Entity.h"
#include "world/WorldManager.h"

namespace {

// Guards the init count of every q47sound module object; not the sound lock.
CCriticalSection& ModuleLock() {
  // A local static is built on the first call, by one thread even when several arrive together, so
  // it depends on no order among global constructors.
  static CCriticalSection lock(ELockRank::kModule);
  return lock;
}

CSoundEngine* Engine() { return GetSoundEngineInstance(); }

// Runs the operation on the named sound with the sound lock held from the
// lookup to the end of the operation, so that no other thread unloads the
// sound in between; `absent` when there is no such sound.
template <class R, class Operation>
R WithSound(const std::string& name, R absent, Operation operation) {
  // The lock is a local, so it is freed only after the operation's result has been turned into the
  // returned R. Operations must therefore hand back values, such as a std::string copy of a file
  // name, and not a pointer into the sound, which may be gone once the lock is free. R is deduced
  // from `absent` alone: 0.0f makes it float, false makes it bool.
  CScopedLock lock(GetSoundLock());
  CSound* sound = nullptr;
  if (!Engine()->GetSound(name, &sound)) return absent;
  return operation(*sound);
}

template <class Operation>
void WithSound(const std::string& name, Operation operation) {
  // The form for setters: a name with no sound is passed over in silence, so a script that cares
  // has to ask soundExists.
  CScopedLock lock(GetSoundLock());
  CSound* sound = nullptr;
  if (Engine()->GetSound(name, &sound)) operation(*sound);
}

// The sound part of the entity with this id, or none.
CSonicEntity* FindSonicEntity(const std::string& id) {
  CEntity* entity = GetWorldManagerInstance()->FindEntity(id);
  return entity ? entity->GetSonicEntity() : nullptr;
}

// Runs the operation on the sound part of the entity with this id; an id no
// map of the world holds gets `unknown`.
template <class R, class Operation>
R WithSonicEntity(const std::string& id, R unknown, Operation operation) {
  CSonicEntity* entity = FindSonicEntity(id);
  // The entity pointer does not leave this call. The whole use is passed in as the operation, and
  // what comes back is a bool, a count or a vector of names. An entity without a sound part is
  // answered like an unknown id.
  return entity ? operation(*entity) : unknown;
}

}  // namespace

namespace Q47 {

// Turns an optional text into the value a script receives: no text becomes nil, and a text that is
// there, even of length 0, becomes a Lua string, so scripts can tell absent from empty.
LuaHandle q47sound::TextOrNil(const std::optional<std::string>& text) const {
  LuaHandle value;
  if (!text) {
    value.AssignNil(m_scriptManager->GetLuaState());
    return value;
  }
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  lua_pushlstring(L, text->data(), text->size());
  // The pushed string lies on top of the stack, so lua_gettop gives its index: with 2 values there
  // before, the text is number 3. The handle is made before `top` is destroyed.
  return ScriptGetHandle(L, lua_gettop(L));
}

// --- module life and drivers ---------------------------------------------------

bool q47sound::init(std::string driver, bool throwOnFailure) {
  CScopedLock lock(ModuleLock());
  // Here the count becomes 1 and never more: a second init finds 1, leaves the engine alone and
  // answers true, and a single destroy undoes both. When Init answers false or throws, the count
  // stays 0, so a later init tries again. The lock covers test and opening together, so two
  // threads cannot both find 0.
  if (m_initCount == 0 && Engine()->Init(driver, throwOnFailure)) m_initCount = 1;
  return m_initCount != 0;
}

bool q47sound::isInitialised() { return Engine()->IsInitialised(); }

void q47sound::destroy() {
  CScopedLock lock(ModuleLock());
  // An unpaired destroy leaves the count at 0, so the next init opens the
  // device instead of finding a count below 0 and doing nothing.
  if (m_initCount == 0) return;
  // The count can only go from 1 to 0 here, so the first destroy after an init closes the engine,
  // however many inits came before it.
  if (--m_initCount == 0) Engine()->Destroy();
}

LuaHandle q47sound::getCurrentDriverName() {
  std::optional<std::string> name;
  {
    // The engine hands out a bare pointer, so the name is copied into a string while the lock is
    // held. TextOrNil runs after the block, which keeps the Lua work outside the sound lock.
    CScopedLock lock(GetSoundLock());
    if (const char* current = Engine()->GetCurrentDriverName()) name = current;
  }
  return TextOrNil(name);
}

float q47sound::getGlobalVolume() { return Engine()->GetGlobalVolume(); }
void q47sound::setGlobalVolume(float volume) { Engine()->SetGlobalVolume(volume); }
int q47sound::getDistanceModel() { return Engine()->GetDistanceModel(); }
void q47sound::setDistanceModel(int model) { Engine()->SetDistanceModel(model); }
float q47sound::getSpeedOfSound() { return Engine()->GetSpeedOfSound(); }
void q47sound::setSpeedOfSound(float speed) { Engine()->SetSpeedOfSound(speed); }
float q47sound::getDopplerFactor() { return Engine()->GetDopplerFactor(); }
void q47sound::setDopplerFactor(float factor) { Engine()->SetDopplerFactor(factor); }
int q47sound::getNumberOfSoundDrivers() { return Engine()->GetDriverCount(); }

// The engine is asked for both numbers in one call, and this getter and the next each drop the one
// they do not need. Both start at 0, which is the answer when the call writes nothing.
int q47sound::getSoundDriverVersionMajor(int driver) {
  int major = 0, minor = 0;
  Engine()->GetDriverVersion(driver, major, minor);
  return major;
}

int q47sound::getSoundDriverVersionMinor(int driver) {
  int major = 0, minor = 0;
  Engine()->GetDriverVersion(driver, major, minor);
  return minor;
}

int q47sound::getSoundDriverMaxSources(int driver) { return Engine()->GetDriverMaxSources(driver); }
int q47sound::getSoundDriverDefault() { return Engine()->GetDefaultDriver(); }

LuaHandle q47sound::getSoundDriverName(int driver) {
  std::optional<std::string> name;
  if (const char* found = Engine()->GetDriverName(static_cast<unsigned>(driver))) name = found;
  return TextOrNil(name);
}

bool q47sound::querySoundDriverFeature(int driver, int feature) {
  return Engine()->IsExtensionSupported(driver, feature);
}

// Calls the script function once for each driver. The count and the default are read before the
// first callback, so the length of the walk and the default mark stay the same whatever the
// callbacks do.
void q47sound::forEachSoundDriver(std::string function) {
  CSoundEngine* engine = Engine();
  const int count = engine->GetDriverCount();
  const int defaultDriver = engine->GetDefaultDriver();
  for (int i = 0; i < count; ++i) {
    const char* found = engine->GetDriverName(static_cast<unsigned>(i));
    // A null name is replaced before the std::string is built, since building one from a null
    // pointer is undefined. The copy also keeps the callback's argument independent of the
    // engine's own text.
    const std::string name = found ? found : "";
    int major = 0, minor = 0;
    engine->GetDriverVersion(i, major, minor);
    const int sources = engine->GetDriverMaxSources(i);
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(function, i, name, major, minor, sources, i == defaultDriver);
  }
}

// --- named sounds -----------------------------------------------------------------

int q47sound::getNumberOfSounds() { return Engine()->GetSoundCount(); }

LuaHandle q47sound::loadSound(std::string name, std::string fileName, bool stream) {
  std::optional<std::string> loaded;
  // `loaded` is filled only when LoadSound answers true, so a script can test the result directly:
  // a name for a loaded sound, nil for a failure.
  if (Engine()->LoadSound(name, nullptr, fileName, stream)) loaded = name;
  return TextOrNil(loaded);
}

bool q47sound::soundExists(std::string name) { return Engine()->SoundExists(name); }

LuaHandle q47sound::getSoundFilename(std::string name) {
  // WithSound has returned, and the sound lock is free, before TextOrNil builds the Lua string.
  // The typed empty optional fixes the result type and makes an absent name come out as nil.
  return TextOrNil(WithSound(name, std::optional<std::string>(),
                             [](CSound& sound) { return std::optional<std::string>(sound.GetFileName()); }));
}

bool q47sound::isStreamMode(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.IsStreamed(); });
}

bool q47sound::play(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.Play(); });
}

bool q47sound::stop(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.Stop(); });
}

bool q47sound::rewind(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.Rewind(); });
}

bool q47sound::pause(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.Pause(); });
}

bool q47sound::isPlaying(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.IsPlaying(); });
}

bool q47sound::isPaused(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.IsPaused(); });
}

bool q47sound::isStopped(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.IsStopped(); });
}

void q47sound::unload(std::string name) { Engine()->UnloadSound(name); }
void q47sound::unloadAll() { Engine()->UnloadAllSounds(); }

float q47sound::getVolume(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetVolume(); });
}

void q47sound::setVolume(std::string name, float volume) {
  WithSound(name, [volume](CSound& sound) { sound.SetVolume(volume); });
}

float q47sound::getPitch(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetPitch(); });
}

void q47sound::setPitch(std::string name, float pitch) {
  WithSound(name, [pitch](CSound& sound) { sound.SetPitch(pitch); });
}

bool q47sound::isLooping(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.IsLooping(); });
}

void q47sound::setLooping(std::string name, bool loop) {
  WithSound(name, [loop](CSound& sound) { sound.SetLooping(loop); });
}

float q47sound::getMaxDistance(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetMaxDistance(); });
}

void q47sound::setMaxDistance(std::string name, float distance) {
  WithSound(name, [distance](CSound& sound) { sound.SetMaxDistance(distance); });
}

float q47sound::getMinDistance(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetMinDistance(); });
}

void q47sound::setMinDistance(std::string name, float distance) {
  WithSound(name, [distance](CSound& sound) { sound.SetMinDistance(distance); });
}

float q47sound::getRolloffFactor(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetRolloffFactor(); });
}

void q47sound::setRolloffFactor(std::string name, float factor) {
  WithSound(name, [factor](CSound& sound) { sound.SetRolloffFactor(factor); });
}

void q47sound::setPosition(std::string name, const char* position) {
  // The text becomes numbers before WithSound takes the lock, so the lock covers just the lookup
  // and the store. Capturing `value` by reference works because the lambda has run by the time
  // WithSound returns.
  const CVector3f value(position);
  WithSound(name, [&value](CSound& sound) { sound.SetPosition(value); });
}

LuaHandle q47sound::getPosition(std::string name) {
  return TextOrNil(WithSound(name, std::optional<std::string>(), [](CSound& sound) {
    return std::optional<std::string>(sound.GetPosition().ToString());
  }));
}

void q47sound::setVelocity(std::string name, const char* velocity) {
  const CVector3f value(velocity);
  WithSound(name, [&value](CSound& sound) { sound.SetVelocity(value); });
}

void q47sound::setDirection(std::string name, const char* direction) {
  const CVector3f value(direction);
  WithSound(name, [&value](CSound& sound) { sound.SetDirection(value); });
}

LuaHandle q47sound::getDirection(std::string name) {
  return TextOrNil(WithSound(name, std::optional<std::string>(), [](CSound& sound) {
    return std::optional<std::string>(sound.GetDirection().ToString());
  }));
}

float q47sound::getDirectionConeAngleOuter(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) {
    float inner = 0, outer = 0;
    sound.GetConeAngles(inner, outer);
    return outer;
  });
}

float q47sound::getDirectionConeAngleInner(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) {
    float inner = 0, outer = 0;
    sound.GetConeAngles(inner, outer);
    return inner;
  });
}

float q47sound::getDirectionConeVolumeOuter(std::string name) {
  // An absent name gets 1, the gain that changes nothing, where the other float getters for a
  // named sound answer 0.
  return WithSound(name, 1.0f, [](CSound& sound) { return sound.GetConeOuterVolume(); });
}

void q47sound::setDirectionConeAngleParams(std::string name, float inner, float outer, float outerVolume) {
  WithSound(name, [=](CSound& sound) {
    // Angles and outer volume are set in one operation, so another thread that takes the sound
    // lock finds the cone as it was before or as it is after, not half changed.
    sound.SetConeAngles(inner, outer);
    sound.SetConeOuterVolume(outerVolume);
  });
}

float q47sound::getPlayPosition(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetPlayPosition(); });
}

bool q47sound::setPlayPosition(std::string name, float seconds) {
  return WithSound(name, false, [seconds](CSound& sound) { return sound.SetPlayPosition(seconds); });
}

void q47sound::forEachSound(std::string function) {
  // A copy of the names: the callback may load or unload sounds.
  for (const std::string& name : Engine()->GetSoundNames()) {
    // Taken for each callback and freed at the end of the pass, so the script lock is open to
    // other threads between two names. A callback may unload a sound whose turn is still to come;
    // its name is passed all the same, and calls on it answer as for an absent sound.
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(function, name);
  }
}

// --- entities and the listener ---------------------------------------------------

bool q47sound::attachEntitySound(std::string id, std::string name) {
  return WithSonicEntity(id, false, [&name](CSonicEntity& entity) { return entity.AttachSound(name); });
}

bool q47sound::detachEntitySound(std::string id, std::string name) {
  return WithSonicEntity(id, false, [&name](CSonicEntity& entity) { return entity.DetachSound(name); });
}

// `unused` is not read, but it is part of the signature the binder sees, so removing it changes
// the call that scripts have to make.
bool q47sound::detachAllEntitySounds(std::string id, std::string unused) {
  return WithSonicEntity(id, false, [](CSonicEntity& entity) { return entity.DetachAllSounds(); });
}

int q47sound::getNumberOfEntitySounds(std::string id) {
  return WithSonicEntity(id, 0, [](CSonicEntity& entity) { return entity.GetSoundCount(); });
}

void q47sound::forEachEntitySound(std::string id, std::string function) {
  // A copy of the names, walked without the sound lock: the callback may
  // attach and detach.
  const std::vector<std::string> names =
      WithSonicEntity(id, std::vector<std::string>(), [](CSonicEntity& entity) { return entity.GetSoundNames(); });
  // An unknown id gives an empty vector and so no callback. An entry that an earlier callback
  // detached still gets its turn, because the walk follows the list as it stood at the start.
  for (const std::string& name : names) {
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(function, id, name);
  }
}

void q47sound::setListenerPosition(const char* position, const char* forward, const char* up, const char* velocity) {
  Engine()->SetListener(CVector3f(position), CVector3f(forward), CVector3f(up), CVector3f(velocity));
}

unsigned q47sound::getAutoManagedCameraRefreshRate() { return GetWorldManagerInstance()->GetListenerPeriod(); }

void q47sound::setAutoManagedCameraRefreshRate(int milliseconds) {
  GetWorldManagerInstance()->SetListenerPeriod(static_cast<uint32_t>(milliseconds));
}

}  // namespace Q47

void RegisterSoundModule(CScriptManager* manager) {
  using Q47::q47sound;
  // Built once, on the first call, and shared by later registrations. The text is the name scripts
  // use, so a C++ method can be renamed without touching scripts as long as its text stays. A new
  // method needs an entry here to reach the binder.
  static const ScriptFunction<q47sound> functions[] = {
      {"init", &q47sound::init},
      {"isInitialised", &q47sound::isInitialised},
      {"destroy", &q47sound::destroy},
      {"getCurrentDriverName", &q47sound::getCurrentDriverName},
      {"getGlobalVolume", &q47sound::getGlobalVolume},
      {"setGlobalVolume", &q47sound::setGlobalVolume},
      {"getDistanceModel", &q47sound::getDistanceModel},
      {"setDistanceModel", &q47sound::setDistanceModel},
      {"getSpeedOfSound", &q47sound::getSpeedOfSound},
      {"setSpeedOfSound", &q47sound::setSpeedOfSound},
      {"getDopplerFactor", &q47sound::getDopplerFactor},
      {"setDopplerFactor", &q47sound::setDopplerFactor},
      {"getNumberOfSoundDrivers", &q47sound::getNumberOfSoundDrivers},
      {"getSoundDriverVersionMajor", &q47sound::getSoundDriverVersionMajor},
      {"getSoundDriverVersionMinor", &q47sound::getSoundDriverVersionMinor},
      {"getSoundDriverMaxSources", &q47sound::getSoundDriverMaxSources},
      {"getSoundDriverDefault", &q47sound::getSoundDriverDefault},
      {"getSoundDriverName", &q47sound::getSoundDriverName},
      {"querySoundDriverFeature", &q47sound::querySoundDriverFeature},
      {"forEachSoundDriver", &q47sound::forEachSoundDriver},
      {"getNumberOfSounds", &q47sound::getNumberOfSounds},
      {"loadSound", &q47sound::loadSound},
      {"soundExists", &q47sound::soundExists},
      {"getSoundFilename", &q47sound::getSoundFilename},
      {"isStreamMode", &q47sound::isStreamMode},
      {"play", &q47sound::play},
      {"stop", &q47sound::stop},
      {"rewind", &q47sound::rewind},
      {"pause", &q47sound::pause},
      {"isPlaying", &q47sound::isPlaying},
      {"isPaused", &q47sound::isPaused},
      {"isStopped", &q47sound::isStopped},
      {"unload", &q47sound::unload},
      {"unloadAll", &q47sound::unloadAll},
      {"getVolume", &q47sound::getVolume},
      {"setVolume", &q47sound::setVolume},
      {"getPitch", &q47sound::getPitch},
      {"setPitch", &q47sound::setPitch},
      {"isLooping", &q47sound::isLooping},
      {"setLooping", &q47sound::setLooping},
      {"getMaxDistance", &q47sound::getMaxDistance},
      {"setMaxDistance", &q47sound::setMaxDistance},
      {"getMinDistance", &q47sound::getMinDistance},
      {"setMinDistance", &q47sound::setMinDistance},
      {"getRolloffFactor", &q47sound::getRolloffFactor},
      {"setRolloffFactor", &q47sound::setRolloffFactor},
      {"setPosition", &q47sound::setPosition},
      {"getPosition", &q47sound::getPosition},
      {"setVelocity", &q47sound::setVelocity},
      {"setDirection", &q47sound::setDirection},
      {"getDirection", &q47sound::getDirection},
      {"getDirectionConeAngleOuter", &q47sound::getDirectionConeAngleOuter},
      {"getDirectionConeAngleInner", &q47sound::getDirectionConeAngleInner},
      {"getDirectionConeVolumeOuter", &q47sound::getDirectionConeVolumeOuter},
      {"setDirectionConeAngleParams", &q47sound::setDirectionConeAngleParams},
      {"getPlayPosition", &q47sound::getPlayPosition},
      {"setPlayPosition", &q47sound::setPlayPosition},
      {"forEachSound", &q47sound::forEachSound},
      {"attachEntitySound", &q47sound::attachEntitySound},
      {"detachEntitySound", &q47sound::detachEntitySound},
      {"detachAllEntitySounds", &q47sound::detachAllEntitySounds},
      {"getNumberOfEntitySounds", &q47sound::getNumberOfEntitySounds},
      {"forEachEntitySound", &q47sound::forEachEntitySound},
      {"setListenerPosition", &q47sound::setListenerPosition},
      {"getAutoManagedCameraRefreshRate", &q47sound::getAutoManagedCameraRefreshRate},
      {"setAutoManagedCameraRefreshRate", &q47sound::setAutoManagedCameraRefreshRate},
  };
  // Binds the table to this manager's own module object, so that the methods work with the init
  // count and script manager that belong to the script state making the call.
  BindScriptModule(manager->GetLuaState(), manager->GetSoundModule(), "Q47::q47sound", "q47sound", functions);
}
