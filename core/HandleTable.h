#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"

// Objects that scripts hold between calls, known to them only by number.
// Numbers count up from 1 and are never given twice, so a stale number stays
// stale; a number that is not live is a script error naming the function.
// The table's lock is held only to find, add or take out an entry: the
// objects are shared so that one closed on another thread stays whole for a
// call still using it.
//
// Each module words its own errors: the table is made with the error for a
// number that is not live, the last number it may give and the error once
// it has, and the rank of its lock.
template <class T>
class CHandleTable {
 public:
  typedef CQ47Error (*UnknownHandleError)(double handle, const char* function, const char* kind);

  // q47graphics' wording.
  CHandleTable() = default;
  CHandleTable(ELockRank rank, UnknownHandleError unknown, uint32_t lastHandle, const char* exhausted)
      : m_lock(rank), m_unknown(unknown), m_lastHandle(lastHandle), m_exhausted(exhausted) {}

  uint32_t Add(std::shared_ptr<T> object) {
    {
      CScopedLock lock(m_lock);
      if (m_last != m_lastHandle) {
        const uint32_t handle = ++m_last;
        m_objects.emplace(handle, std::move(object));
        return handle;
      }
    }
    throw CQ47Error(m_exhausted);
  }

  // The live object of that number; throws the table's error otherwise.
  std::shared_ptr<T> Get(double handle, const char* function, const char* kind) {
    {
      CScopedLock lock(m_lock);
      auto it = Find(handle);
      if (it != m_objects.end()) return it->second;
    }
    // Made outside the lock: an error is offered to its listeners when made.
    throw m_unknown(handle, function, kind);
  }

  // As Get, but null for a number the table gave once whose object has gone
  // since: for calls that fail quietly on an object closed meanwhile.
  std::shared_ptr<T> GetUnlessGone(double handle, const char* function, const char* kind) {
    {
      CScopedLock lock(m_lock);
      auto it = Find(handle);
      if (it != m_objects.end()) return it->second;
      if (handle >= 1 && handle <= m_last && handle == static_cast<double>(static_cast<uint32_t>(handle)))
        return nullptr;
    }
    throw m_unknown(handle, function, kind);
  }

  // Takes the object out of the table; null for a number not live.
  std::shared_ptr<T> Discard(double handle) {
    CScopedLock lock(m_lock);
    auto it = Find(handle);
    if (it == m_objects.end()) return nullptr;
    std::shared_ptr<T> object = std::move(it->second);
    m_objects.erase(it);
    return object;
  }

  // Takes the object out of the table; throws like Get for a number not live.
  std::shared_ptr<T> Remove(double handle, const char* function, const char* kind) {
    if (std::shared_ptr<T> object = Discard(handle)) return object;
    throw m_unknown(handle, function, kind);
  }

  // Takes out every object for which `select` answers true.
  template <class Select>
  std::vector<std::shared_ptr<T>> RemoveIf(Select select) {
    CScopedLock lock(m_lock);
    std::vector<std::shared_ptr<T>> removed;
    for (auto it = m_objects.begin(); it != m_objects.end();) {
      if (select(*it->second)) {
        removed.push_back(std::move(it->second));
        it = m_objects.erase(it);
      } else {
        ++it;
      }
    }
    return removed;
  }

  template <class Visit>
  bool Any(Visit visit) {
    CScopedLock lock(m_lock);
    for (auto& entry : m_objects)
      if (visit(*entry.second)) return true;
    return false;
  }

 private:
  typename std::map<uint32_t, std::shared_ptr<T>>::iterator Find(double handle) {
    // Only whole numbers in range name a handle; anything else finds nothing.
    if (!(handle >= 1 && handle <= 4294967295.0) || handle != static_cast<double>(static_cast<uint32_t>(handle)))
      return m_objects.end();
    return m_objects.find(static_cast<uint32_t>(handle));
  }
  static CQ47Error UnknownGraphicsHandle(double handle, const char* function, const char* kind) {
    return CQ47Error("[q47graphics::%s] Not a live %s handle: %.17g", function, kind, handle);
  }

  CCriticalSection m_lock{ELockRank::kHandleTable};
  UnknownHandleError m_unknown = &UnknownGraphicsHandle;
  uint32_t m_lastHandle = UINT32_MAX;
  const char* m_exhausted = "No handle is left";
  uint32_t m_last = 0;
  std::map<uint32_t, std::shared_ptr<T>> m_objects;
};
