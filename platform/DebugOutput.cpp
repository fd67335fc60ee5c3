/*
 * Sends debug text to the sink an environment variable names, looked up again at each write. Both
 * entry points end in WriteToSink, the 16-bit one after converting its whole text to UTF-8, so
 * that one call makes one locked write.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace Q47Platform {
namespace {

std::mutex g_sinkMutex;

// Writes bytes to the sink the environment names now. A file is opened per
// write so that a test or a user can switch or remove it at any time.
void WriteToSink(const char *bytes, size_t length) {
  const char *target = std::getenv("Q47_DEBUG_OUTPUT");
  if (!target || !*target || length == 0) return;
  // Held until the flush or close is done, so that texts from several threads do not mix.
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  if (std::strcmp(target, "stderr") == 0) {
    std::fwrite(bytes, 1, length, stderr);
    std::fflush(stderr);
  } else if (std::strcmp(target, "stdout") == 0) {
    std::fwrite(bytes, 1, length, stdout);
    std::fflush(stdout);
  } else if (FILE *file = std::fopen(target, "ab")) {
    std::fwrite(bytes, 1, length, file);
    std::fclose(file);
  }
}

// The lead byte takes the top bits and each byte after it six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string &out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void OutputDebugStringA(const char *text) {
  if (text) WriteToSink(text, std::strlen(text));
}

void OutputDebugStringW(const char16_t *text) {
  if (!text) return;
  std::string utf8;
  for (const char16_t *p = text; *p; ++p) {
    unsigned long unit = *p;
    // At the last unit p[1] is the terminating zero, no low surrogate, so looking ahead stays
    // inside the text.
    if (unit >= 0xD800 && unit < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      unit = 0xFFFD;
    }
    AppendUtf8(utf8, unit);
  }
  WriteToSink(utf8.data(), utf8.size());
}

}  // namespace Q47Platform
