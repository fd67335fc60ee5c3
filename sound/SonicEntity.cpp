#include "sound/SonicEntity.h"

#include <algorithm>

#include "core/Geometry.h"
#include "core/archive/Archive.h"
#include "sound/Sound.h"
#include "sound/SoundEngine.h"

CSonicEntity::CSonicEntity(const CSonicEntity& other) : m_names(other.GetSoundNames()) {}

CSonicEntity& CSonicEntity::operator=(const CSonicEntity& other) {
  if (this == &other) return *this;
  std::vector<std::string> names = other.GetSoundNames();
  CScopedLock lock(GetSoundLock());
  m_names = std::move(names);
  return *this;
}

CSonicEntity::~CSonicEntity() { SetEngine(nullptr); }

void CSonicEntity::SetEngine(CSoundEngine* engine) {
  CScopedLock lock(GetSoundLock());
  m_engine = engine;
}

CSoundEngine* CSonicEntity::GetEngine() {
  CScopedLock lock(GetSoundLock());
  return m_engine;
}

bool CSonicEntity::AttachSound(const std::string& name) {
  {
    CScopedLock lock(GetSoundLock());
    if (!m_engine || !m_engine->SoundExists(name)) return false;
    m_names.push_back(name);
  }
  // The whole entity's refresh reaches the physical part, which takes the
  // physics lock: taking it under the sound lock would invert their order.
  Refresh();
  return true;
}

bool CSonicEntity::DetachSound(const std::string& name) {
  CScopedLock lock(GetSoundLock());
  if (!m_engine) return false;
  auto found = std::find(m_names.begin(), m_names.end(), name);
  if (found == m_names.end()) return false;
  m_names.erase(found);
  return true;
}

bool CSonicEntity::DetachAllSounds() {
  CScopedLock lock(GetSoundLock());
  m_names.clear();
  return true;
}

int CSonicEntity::GetSoundCount() {
  CScopedLock lock(GetSoundLock());
  return static_cast<int>(m_names.size());
}

std::vector<std::string> CSonicEntity::GetSoundNames() const {
  CScopedLock lock(GetSoundLock());
  return m_names;
}

template <class Operation>
void CSonicEntity::ForEachSound(Operation operation) {
  CScopedLock lock(GetSoundLock());
  if (!m_engine) return;
  for (const std::string& name : m_names) {
    CSound* sound = nullptr;
    if (m_engine->GetSound(name, &sound)) operation(*sound);
  }
}

void CSonicEntity::SetPosition(const CVector3f& position) {
  ForEachSound([&position](CSound& sound) { sound.SetPosition(position); });
}

void CSonicEntity::SetRotation(const CVector3f& rotation) {
  const CVector3f direction = GetOrientation(rotation);
  ForEachSound([&direction](CSound& sound) { sound.SetDirection(direction); });
}

void CSonicEntity::Clear() {
  CScopedLock lock(GetSoundLock());
  m_names.clear();
  m_engine = nullptr;
}

bool CSonicEntity::Refresh() {
  {
    CScopedLock lock(GetSoundLock());
    if (!m_engine) return true;
    m_names.erase(std::remove_if(m_names.begin(), m_names.end(),
                                 [this](const std::string& name) { return !m_engine->SoundExists(name); }),
                  m_names.end());
  }
  return UpdateSounds();
}

bool CSonicEntity::UpdateSounds() {
  // Read before the sound lock: the velocity comes from the body under the
  // physics lock, which is taken before the sound lock, never after it.
  const CVector3f position = GetPosition();
  const CVector3f direction = GetOrientation(GetRotation());
  const CVector3f velocity = GetVelocity();
  ForEachSound([&](CSound& sound) {
    sound.SetPosition(position);
    sound.SetDirection(direction);
    sound.SetVelocity(velocity);
  });
  return true;
}

bool CSonicEntity::Write(CArchive& archive) {
  CScopedLock lock(GetSoundLock());
  archive.Write("Sounds{");
  archive.NewLine(+1);
  for (const std::string& name : m_names) {
    archive.Write("Sound{");
    archive.NewLine(+1);
    archive.Write("-Id") && archive.WriteSpaces(1) && archive.Write(name) && archive.NewLine(0);
    archive.NewLine(-1);
    archive.Write("}");
    archive.NewLine(0);
  }
  archive.NewLine(-1);
  archive.Write("}");
  archive.NewLine(0);
  return true;
}

bool CSonicEntity::Read(CArchive& archive) {
  CScopedLock lock(GetSoundLock());
  m_names.clear();
  if (archive.IsVersionAtLeast(1010)) {
    archive.Expect("Sounds{");
    while (archive.TryExpect("Sound{")) {
      archive.Expect("-Id");
      std::string name = archive.ReadString();
      archive.Expect("}");
      m_names.push_back(std::move(name));
    }
    archive.Expect("}");
  } else if (archive.IsVersionAtLeast(1000)) {
    ReadOlderRecord(archive);
  }
  return true;
}

void CSonicEntity::ReadOlderRecord(CArchive& archive) {
  float minDistance = 0, maxDistance = 0, volume = 0;
  archive.Expect("Sounds{");
  archive.Expect("-MinDist");
  archive.Read(minDistance);
  archive.Expect("-MaxDist");
  archive.Read(maxDistance);
  archive.Expect("-Volume");
  archive.Read(volume);

  // An entity of a world file is attached only by the world's sound pass,
  // after the read: it loads through the engine of the process when that one
  // has a device, and otherwise keeps only the names.
  CSoundEngine* engine = m_engine;
  if (!engine && GetSoundEngineInstance()->IsInitialised()) engine = GetSoundEngineInstance();

  for (;;) {
    const std::string token = archive.ReadString();
    if (token == "}") break;
    // An empty token at the end of the input would be read forever: the
    // record was cut short, which is the archive's read error.
    if (token.empty() && !archive.IsOpen()) archive.Expect("}");
    if (token != "Sound{") continue;
    archive.Expect("-Id");
    std::string name = archive.ReadString();
    archive.Expect("-File");
    const std::string file = archive.ReadString();
    bool stream = false, loop = false;
    archive.Expect("-Stream");
    archive.Read(stream);
    archive.Expect("-Loop");
    archive.Read(loop);
    archive.Expect("}");
    if (engine) {
      CSound* sound = nullptr;
      if (engine->GetSound(name, &sound) || engine->LoadSound(name, &sound, file, stream)) {
        sound->SetLooping(loop);
        sound->SetMaxDistance(maxDistance);
        sound->SetMinDistance(minDistance);
        sound->SetVolume(volume);
      }
    }
    m_names.push_back(std::move(name));
  }
}
