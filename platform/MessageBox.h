#pragma once

namespace Platform {

// The buttons of a message box and the answers, numbered as on the target.
enum MessageBoxType : unsigned {
  kMessageBoxOk = 0,
  kMessageBoxOkCancel = 1,
  kMessageBoxRetryCancel = 5,
  kMessageBoxYesNo = 4,
  kMessageBoxYesNoCancel = 3,
};
enum MessageBoxAnswer : int {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerRetry = 4,
  kAnswerYes = 6,
  kAnswerNo = 7,
};

// There is nobody to ask: the box becomes the line "caption: text" on
// standard error and is answered as if closed with Escape (Cancel, or No for
// a box without Cancel, OK for a box with only OK).
int MessageBox(const char* text, const char* caption, MessageBoxType type);

}  // namespace Platform
