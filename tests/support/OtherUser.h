#pragma once

#include <functional>
#include <string>

namespace TestSupport {

// The user and group an unprivileged run takes: "nobody" on Debian.
constexpr unsigned kUnprivilegedId = 65534;

bool IsRoot();

// Runs `work` in a child process as an unprivileged user (kUnprivilegedId,
// with no other groups) when this process is root, and as this user
// otherwise; answers the text `work` returned, or a line saying how the
// child ended when it did not return. Permissions mean nothing to root, so
// a case about them runs this way too.
std::string AsUnprivilegedUser(const std::function<std::string()>& work);

// Whether the unprivileged user may make files in the folder (every folder
// above it lets that user through).
bool UnprivilegedUserMayWriteIn(const std::string& folder);

}  // namespace TestSupport
