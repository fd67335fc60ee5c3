/*
 * Keeps textures locked between script calls under numeric handles. Lock pins the texture and
 * records its memory, Get looks the record up, and Unlock and EndAll take records out of the table
 * before End undoes the lock.
 */
#include "graphics/textures/TextureLocks.h"

#include <irrlicht.h>

#include "graphics/GraphicsEngine.h"

namespace {
CCriticalSection& GraphicsLock() { return GetGraphicsEngineInstance()->GetLock(); }
}  // namespace

uint32_t CTextureLocks::Lock(irr::video::ITexture* texture, const void* owner) {
  CScopedLock lock(GraphicsLock());
  if (texture == nullptr) return 0;
  if (m_locks.Any([texture](const CTextureLock& held) { return held.texture == texture; })) return 0;
  void* memory = texture->lock();
  if (memory == nullptr) return 0;
  // Taken only once the lock has succeeded, so the early returns owe no reference; the drop in End
  // balances it.
  texture->grab();
  auto record = std::make_shared<CTextureLock>();
  record->texture = texture;
  record->memory = memory;
  record->owner = owner;
  return m_locks.Add(std::move(record));
}

std::shared_ptr<CTextureLock> CTextureLocks::Get(double handle, const char* function) {
  return m_locks.Get(handle, function, "texture lock");
}

void CTextureLocks::Unlock(double handle, const char* function) {
  std::shared_ptr<CTextureLock> record = m_locks.Remove(handle, function, "texture lock");
  CScopedLock lock(GraphicsLock());
  End(*record);
}

void CTextureLocks::EndAll(const void* owner) {
  CScopedLock lock(GraphicsLock());
  for (auto& record :
       m_locks.RemoveIf([owner](const CTextureLock& held) { return owner == nullptr || held.owner == owner; }))
    End(*record);
}

void CTextureLocks::End(CTextureLock& record) {
  // A caller of Get may still share the record: the cleared fields show it that the lock is over,
  // and make a second End do nothing.
  if (record.texture == nullptr) return;
  record.texture->unlock();
  record.texture->regenerateMipMapLevels();
  record.texture->drop();
  record.texture = nullptr;
  record.memory = nullptr;
}
