#pragma once

#include <cstdint>

// Starts the socket library (nothing to do here, but the failure path of the
// target stays); throws when it cannot start.
bool Net_Init();
void Net_Shutdown();
// Milliseconds of the monotonic clock; valid from the start of the process,
// before any Net_Init. Users keep the low 32 bits.
uint64_t Net_GetTimeMs();
// The stream id of a new message: the clock's low 32 bits, or one more than
// the last id handed out in this process when that is not yet past it, so
// that two messages never share an id.
uint32_t Net_NextStreamId();
