#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

#include "core/archive/Serializable.h"
#include "core/threads/CriticalSection.h"
#include "core/ValueTypes.h"
#include "sound/StreamRefiller.h"

class CSonicEntity;
class CSound;
class CSoundDeviceList;
class CSoundEngine;

// The sound lock: guards the engine, every sound and every sonic entity.
// Listener moves and the refill of streams take no lock. It is taken after
// the world, physics and graphics locks (LockRank.h).
CCriticalSection& GetSoundLock();

// One OpenAL buffer of the engine's pool; sounds hold pointers to them.
struct CSoundBuffer {
  explicit CSoundBuffer(CSoundEngine* owner) : engine(owner) {}
  // Deletes the OpenAL buffer through the owning engine.
  bool Release();

  ALuint name = 0;
  CSoundEngine* engine;
};

// The process-wide sound engine over one OpenAL device and context: the
// registry of named sounds, the buffer pool, the device list, the Ogg Vorbis
// library and the listener's global settings. Its record is "SoundTypes{".
class CSoundEngine : public CSerializable {
 public:
  CSoundEngine();
  virtual ~CSoundEngine();
  CSoundEngine(const CSoundEngine&) = delete;
  CSoundEngine& operator=(const CSoundEngine&) = delete;

  // Opens the device (the default for "" or "AUTO_DETECT_SOUND"), loads the
  // Ogg Vorbis library and makes a context current. Unloads every sound and
  // closes an earlier device first.
  bool Init(const std::string& driver, bool throwOnFailure);
  bool Destroy();
  bool IsInitialised() const { return m_device != nullptr && m_context != nullptr; }

  int GetDriverCount();
  // An index past the end names the last driver; null without drivers.
  const char* GetDriverName(unsigned index);
  void GetDriverVersion(int index, int& major, int& minor);
  int GetDriverMaxSources(int index);
  int GetDefaultDriver();
  // Features 0 to 9 name OpenAL extensions; any other number throws.
  bool IsExtensionSupported(int driver, int feature);
  const char* GetCurrentDriverName();

  void SetGlobalVolume(float gain);
  float GetGlobalVolume();
  void SetDistanceModel(int model);
  int GetDistanceModel();
  void SetSpeedOfSound(float speed);
  float GetSpeedOfSound();
  void SetDopplerFactor(float factor);
  float GetDopplerFactor();
  // World coordinates; OpenAL's z axis points the other way.
  void SetListener(const CVector3f& position, const CVector3f& forward, const CVector3f& up,
                   const CVector3f& velocity);

  // An empty name becomes a new UUID text, which the caller sees; a sound of
  // the same name is replaced. The sound pointer stays valid until the sound
  // is unloaded; callers hold the sound lock while they use it.
  bool LoadSound(std::string& name, CSound** sound, const std::string& fileName, bool stream);
  bool SoundExists(const std::string& name);
  bool GetSound(const std::string& name, CSound** sound);
  int GetSoundCount();
  bool UnloadSound(const std::string& name);
  bool UnloadAllSounds();
  // The names in registry order, copied so that the caller may unload while
  // it walks them.
  std::vector<std::string> GetSoundNames();

  // An entity entering the world: its sounds follow it from now on and are
  // placed at once. Leaving the world stops that; the names stay listed.
  void AttachSonicEntity(CSonicEntity* entity);
  void DetachSonicEntity(CSonicEntity* entity);

  bool CreateBuffer(CSoundBuffer** buffer, bool accessible);
  // The one thread that refills every playing stream.
  CStreamRefiller& GetStreamRefiller() { return m_refiller; }
  bool DeleteBuffer(CSoundBuffer* buffer);

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47SOUNDENGINE"; }

 private:
  // The device list, made on first use.
  CSoundDeviceList& Devices();
  bool LoadVorbisLibrary();
  void FreeVorbisLibrary();
  void LookUpExtensions();

  ALCdevice* m_device = nullptr;
  ALCcontext* m_context = nullptr;
  std::unique_ptr<CSoundDeviceList> m_deviceList;
  void* m_vorbisLibrary = nullptr;
  std::list<CSoundBuffer> m_buffers;
  // Before the sounds: it outlives them, as they leave it when released.
  CStreamRefiller m_refiller;
  std::map<std::string, CSound> m_sounds;
};

// The engine, made on first use; it opens no device until asked for one or
// for the list of devices.
CSoundEngine* GetSoundEngineInstance();
