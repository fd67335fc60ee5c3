#pragma once

#include <optional>
#include <string>

#include "host/script/ScriptModule.h"
#include "script/LuaState.h"

namespace Q47 {

// The script module q47sound: the sound device, the listener, named sounds
// and the sounds attached to world entities. Sounds are named by their
// registry names, entities by their id texts, vectors by "x y z" texts.
class q47sound : public CScriptModule {
 public:
  // Makes the module lock its destructor takes: an end for want of memory
  // must not be the first to make it.
  explicit q47sound(CScriptManager* manager);
  ~q47sound() override;

  // Module life and drivers.
  bool init(std::string driver, bool throwOnFailure);
  bool isInitialised();
  void destroy();
  LuaHandle getCurrentDriverName();
  float getGlobalVolume();
  void setGlobalVolume(float volume);
  int getDistanceModel();
  void setDistanceModel(int model);
  float getSpeedOfSound();
  void setSpeedOfSound(float speed);
  float getDopplerFactor();
  void setDopplerFactor(float factor);
  int getNumberOfSoundDrivers();
  int getSoundDriverVersionMajor(int driver);
  int getSoundDriverVersionMinor(int driver);
  int getSoundDriverMaxSources(int driver);
  int getSoundDriverDefault();
  LuaHandle getSoundDriverName(int driver);
  bool querySoundDriverFeature(int driver, int feature);
  void forEachSoundDriver(std::string function);

  // Named sounds.
  int getNumberOfSounds();
  LuaHandle loadSound(std::string name, std::string fileName, bool stream);
  bool soundExists(std::string name);
  LuaHandle getSoundFilename(std::string name);
  bool isStreamMode(std::string name);
  bool play(std::string name);
  bool stop(std::string name);
  bool rewind(std::string name);
  bool pause(std::string name);
  bool isPlaying(std::string name);
  bool isPaused(std::string name);
  bool isStopped(std::string name);
  void unload(std::string name);
  void unloadAll();
  float getVolume(std::string name);
  void setVolume(std::string name, float volume);
  float getPitch(std::string name);
  void setPitch(std::string name, float pitch);
  bool isLooping(std::string name);
  void setLooping(std::string name, bool loop);
  float getMaxDistance(std::string name);
  void setMaxDistance(std::string name, float distance);
  float getMinDistance(std::string name);
  void setMinDistance(std::string name, float distance);
  float getRolloffFactor(std::string name);
  void setRolloffFactor(std::string name, float factor);
  void setPosition(std::string name, const char* position);
  LuaHandle getPosition(std::string name);
  void setVelocity(std::string name, const char* velocity);
  void setDirection(std::string name, const char* direction);
  LuaHandle getDirection(std::string name);
  float getDirectionConeAngleOuter(std::string name);
  float getDirectionConeAngleInner(std::string name);
  float getDirectionConeVolumeOuter(std::string name);
  void setDirectionConeAngleParams(std::string name, float inner, float outer, float outerVolume);
  float getPlayPosition(std::string name);
  bool setPlayPosition(std::string name, float seconds);
  void forEachSound(std::string function);

  // Entities and the listener.
  bool attachEntitySound(std::string id, std::string name);
  bool detachEntitySound(std::string id, std::string name);
  bool detachAllEntitySounds(std::string id, std::string unused);
  int getNumberOfEntitySounds(std::string id);
  void forEachEntitySound(std::string id, std::string function);
  void setListenerPosition(const char* position, const char* forward, const char* up, const char* velocity);
  unsigned getAutoManagedCameraRefreshRate();
  void setAutoManagedCameraRefreshRate(int milliseconds);

 private:
  // Built on the stack of the thread that calls.
  LuaHandle TextOrNil(const std::optional<std::string>& text) const;

  int m_initCount = 0;
};

}  // namespace Q47

// Registers Q47::q47sound into the manager's script state (global "q47sound").
void RegisterSoundModule(CScriptManager* manager);
