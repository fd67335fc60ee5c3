/*
 * Starts programs and opens files for ShellExecute. The file is looked up as an executable; if
 * that finds nothing, or for "explore", it is handed to xdg-open. Either way an argument list goes
 * to Spawn, which forks twice and learns over a pipe whether exec worked. Paths are made absolute
 * beforehand, because the started process may change folder before it execs.
 */
#include "platform/Shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/FileSystem.h"

namespace Platform {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The executable that `file` names: itself when it holds a separator, else
// the first match on PATH; empty when it names no executable file.
std::string FindExecutable(const std::string& file) {
  if (file.find('/') != std::string::npos) return IsExecutableFile(file) ? file : std::string();
  const char* path = std::getenv("PATH");
  std::string directories = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    // An empty PATH entry means the current folder: ":/bin" tries "./file" first.
    std::string candidate = (end == start ? "." : directories.substr(start, end - start)) + "/" + file;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::string();
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return GetCurrentDirectory() + "/" + path;
}

// Starts the program detached (its own session, not a child that would need
// reaping) and reports whether the exec itself succeeded.
bool Spawn(const std::vector<std::string>& arguments, const std::string& directory) {
  std::vector<char*> argv;
  // The pointers reach into arguments, which outlives the exec. They are gathered before fork,
  // since allocating in the child could hang on a lock another thread held.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int report[2];
  // Close-on-exec makes a successful exec close the last write end, so the parent reads end of
  // file; a failed one writes errno instead.
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    pid_t grandchild = fork();
    if (grandchild == 0) {
      setsid();
      // An ignored signal stays ignored across exec: the program gets the
      // default the host turned off for itself.
      signal(SIGXFSZ, SIG_DFL);
      int error = 0;
      if (!directory.empty() && chdir(directory.c_str()) != 0)
        error = errno;
      else
        execv(argv[0], argv.data());
      if (error == 0) error = errno;
      ssize_t ignored = write(report[1], &error, sizeof error);
      (void)ignored;
      _exit(127);
    }
    // Leaving at once orphans the program, so another process reaps it and waitpid below returns
    // quickly.
    _exit(grandchild < 0 ? 1 : 0);
  }
  // Without this the parent's own write end would keep read from ever ending.
  close(report[1]);
  bool started = false;
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    // End of file alone is not enough: a failed second fork gives it too, hence the exit status.
    started = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
  }
  close(report[0]);
  return started;
}

}  // namespace

std::vector<std::string> SplitParameters(const std::string& parameters) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false, quoted = false;
  for (size_t i = 0; i < parameters.size(); ++i) {
    char c = parameters[i];
    // A backslash elsewhere stays as it is: C:\x keeps its own.
    if (c == '\\' && i + 1 < parameters.size() && parameters[i + 1] == '"') {
      current += '"';
      inArgument = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      // Set by a quote too, so "" yields an empty argument.
      inArgument = true;
    } else if ((c == ' ' || c == '\t' || c == '\n' || c == '\r') && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

bool ShellExecute(const std::string& operation, const std::string& file, const std::string& parameters,
                  const std::string& directory) {
  if (file.empty()) return false;
  std::vector<std::string> arguments;
  if (operation.empty() || operation == "open") {
    std::string program = FindExecutable(file);
    if (!program.empty()) {
      arguments.push_back(Absolute(program));
      for (std::string& argument : SplitParameters(parameters)) arguments.push_back(argument);
      return Spawn(arguments, directory);
    }
  } else if (operation != "explore") {
    return false;
  }
  std::string opener = FindExecutable("xdg-open");
  if (opener.empty()) return false;
  // A URL must not get the current folder in front; other files are resolved against this
  // process's folder, not against directory.
  bool isUrl = file.find("://") != std::string::npos;
  return Spawn({opener, isUrl ? file : Absolute(file)}, directory);
}

}  // namespace Platform
