#include "world/WorldLock.h"

#include "world/WorldManager.h"

CCriticalSection& GetWorldLock() { return GetWorldManagerInstance()->GetLock(); }
