#pragma once

#include <cstdint>
#include <memory>

#include "core/HandleTable.h"

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

// One texture held locked for a script: the texture (with a reference of its
// own, so a texture dropped by the driver meanwhile stays valid memory) and
// the pixel memory its lock gave.
struct CTextureLock {
  irr::video::ITexture* texture = nullptr;
  void* memory = nullptr;
  const void* owner = nullptr;  // the module whose script took it
};

// The texture locks scripts hold by number. A texture is locked by at most
// one live handle. Every operation takes the graphics lock, under which the
// table's own lock nests.
class CTextureLocks {
 public:
  // A new handle on the texture's locked memory; 0 when the lock gives no
  // memory or a live handle already locks the texture.
  uint32_t Lock(irr::video::ITexture* texture, const void* owner);
  // The live lock of that number; throws naming the function otherwise.
  std::shared_ptr<CTextureLock> Get(double handle, const char* function);
  // Unlocks, regenerates the mip maps and forgets the handle.
  void Unlock(double handle, const char* function);
  // Ends every lock of the owner (every lock for null).
  void EndAll(const void* owner);

 private:
  void End(CTextureLock& lock);

  CHandleTable<CTextureLock> m_locks;
};
