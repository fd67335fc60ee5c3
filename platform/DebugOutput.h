// Debugger output: where the runtime's LOG/_ALERT printer, the panic text
// and the "@" dump target go. The target system wrote these to an attached
// debugger; here the environment variable Q47_DEBUG_OUTPUT selects the sink:
// "stderr", "stdout", or a file name (appended to). Unset or empty: the text
// is discarded.
#ifndef Q47_PLATFORM_DEBUGOUTPUT_H
#define Q47_PLATFORM_DEBUGOUTPUT_H

namespace Q47Platform {

// Writes narrow text as it stands.
void OutputDebugStringA(const char *text);
// Writes 16-bit text, converted to UTF-8 (an unpaired surrogate becomes U+FFFD).
void OutputDebugStringW(const char16_t *text);

}  // namespace Q47Platform

#endif
