/*
 * Gives Lua scripts one audio device shared by the whole process: RegisterSoundModule binds the
 * methods of q47sound together with the help text of each. Every module object records whether its
 * init holds the device, and g_deviceHolders counts those objects, so the device closes when the
 * last holder calls destroy. Reading or changing a loaded sound goes through WithSound, which
 * keeps the sound lock from lookup to result; work on an entity goes through WithSonicEntity.
 * Answers that may be missing reach Lua through TextOrNil. The forEach methods walk a count or a
 * copied list and enter the script manager anew for each callback.
 */
#include "sound/script/q47sound.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "sound/SonicEntity.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"
#include "core/Entity.h"
#include "world/WorldManager.h"

namespace {

// Guards the init count of every q47sound module object; not the sound lock.
// Never destroyed: module objects let go of the device in their destructors,
// which may run at exit after the statics are gone.
CCriticalSection& ModuleLock() {
  // The pointer is set on the first call, by one thread even when several arrive together. The
  // constructor of q47sound calls ModuleLock without locking anything, just so that the lock
  // exists before any module object's destructor asks for it.
  static CCriticalSection* lock = new CCriticalSection(ELockRank::kModule);
  return *lock;
}

CSoundEngine* Engine() { return GetSoundEngineInstance(); }

// The module objects whose init holds the device, under the module lock. The
// device and its sounds are the process's: it closes when the last holder's
// destroy lets it go.
int g_deviceHolders = 0;

// Runs the operation on the named sound with the sound lock held from the
// lookup to the end of the operation, so that no other thread unloads the
// sound in between; `absent` when there is no such sound.
template <class R, class Operation>
R WithSound(const std::string& name, R absent, Operation operation) {
  // As a local, the lock outlives the making of the return value: the operation's result is
  // converted to R first and the lock freed after. An operation must therefore return a value of
  // its own, such as a std::string copy of the file name. A pointer or reference into the sound
  // would leave the lock's cover, and another thread could unload the sound behind it.
  CScopedLock lock(GetSoundLock());
  CSound* sound = nullptr;
  // `absent` also fixes R, because the operation's type plays no part in deducing it: 0.0f gives
  // float, and a typed empty optional gives an optional text.
  if (!Engine()->GetSound(name, &sound)) return absent;
  return operation(*sound);
}

template <class Operation>
void WithSound(const std::string& name, Operation operation) {
  // The form for setters, which have no answer to give. A name with no sound is skipped without a
  // sign to the script; soundExists is the way to find out.
  CScopedLock lock(GetSoundLock());
  CSound* sound = nullptr;
  if (Engine()->GetSound(name, &sound)) operation(*sound);
}

// The sound part of the entity with this id, or none.
CSonicEntity* FindSonicEntity(const std::string& id) {
  // None comes back in two cases, an id that no entity has and an entity without a sound part, and
  // callers do not tell them apart.
  CEntity* entity = GetWorldManagerInstance()->FindEntity(id);
  return entity ? entity->GetSonicEntity() : nullptr;
}

// Runs the operation on the sound part of the entity with this id; an id no
// map of the world holds gets `unknown`.
template <class R, class Operation>
R WithSonicEntity(const std::string& id, R unknown, Operation operation) {
  // The pointer is used at once and not handed on. Callers put their whole use of the entity into
  // the operation and get back a bool, a count or a vector of names, so nothing they keep belongs
  // to the entity.
  CSonicEntity* entity = FindSonicEntity(id);
  return entity ? operation(*entity) : unknown;
}

}  // namespace

namespace Q47 {

// Makes the value a script receives from an optional text: nil when there is none, otherwise a Lua
// string, even for a text of length 0. The methods that answer nil for an absent sound, driver or
// failed load rely on this difference.
LuaHandle q47sound::TextOrNil(const std::optional<std::string>& text) const {
  LuaHandle value;
  if (!text) {
    value.AssignNil(m_scriptManager->GetLuaState());
    return value;
  }
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  // Declared before the push, so it is built while the stack is as it was found, and destroyed
  // only after the returned handle has been made from the pushed string.
  LuaStackTopGuard top(L);
  // The length is passed along, so a text with a zero byte inside it reaches Lua whole.
  lua_pushlstring(L, text->data(), text->size());
  // The string just pushed is on top, so lua_gettop is its index: with 2 values on the stack
  // before the push, the text is number 3.
  return ScriptGetHandle(L, lua_gettop(L));
}

// --- module life and drivers ---------------------------------------------------

q47sound::q47sound(CScriptManager* manager) : CScriptModule(manager) { ModuleLock(); }

// A module object freed without its destroy (a script thread that ended)
// stops holding the device and leaves it open, as its destroy would not have
// been called either.
q47sound::~q47sound() {
  // Module objects of different script states share g_deviceHolders and may be freed on different
  // threads, so the count changes only under the module lock, here as in init and destroy.
  CScopedLock lock(ModuleLock());
  // An object that holds nothing must not count down, or it would take away another object's hold.
  // When the last holder goes this way, the count is 0 with the device still open. The next init
  // then finds the device initialised, joins it and makes the count 1, and the destroy that
  // belongs to that init closes it.
  if (m_initCount != 0) --g_deviceHolders;
}

bool q47sound::init(std::string driver, bool throwOnFailure) {
  bool opened = false;
  {
    // Held from the test of m_initCount to the change of both counts. Without that, two script
    // states on two threads could both find the device closed and both open it, or one could join
    // a device that another is just closing.
    CScopedLock lock(ModuleLock());
    // One object holds the device once at most. Calling init three times leaves m_initCount at 1
    // and adds a single holder, so one destroy takes back all three. The driver name of a repeated
    // init is not looked at.
    if (m_initCount != 0) return true;
    // A device another script state opened is joined as it is: opening it
    // anew would unload every sound of the process.
    if (!Engine()->IsInitialised()) {
      // Both counts are still unchanged at this point, so a failed open, whether it returns false
      // or throws, leaves this object without a hold. The scoped lock is released either way and a
      // later init can try again.
      if (!Engine()->Init(driver, throwOnFailure)) return false;
      // Carried out of the locked block in a local, so that the world gets its sound parts just
      // once, from the call that opened the device. An init that merely joins leaves the world
      // alone.
      opened = true;
    }
    // The two counts move together: g_deviceHolders equals the number of module objects whose
    // m_initCount is 1. Code that changes one of them must change the other before the lock is
    // released.
    m_initCount = 1;
    ++g_deviceHolders;
  }
  // Outside the module lock: the world lock comes first.
  if (opened) GetWorldManagerInstance()->AttachSound();
  return true;
}

// Asks the engine and not m_initCount, so it answers true in a script state that never called init
// while another one has the device open.
bool q47sound::isInitialised() { return Engine()->IsInitialised(); }

void q47sound::destroy() {
  CScopedLock lock(ModuleLock());
  // An unpaired destroy leaves the count at 0, so the next init opens the
  // device instead of finding a count below 0 and doing nothing.
  if (m_initCount == 0) return;
  // Cleared first, so a second destroy of this object stops at the test above and cannot take away
  // another's hold. Example: A opens the device (1 holder) and B joins it (2). When A calls
  // destroy, 1 is left and the device stays open with its sounds; when B does, 0 is reached and
  // the engine closes it.
  m_initCount = 0;
  if (--g_deviceHolders == 0) Engine()->Destroy();
}

LuaHandle q47sound::getCurrentDriverName() {
  std::optional<std::string> name;
  {
    // The engine gives a bare pointer to the name, so it is copied into a string before the lock
    // is freed. The block ends before TextOrNil, so no Lua work is done while the sound lock is
    // held.
    CScopedLock lock(GetSoundLock());
    if (const char* current = Engine()->GetCurrentDriverName()) name = current;
  }
  return TextOrNil(name);
}

// These settings belong to the engine as a whole, so they need no lookup and pass straight
// through. Nothing is checked here: the ranges, and the answers without a device that the
// registered texts promise, are for the engine to keep.
float q47sound::getGlobalVolume() { return Engine()->GetGlobalVolume(); }
void q47sound::setGlobalVolume(float volume) { Engine()->SetGlobalVolume(volume); }
int q47sound::getDistanceModel() { return Engine()->GetDistanceModel(); }
void q47sound::setDistanceModel(int model) { Engine()->SetDistanceModel(model); }
float q47sound::getSpeedOfSound() { return Engine()->GetSpeedOfSound(); }
void q47sound::setSpeedOfSound(float speed) { Engine()->SetSpeedOfSound(speed); }
float q47sound::getDopplerFactor() { return Engine()->GetDopplerFactor(); }
void q47sound::setDopplerFactor(float factor) { Engine()->SetDopplerFactor(factor); }
int q47sound::getNumberOfSoundDrivers() { return Engine()->GetDriverCount(); }

// One engine call is asked for both parts of the version, and this method and its twin below each
// return one of them. The zeros are the answer when the call leaves the variables alone.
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
  // The cast passes a negative index on as a very large one, −1 as 4294967295, which the engine
  // then meets as an index past the end. A null pointer back leaves the optional empty, and the
  // script gets nil.
  if (const char* found = Engine()->GetDriverName(static_cast<unsigned>(driver))) name = found;
  return TextOrNil(name);
}

bool q47sound::querySoundDriverFeature(int driver, int feature) {
  return Engine()->IsExtensionSupported(driver, feature);
}

// Passes index, name, both version parts, number of sources and the default mark to a script
// function, once per driver. Count and default are read before the walk, so a callback cannot
// change how many calls follow or which driver is marked.
void q47sound::forEachSoundDriver(std::string function) {
  CSoundEngine* engine = Engine();
  const int count = engine->GetDriverCount();
  const int defaultDriver = engine->GetDefaultDriver();
  for (int i = 0; i < count; ++i) {
    const char* found = engine->GetDriverName(static_cast<unsigned>(i));
    // A null name has to be replaced first, because a std::string built from a null pointer is
    // undefined. Copying also means the callback gets a text that does not depend on the engine's
    // memory.
    const std::string name = found ? found : "";
    int major = 0, minor = 0;
    engine->GetDriverVersion(i, major, minor);
    const int sources = engine->GetDriverMaxSources(i);
    // Built after the engine has been asked and destroyed at the end of each pass, also when
    // CallFunction throws, so the script manager is not kept entered between two callbacks.
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(function, i, name, major, minor, sources, i == defaultDriver);
  }
}

// --- named sounds -----------------------------------------------------------------

int q47sound::getNumberOfSounds() { return Engine()->GetSoundCount(); }

LuaHandle q47sound::loadSound(std::string name, std::string fileName, bool stream) {
  std::optional<std::string> loaded;
  // The name is copied after the call and only on success, so the answer carries what the call
  // left in `name`, and a failed load gives nil.
  if (Engine()->LoadSound(name, nullptr, fileName, stream)) loaded = name;
  return TextOrNil(loaded);
}

bool q47sound::soundExists(std::string name) { return Engine()->SoundExists(name); }

LuaHandle q47sound::getSoundFilename(std::string name) {
  // The file name is copied under the sound lock; WithSound then returns and frees it before
  // TextOrNil starts its Lua work. The typed empty optional is what turns an absent name into nil.
  return TextOrNil(WithSound(name, std::optional<std::string>(),
                             [](CSound& sound) { return std::optional<std::string>(sound.GetFileName()); }));
}

bool q47sound::isStreamMode(std::string name) {
  return WithSound(name, false, [](CSound& sound) { return sound.IsStreamed(); });
}

// The answer is the sound's own, and an absent name gives the same false as a sound that would not
// play. The four transport calls from here to pause all work this way.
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

// This method and the two after it answer false for an absent name, and also for a sound that has
// not been played since its load. False from all three is therefore no proof that a name is free;
// soundExists settles that.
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
// Sounds belong to the process and not to a script state, so this also removes the ones that other
// script states loaded.
void q47sound::unloadAll() { Engine()->UnloadAllSounds(); }

// 0 is the answer for an absent name as well as for a silent sound. The other float getters for a
// named sound do the same, except getDirectionConeVolumeOuter, which answers 1.
float q47sound::getVolume(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetVolume(); });
}

// The value goes to the sound unchecked. The registered text says that a negative volume is
// ignored, so CSound has to keep that rule; the same goes for the pitch and distance setters
// below.
void q47sound::setVolume(std::string name, float volume) {
  WithSound(name, [volume](CSound& sound) { sound.SetVolume(volume); });
}

float q47sound::getPitch(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetPitch(); });
}

// Pitch scales speed as well, so it changes how long a sound lasts: one of 3 seconds takes 3 /
// 0.75 = 4 seconds at pitch 0.75, and 1.5 seconds at pitch 2.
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

// It matters most to the linear models, where it sets the point of silence. With minimum 1,
// maximum 11 and rolloff 1, a listener at distance 6 hears the gain 1 − (6 − 1) / (11 − 1) = 0.5.
void q47sound::setMaxDistance(std::string name, float distance) {
  WithSound(name, [distance](CSound& sound) { sound.SetMaxDistance(distance); });
}

float q47sound::getMinDistance(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetMinDistance(); });
}

// Raising it makes a sound carry further. In the inverse model with rolloff 1 and the listener at
// distance 6, a minimum of 1 gives the gain 1 / (1 + 5) = 0.17, and a minimum of 2 gives 2 / (2 +
// 4) = 0.33.
void q47sound::setMinDistance(std::string name, float distance) {
  WithSound(name, [distance](CSound& sound) { sound.SetMinDistance(distance); });
}

float q47sound::getRolloffFactor(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetRolloffFactor(); });
}

// In the inverse model with minimum 1 and distance 5, a factor of 1 gives the gain 1 / (1 + 4) =
// 0.2, a factor of 2 gives 1 / (1 + 8) = 0.11, and 0 leaves it at 1.
void q47sound::setRolloffFactor(std::string name, float factor) {
  WithSound(name, [factor](CSound& sound) { sound.SetRolloffFactor(factor); });
}

void q47sound::setPosition(std::string name, const char* position) {
  // The text is read before WithSound takes the sound lock, so other threads wait only for the
  // lookup and the store. A component the text lacks counts as 0, as the module text states: "1 2"
  // places the sound at 1, 2, 0. The velocity and direction setters work the same way.
  const CVector3f value(position);
  WithSound(name, [&value](CSound& sound) { sound.SetPosition(value); });
}

LuaHandle q47sound::getPosition(std::string name) {
  return TextOrNil(WithSound(name, std::optional<std::string>(), [](CSound& sound) {
    // The vector becomes text while the sound is still locked, and only the finished string
    // leaves. Results have three decimals, so a position read here and passed back to setPosition
    // can differ from the old one by up to half a thousandth.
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
    // The two angles come from one engine-side call, so the unused one needs a variable too. Each
    // is a full angle in degrees, not a half angle measured from the direction.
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
  // An absent name gets 1, a gain that takes nothing away, and not the 0 of the other getters. The
  // registered text names this value, so the two have to change together.
  return WithSound(name, 1.0f, [](CSound& sound) { return sound.GetConeOuterVolume(); });
}

void q47sound::setDirectionConeAngleParams(std::string name, float inner, float outer, float outerVolume) {
  WithSound(name, [=](CSound& sound) {
    // Both calls belong to one operation under one hold of the sound lock. Split into two
    // WithSound calls, another thread could find the new angles with the old outer volume, or
    // unload the sound in between.
    sound.SetConeAngles(inner, outer);
    sound.SetConeOuterVolume(outerVolume);
  });
}

float q47sound::getPlayPosition(std::string name) {
  return WithSound(name, 0.0f, [](CSound& sound) { return sound.GetPlayPosition(); });
}

// For a stream, the registered text counts seconds from the oldest queued buffer and not from the
// start of the file, so a position read by getPlayPosition is of use here only while the same
// buffers are queued.
bool q47sound::setPlayPosition(std::string name, float seconds) {
  return WithSound(name, false, [seconds](CSound& sound) { return sound.SetPlayPosition(seconds); });
}

void q47sound::forEachSound(std::string function) {
  // A copy of the names: the callback may load or unload sounds.
  for (const std::string& name : Engine()->GetSoundNames()) {
    // Made for each name, so script and world can move on between callbacks. A sound unloaded by
    // an earlier callback still has its name passed, and calls on that name then answer as for an
    // absent sound; a sound loaded during the walk is not visited.
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(function, name);
  }
}

// --- entities and the listener ---------------------------------------------------

bool q47sound::attachEntitySound(std::string id, std::string name) {
  // Capturing `name` by reference holds because the operation has finished before WithSonicEntity
  // returns. False can come from the entity's own answer or from an unknown id, and the script
  // cannot tell which.
  return WithSonicEntity(id, false, [&name](CSonicEntity& entity) { return entity.AttachSound(name); });
}

bool q47sound::detachEntitySound(std::string id, std::string name) {
  return WithSonicEntity(id, false, [&name](CSonicEntity& entity) { return entity.DetachSound(name); });
}

// `unused` is not read. It stays in the signature the binder takes from the method pointer, so
// dropping it would alter the arguments that scripts have to give.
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
  // The names are copies, so a callback that detaches an entry does not disturb the loop, and the
  // detached name still gets its turn. A name attached twice is passed twice, and an unknown id
  // leaves the vector empty.
  for (const std::string& name : names) {
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(function, id, name);
  }
}

void q47sound::setListenerPosition(const char* position, const char* forward, const char* up, const char* velocity) {
  // The four texts are read first and reach the engine in one call, so a script cannot set a new
  // position and leave the old facing in place.
  Engine()->SetListener(CVector3f(position), CVector3f(forward), CVector3f(up), CVector3f(velocity));
}

unsigned q47sound::getAutoManagedCameraRefreshRate() { return GetWorldManagerInstance()->GetListenerPeriod(); }

void q47sound::setAutoManagedCameraRefreshRate(int milliseconds) {
  // The period is kept by the world manager, which makes the listener follow the camera. Callers
  // pass 0 or more, which the cast leaves as it is; a negative number would wrap to a huge period,
  // −1 to 4294967295.
  GetWorldManagerInstance()->SetListenerPeriod(static_cast<uint32_t>(milliseconds));
}

}  // namespace Q47

void RegisterSoundModule(CScriptManager* manager) {
  using Q47::q47sound;
  // Built once, on the first call, and shared by later registrations. Each entry holds the
  // script's name for the method, the method and its help text. The text has parts divided by " |
  // ": parameters, result, what the function does and, for some, the errors it raises. Empty parts
  // keep their divider, so unloadAll, with neither parameters nor result, starts with " | | ". The
  // texts state answers that the methods above fix in code, such as 1 for the outer cone volume of
  // an absent name, so a change to either needs the other.
  static const ScriptFunction<q47sound> functions[] = {
      {"init", &q47sound::init,
       "driver: a device name that getSoundDriverName gives, or \"\" or \"AUTO_DETECT_SOUND\" (exactly so) for the "
       "default device; on a machine without sound hardware OpenAL Soft's null driver (environment "
       "ALSOFT_DRIVERS=null) or its wave-file driver (an ALSOFT_CONF file with \"drivers = wave\" under [general] and "
       "\"file = NAME.wav\" under [wave]) gives one; throwOnFailure: true to raise an error when no device opens, "
       "false to answer false | true when this script state holds the device, also when an earlier init of it opened "
       "it (a later init then changes nothing) | Lists the devices, opens one with its context and loads the Ogg "
       "Vorbis library (libvorbisfile), then gives the entities of the world in memory their sound parts "
       "(publishing WorldSoundLoad when it has entities) and starts the listener follow of an auto-processed active "
       "camera. The device and its sounds are the process's: while one is open, an init from any script state "
       "holds it as it is, whatever driver it names, keeping every sound. | when asked to throw, no device, context or Ogg Vorbis library: \"[CSoundEngine::Init] Failed to "
       "create and initialise the sound device.\""},
      {"isInitialised", &q47sound::isInitialised,
       " | true while a device is open, whichever script state opened it | Tells whether the audio device is open."},
      {"destroy", &q47sound::destroy,
       " | | Lets go of the device this script state's init holds; the last script state to let go unloads every "
       "sound and closes the device. Without an init of this script state nothing happens."},
      {"getCurrentDriverName", &q47sound::getCurrentDriverName,
       " | the open device's name, such as \"OpenAL Soft\"; nil without a device | Returns the open device's name."},
      {"getGlobalVolume", &q47sound::getGlobalVolume,
       " | the listener's gain: 1 after init; 0 without a device | Returns the master volume, which scales every "
       "sound."},
      {"setGlobalVolume", &q47sound::setGlobalVolume,
       "volume: the listener's gain, 1 as recorded, above 1 louder (a negative one becomes 0) | | Sets the master "
       "volume; without a device nothing changes."},
      {"getDistanceModel", &q47sound::getDistanceModel,
       " | OpenAL's number of the model: 0 none, 53249 inverse, 53250 inverse clamped (the model after init), 53251 "
       "linear, 53252 linear clamped, 53253 exponent, 53254 exponent clamped; 0 without a device | Returns how the "
       "volume of every sound falls with its distance from the listener."},
      {"setDistanceModel", &q47sound::setDistanceModel,
       "model: a number that getDistanceModel answers (another is ignored): with the sound's minimum distance min, "
       "maximum distance max and rolloff factor, inverse gives the gain min / (min + rolloff × (distance − min)), "
       "linear 1 − rolloff × (distance − min) / (max − min), exponent (distance / min) to the power −rolloff, the "
       "clamped forms first hold the distance between min and max, and none keeps every sound at its own volume | | "
       "Sets how the volume of every sound falls with distance."},
      {"getSpeedOfSound", &q47sound::getSpeedOfSound,
       " | world units per second: 343.3 after init; 0 without a device | Returns the speed of sound that the Doppler "
       "shift is computed with."},
      {"setSpeedOfSound", &q47sound::setSpeedOfSound,
       "speed: world units per second, above 0 (another is ignored) | | Sets the speed of sound for the Doppler "
       "shift."},
      {"getDopplerFactor", &q47sound::getDopplerFactor,
       " | the factor: 1 after init; 0 without a device | Returns how strongly the velocities of sounds and listener "
       "shift the pitch."},
      {"setDopplerFactor", &q47sound::setDopplerFactor,
       "factor: 0 for no shift, 1 for the natural one, above 1 to exaggerate it (a negative one is ignored) | | Sets "
       "the strength of the Doppler shift, which the velocities of setVelocity, of entities and of the listener "
       "drive."},
      {"getNumberOfSoundDrivers", &q47sound::getNumberOfSoundDrivers,
       " | the number of devices (OpenAL calls them drivers); 0 when none can be listed | Counts the audio devices, "
       "listing them on first use, which opens each one briefly."},
      {"getSoundDriverVersionMajor", &q47sound::getSoundDriverVersionMajor,
       "driver: a device's index, from 0 | its OpenAL major version; 0 for an index outside the list | Returns a "
       "device's major version."},
      {"getSoundDriverVersionMinor", &q47sound::getSoundDriverVersionMinor,
       "driver: a device's index, from 0 | its OpenAL minor version; 0 for an index outside the list | Returns a "
       "device's minor version."},
      {"getSoundDriverMaxSources", &q47sound::getSoundDriverMaxSources,
       "driver: a device's index, from 0 | how many sounds it can hold at once, counted up to 256 (each loaded sound "
       "takes one, and a load beyond them fails); 0 for an index outside the list | Returns a device's number of "
       "sources."},
      {"getSoundDriverDefault", &q47sound::getSoundDriverDefault,
       " | the index of the device that init opens for \"\"; 0 when none is listed | Returns the default device."},
      {"getSoundDriverName", &q47sound::getSoundDriverName,
       "driver: a device's index, from 0 | the device's name, which init takes; the last device's name for an index "
       "below 0 or past the end; nil when no device is listed | Returns a device's name."},
      {"querySoundDriverFeature", &q47sound::querySoundDriverFeature,
       "driver: a device's index, from 0; feature: the OpenAL extension asked for, 0 EAX-RAM, 1 ALC_EXT_EFX, 2 "
       "ALC_EXT_CAPTURE, 3 AL_EXT_OFFSET, 4 AL_EXT_LINEAR_DISTANCE, 5 AL_EXT_EXPONENT_DISTANCE, 6 EAX2.0, 7 EAX3.0, 8 "
       "EAX4.0, 9 EAX5.0 | true when the device has it; false for an index outside the list | Tells whether a device "
       "supports an extension. | a feature outside 0 to 9: \"[CSoundEngine::IsExtensionSupported] Feature unknown:\""},
      {"forEachSoundDriver", &q47sound::forEachSoundDriver,
       "functionName: the name of a global function of the calling script state, called with (index, name, major "
       "version, minor version, sources, whether it is the default) | | Calls the function once per device, in the "
       "order of their indexes; a missing function is skipped. | an error of the called function that its NAME_OnError "
       "handler does not take"},
      {"getNumberOfSounds", &q47sound::getNumberOfSounds, " | the number of loaded sounds | Counts the loaded sounds."},
      {"loadSound", &q47sound::loadSound,
       "name: the sound's name, \"\" for a new UUID text; a sound of that name is unloaded first; fileName: a \".wav\" "
       "or \".ogg\" file (the extension in lower case) as named or along the search paths: WAVE as uncompressed PCM of "
       "8 or 16 bits with 1 or 2 channels (4 at 16 bits), not the extensible WAVE format, Ogg Vorbis with 1, 2, 4 or 6 channels at up to 384000 Hz; "
       "stream: true to stream a WAVE file from disk, false to load it whole (an Ogg file always streams, and a WAVE "
       "file no longer than one stream buffer loads whole) | the sound's name; nil when it did not load (no device, a "
       "file not found, unreadable or of another format, or a whole WAVE file shorter than its header claims), a file "
       "not found being named once on standard error | Loads a sound, stopped, with volume 1, pitch 1, minimum "
       "distance 1, rolloff 1 and no cone; a stream keeps three buffers of a quarter second queued, refilled every 20 "
       "ms by the one thread that serves every stream ([Sounds](../guide/sound.md#sounds))."},
      {"soundExists", &q47sound::soundExists,
       "name: a sound's name | true when a sound of that name is loaded | Tells whether a sound exists."},
      {"getSoundFilename", &q47sound::getSoundFilename,
       "name: a sound's name | the path it was loaded from, as found; nil for an absent name | Returns a sound's "
       "file."},
      {"isStreamMode", &q47sound::isStreamMode,
       "name: a sound's name | true when it streams from its file; false for a whole sound and an absent name | Tells "
       "whether a sound is streamed."},
      {"play", &q47sound::play,
       "name: a sound's name | true when it plays; false when it has nothing to play (a stream that was stopped or "
       "played to its end, until rewind), which leaves it as it was, and for an absent name | Plays a sound from its "
       "start, from where pause left it or from where setPlayPosition put it; a stream that was stopped or played to "
       "its end plays again only after rewind."},
      {"stop", &q47sound::stop,
       "name: a sound's name | true when it is stopped: it played, was paused, or was stopped already; false for a "
       "sound not played since its load or rewind, which stays as it was (a stream keeps what it has queued), and for "
       "an absent name | Stops a sound: a whole one plays from its start next time, a stream only after rewind."},
      {"rewind", &q47sound::rewind,
       "name: a sound's name | true when it is back at its start, as not played since its load (for a stream, when "
       "its file loaded again); false for an absent name | Stops a sound and sets it back to its start, a stream "
       "being loaded anew from its file."},
      {"pause", &q47sound::pause,
       "name: a sound's name | true when it is paused: it played, or was paused already; false for a sound that was "
       "not playing (not played since its load or rewind, stopped, or played to its end), which stays as it was, and "
       "for an absent name | Pauses a sound; play resumes it."},
      {"isPlaying", &q47sound::isPlaying,
       "name: a sound's name | true while it plays; false for an absent name | Tells whether a sound is playing."},
      {"isPaused", &q47sound::isPaused,
       "name: a sound's name | true while it is paused; false for an absent name | Tells whether a sound is paused."},
      {"isStopped", &q47sound::isStopped,
       "name: a sound's name | true once it has played and then been stopped or played to its end; false while it "
       "plays or is paused, for a sound not played since its load or rewind (a stop before any play leaves it so, "
       "and answers false), and for an absent name | Tells whether a sound is stopped."},
      {"unload", &q47sound::unload, "name: a sound's name | | Stops and removes a sound; an absent name does nothing."},
      {"unloadAll", &q47sound::unloadAll, " | | Stops and removes every sound."},
      {"getVolume", &q47sound::getVolume,
       "name: a sound's name | its gain, 1 at load; 0 for an absent name | Returns a sound's volume."},
      {"setVolume", &q47sound::setVolume,
       "name: a sound's name; volume: the gain, 0 silent, 1 as recorded, above 1 louder (a negative one is ignored) | "
       "| Sets a sound's volume; an absent name does nothing."},
      {"getPitch", &q47sound::getPitch,
       "name: a sound's name | its pitch factor, 1 at load; 0 for an absent name | Returns a sound's pitch."},
      {"setPitch", &q47sound::setPitch,
       "name: a sound's name; pitch: the factor of pitch and speed, 1 as recorded, 2 an octave higher and twice as "
       "fast (a negative one is ignored) | | Sets a sound's pitch and speed together, as a tape played faster or "
       "slower: at 0.75 it plays lower and takes a third longer; an absent name does nothing."},
      {"isLooping", &q47sound::isLooping,
       "name: a sound's name | true when it loops; false for an absent name | Tells whether a sound loops."},
      {"setLooping", &q47sound::setLooping,
       "name: a sound's name; loop: true to start again at the end, false to stop there | | Sets whether a sound "
       "loops, a stream by reading its file again from the start; an absent name does nothing."},
      {"getMaxDistance", &q47sound::getMaxDistance,
       "name: a sound's name | its maximum distance in world units, 3.4e38 (the largest number) at load; 0 for an "
       "absent name | Returns a sound's maximum distance."},
      {"setMaxDistance", &q47sound::setMaxDistance,
       "name: a sound's name; distance: world units, 0 or more (a negative one is ignored): the linear models fall to "
       "silence there and the clamped ones fade no further beyond it | | Sets a sound's maximum distance; an absent "
       "name does nothing."},
      {"getMinDistance", &q47sound::getMinDistance,
       "name: a sound's name | its minimum (reference) distance in world units, 1 at load; 0 for an absent name | "
       "Returns a sound's minimum distance."},
      {"setMinDistance", &q47sound::setMinDistance,
       "name: a sound's name; distance: world units, 0 or more (a negative one is ignored): the sound has its own "
       "volume at this distance, and the clamped models hold it there when the listener is closer | | Sets a sound's "
       "minimum distance; an absent name does nothing."},
      {"getRolloffFactor", &q47sound::getRolloffFactor,
       "name: a sound's name | its rolloff factor, 1 at load; 0 for an absent name | Returns a sound's rolloff "
       "factor."},
      {"setRolloffFactor", &q47sound::setRolloffFactor,
       "name: a sound's name; factor: how fast the volume falls with distance, 0 for not at all (a negative one is "
       "ignored): 0 keeps a sound of the interface at full volume wherever the listener goes | | Sets a sound's "
       "rolloff factor; an absent name does nothing."},
      {"setPosition", &q47sound::setPosition,
       "name: a sound's name; position: \"x y z\" in world coordinates | | Places a sound; one attached to an entity "
       "is placed again whenever the entity moves, and an absent name does nothing."},
      {"getPosition", &q47sound::getPosition,
       "name: a sound's name | its position as \"x y z\" (\"0.000 0.000 0.000\" for a sound never placed); nil for "
       "an absent name | Returns a sound's position."},
      {"setVelocity", &q47sound::setVelocity,
       "name: a sound's name; velocity: \"x y z\" in world units per second | | Sets the velocity that a sound's "
       "Doppler shift is computed from (nothing moves it); an absent name does nothing."},
      {"setDirection", &q47sound::setDirection,
       "name: a sound's name; direction: \"x y z\", the way its cone points; \"0 0 0\" for none | | Points a sound, "
       "which makes it louder that way only when it has a cone; an absent name does nothing."},
      {"getDirection", &q47sound::getDirection,
       "name: a sound's name | its direction as \"x y z\" (\"0.000 0.000 0.000\" for a sound never pointed); nil "
       "for an absent name | Returns a sound's direction."},
      {"getDirectionConeAngleOuter", &q47sound::getDirectionConeAngleOuter,
       "name: a sound's name | the outer cone's angle in degrees, 360 at load; 0 for an absent name | Returns a "
       "sound's outer cone angle."},
      {"getDirectionConeAngleInner", &q47sound::getDirectionConeAngleInner,
       "name: a sound's name | the inner cone's angle in degrees, 360 at load; 0 for an absent name | Returns a "
       "sound's inner cone angle."},
      {"getDirectionConeVolumeOuter", &q47sound::getDirectionConeVolumeOuter,
       "name: a sound's name | the gain outside the outer cone, 0 at load; 1 for an absent name | Returns a sound's "
       "volume outside its outer cone."},
      {"setDirectionConeAngleParams", &q47sound::setDirectionConeAngleParams,
       "name: a sound's name; inner: the full angle in degrees, 0 to 360, of the cone around the direction inside "
       "which the sound has its whole volume; outer: the full angle, 0 to 360, outside which it has outerVolume "
       "(between the two it fades); outerVolume: the gain outside the outer cone, 0 to 1 | | Gives a sound a cone; a "
       "value outside its range is ignored, 360 and 360 mean no cone, and an absent name does nothing."},
      {"getPlayPosition", &q47sound::getPlayPosition,
       "name: a sound's name | seconds from its start while it plays or is paused (for a stream, from the oldest "
       "buffer still queued, not from the file's start, so that it never passes about 0.75 and falls back as buffers "
       "play); 0 when stopped, not yet played, or absent | Returns how far a sound has played, in steps of the "
       "device's mixing (1024 samples: 23.2 ms at 44.1 kHz, times the pitch), so that it stands still over about a "
       "third of the frames at 60 frames a second: time music by the engine clock (see [Keeping time with a "
       "song](../guide/sound.md#keeping-time-with-a-song))."},
      {"setPlayPosition", &q47sound::setPlayPosition,
       "name: a sound's name; seconds: the position from its start (for a stream that plays or is paused, from the "
       "oldest buffer it holds queued) | true when the sound plays on from there, or, not playing, starts there at "
       "its next play; false, the position left as it was, below 0, past what the sound holds (a whole sound's "
       "length; the quarter-second buffers a stream holds queued, three of them at the most, which it holds only "
       "while it plays or is paused, or before its first play after its load or rewind) and for an absent name | "
       "Moves a sound's play position."},
      {"forEachSound", &q47sound::forEachSound,
       "functionName: the name of a global function of the calling script state, called with (sound name) | | Calls "
       "the function once per sound, in the byte order of the names as they were when the walk began; a missing "
       "function is skipped. | an error of the called function that its NAME_OnError handler does not take"},
      {"attachEntitySound", &q47sound::attachEntitySound,
       "id: an entity's id; name: a loaded sound's name | true when attached; false when no sound has the name, no "
       "entity has the id, or the entity is not in the sound engine's world (created after the init that opened the "
       "device and not added) | Attaches a sound to an entity, which from then on keeps it at the entity's position and "
       "pointing along its rotation, and gives it the entity's velocity now and at each refresh of the entity "
       "(q47world:refreshEntity); a name may be attached more than once."},
      {"detachEntitySound", &q47sound::detachEntitySound,
       "id: an entity's id; name: a sound's name | true when one entry of that name was removed; false when the entity "
       "lists none, is not in the sound engine's world, or no entity has the id | Detaches a sound from an entity (its "
       "first entry of that name); the sound stays loaded where it is."},
      {"detachAllEntitySounds", &q47sound::detachAllEntitySounds,
       "id: an entity's id; unused: any text, which must be given | true; false when no entity has the id | Detaches "
       "every sound from an entity."},
      {"getNumberOfEntitySounds", &q47sound::getNumberOfEntitySounds,
       "id: an entity's id | the entries of its list, a name attached twice counting twice; 0 when no entity has the "
       "id | Counts the sounds attached to an entity."},
      {"forEachEntitySound", &q47sound::forEachEntitySound,
       "id: an entity's id; functionName: the name of a global function of the calling script state, called with "
       "(entity id, sound name) | | Calls the function once per entry of the entity's list, in the order attached, as "
       "the list was when the walk began; an unknown id or a missing function calls nothing. | an error of the called "
       "function that its NAME_OnError handler does not take"},
      {"setListenerPosition", &q47sound::setListenerPosition,
       "position: the listener's \"x y z\" in world coordinates; forward: \"x y z\", the way it faces; up: \"x y z\", "
       "its up direction; velocity: \"x y z\" in world units per second, for the Doppler shift | | Places the "
       "listener, the ears of the scene; while the listener follows the active camera, the next update moves it "
       "again. Sounds stay where they are: one left at the listener's first place (the origin) fades as the "
       "listener moves away, unless its rolloff factor is 0 or it is attached to the camera the listener follows."},
      {"getAutoManagedCameraRefreshRate", &q47sound::getAutoManagedCameraRefreshRate,
       " | milliseconds of engine time between updates, 50 at start | Returns how often the listener follows the "
       "active camera."},
      {"setAutoManagedCameraRefreshRate", &q47sound::setAutoManagedCameraRefreshRate,
       "milliseconds: engine milliseconds between updates, 0 or more (0 updates it on every frame) | | Sets how often "
       "the listener follows the active camera, as it does while the camera is auto-processed "
       "(q47world:setActiveCameraAutoProcessed) and a device is open, whichever came first: it takes the camera's position, look-at direction and up vector, and as velocity the "
       "camera's move since the last update divided by this period."},
  };
  // The module object comes from this manager, so m_initCount belongs to one script state, while
  // the device and g_deviceHolders are shared by all of them. The general text comes last and
  // gives the rules that hold across the functions: units, text forms and the answers without a
  // device.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47sound>("q47sound"), "Q47::q47sound", "q47sound", functions,
                   ScriptModuleText("Positional sound on one audio device: named sounds played from WAVE and Ogg "
                                    "Vorbis files, whole or streamed, the listener, the distance model, Doppler, and "
                                    "sounds that follow world entities. No device is opened until a script calls init "
                                    "or asks about drivers. Sounds are named by texts of the script's choosing and "
                                    "entities by their ids; positions, velocities and directions are \"x y z\" texts "
                                    "in world coordinates (results with three decimals, a component a text lacks "
                                    "reading as 0); distances are world units, angles degrees, play positions seconds. "
                                    "Only mono sounds are placed: a sound of two or more channels plays at its own "
                                    "volume wherever it and the listener are. "
                                    "Without an open device nothing loads, the functions of a named sound answer as "
                                    "for an absent name, the global getters answer 0 and the setters change nothing. "
                                    "The device and its sounds are the process's, shared by every script state "
                                    "([The device](../guide/sound.md#the-device))."));
}
