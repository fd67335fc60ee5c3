#pragma once

#include <cstdint>

// The GUI event types that scripts and files see, against the 3D engine's.
// Engine types without a script number are not published.

// The script's number of an engine GUI event type, or -1 when scripts never
// see that type.
int32_t ToScriptGuiEventType(int32_t engineType);
// The engine's type of a script number, or -1 for the system's own types
// (controlCreated and after) and unknown numbers.
int32_t ToEngineGuiEventType(int32_t scriptType);
