/*
 * Wraps one pthread key: the constructor records whether the key was made, and Set answers false
 * for any value when it was not.
 */
#include "platform/ThreadSlot.h"

#include <pthread.h>

namespace Platform {

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned), "a key fits the slot's member");

ThreadSlot::ThreadSlot(void (*release)(void* value)) {
  pthread_key_t key;
  m_made = pthread_key_create(&key, release) == 0;
  if (m_made) m_key = key;
}

bool ThreadSlot::Set(void* value) {
  return m_made && pthread_setspecific(static_cast<pthread_key_t>(m_key), value) == 0;
}

}  // namespace Platform
