#pragma once

namespace Platform {

// A rename that never replaces what stands at the target: another thread or
// program may have put it there since it was looked for. A file system that
// cannot rename so (EINVAL) is asked whether the target is there first.
// 0, or -1 with errno set, as rename.
int RenameWithoutReplacing(const char* from, const char* to);

}  // namespace Platform
