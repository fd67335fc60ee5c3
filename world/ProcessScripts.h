#pragma once

#include <functional>

// Runs `call`, which calls into the process-wide script state (a world or
// scenario script, an entity's script function), with that state's lock
// held. A call that one of the state's own scripts makes runs on that
// script's thread. Any other (a script thread's, from another host thread)
// runs on a script thread (coroutine) of its own: it must not push on to the
// stack the state's own scripts run on, where the main thread may be in the
// middle of a call meanwhile.
void CallProcessScripts(const std::function<void()>& call);
