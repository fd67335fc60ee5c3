#pragma once

#include "core/threads/CriticalSection.h"
#include "world/WorldLock.h"

// What every q47world call holds, unless its row in the module's table says
// it takes its locks itself: the world lock, across the lookup of an entity
// by id and everything done with it, so that a script thread that loads,
// unloads or deletes meanwhile waits until the call is over. Taken after the
// calling script manager's lock and before the engines' locks.
class CWorldCallLock {
 public:
  CWorldCallLock() : m_lock(GetWorldLock()) {}

 private:
  CScopedLock m_lock;
};
