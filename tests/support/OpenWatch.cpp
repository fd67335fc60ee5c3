#include "support/OpenWatch.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace TestSupport {

int CountOpens(const std::string& folder, const std::string& part, const std::function<void()>& work) {
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  EXPECT_GE(watch, 0);
  if (watch < 0) return -1;
  EXPECT_GE(inotify_add_watch(watch, folder.c_str(), IN_ALL_EVENTS), 0);
  work();
  // The events of the calls `work` made are queued by the time they return.
  // Every kind is watched: the kernel merges an event into the one before it
  // when they are alike, and two opens apart are told apart. Opens are
  // counted, not closes: a file is told of under the name it has at the
  // time, and a new file may be closed only once it has the file's name.
  int opens = 0;
  std::vector<char> events(65536);
  for (;;) {
    const ssize_t got = read(watch, events.data(), events.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(&events[at]);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) ADD_FAILURE() << "the kernel dropped events";
      // A file made unnamed in the folder is told of as "#" and its inode's
      // number, whatever name it is given later.
      if ((event->mask & IN_OPEN) != 0 && event->len > 0 &&
          (event->name[0] == '#' || std::string(event->name).find(part) != std::string::npos))
        ++opens;
    }
  }
  close(watch);
  return opens;
}

}  // namespace TestSupport
