/*
 * Runs work in a forked child and brings its text back through a pipe. The parent reads to the end
 * of the pipe before it waits for the child, since a child with more text than the pipe holds
 * would otherwise block forever. What the work changes in memory stays in the child.
 */
#include "support/OtherUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace TestSupport {

bool IsRoot() { return geteuid() == 0; }

std::string AsUnprivilegedUser(const std::function<std::string()>& work) {
  int answer[2];
  if (pipe(answer) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no child";
  if (child == 0) {
    close(answer[0]);
    // The groups go before the user: after setuid the process may no longer change them.
    if (IsRoot() && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0))
      _exit(2);
    const std::string text = work();
    for (size_t at = 0; at < text.size();) {
      const ssize_t written = write(answer[1], text.data() + at, text.size() - at);
      if (written <= 0) _exit(3);
      at += static_cast<size_t>(written);
    }
    // No exit handlers: they belong to the parent's test run.
    _exit(0);
  }
  // While the parent held this end open, its reads would never meet the end of the pipe.
  close(answer[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(answer[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(answer[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The number shown is the raw wait status: on Linux, exit code 2 reads as 512.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return text + "[the child ended with status " + std::to_string(status) + "]";
  return text;
}

bool UnprivilegedUserMayWriteIn(const std::string& folder) {
  return AsUnprivilegedUser([&] { return std::string(access(folder.c_str(), W_OK | X_OK) == 0 ? "yes" : "no"); }) ==
         "yes";
}

}  // namespace TestSupport
