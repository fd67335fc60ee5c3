#pragma once

namespace Platform {

// The console's unechoed read of one key: waits for one byte from the
// terminal with echo and line buffering off, or reads one byte of standard
// input when that is no terminal. The byte's value, or -1 at the end of
// input.
int ReadConsoleKey();

}  // namespace Platform
