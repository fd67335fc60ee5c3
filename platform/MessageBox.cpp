/*
 * Prints the line and flushes it at once, taking null as empty, then answers by type alone, with
 * no input read.
 */
#include "platform/MessageBox.h"

#include <cstdio>

namespace Platform {

int MessageBox(const char* text, const char* caption, MessageBoxType type) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  switch (type) {
    case kMessageBoxOk:
      return kAnswerOk;
    case kMessageBoxYesNo:
      return kAnswerNo;
    default:
      return kAnswerCancel;
  }
}

}  // namespace Platform
