#pragma once

class CCriticalSection;

// The world lock: guards the world manager, the world data, fog and sky and
// every entity record's Write and Read. Taken before the graphics, physics
// and sound locks, never after them.
CCriticalSection& GetWorldLock();
