// q47host: runs an entry script as the first state of the state queue.
//
//   q47host script_entry_file [parameter]
//
// Exit codes: 0 the queue ran empty, 1 the entry script does not exist, 2 no
// entry script was given (both said on standard error), 3 an error nothing
// handled ended the run.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "host/app/Application.h"
#include "host/app/DirectoryGuard.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "host/script/ScriptManager.h"
#include "host/script/ScriptedState.h"
#include "core/Singleton.h"
#include "host/script/StateQueue.h"
#include "host/script/ThreadManager.h"
#include "core/Utilities.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"

namespace {

enum ExitCode { kExitNormal = 0, kExitNotFound = 1, kExitUsage = 2, kExitError = 3 };

// Nothing is torn down after an error that ended the run: the process ends
// here, with its output flushed, and runs no destructor of the half-finished
// run (states still queued, script states in mid-call).
[[noreturn]] void EndWithError(const char* text) {
  GetLogManagerInstance()->Write("%s", text);
  Platform::MessageBox(text, "ERROR", Platform::kMessageBoxOk);
  std::fflush(nullptr);
  std::_Exit(kExitError);
}

bool IsAbsolutePath(const std::string& path) {
  return !GetDrive(path).empty() || (!path.empty() && (path[0] == '/' || path[0] == '\\'));
}

// Makes the entry script's directory the working directory and returns the
// name under which the script is found from there. A relative directory part
// would be looked up a second time below the new working directory, so the
// state is named by the file name alone in that case.
std::string EnterScriptDirectory(const std::string& entry) {
  const std::string directory = GetDrive(entry) + GetDirectory(entry);
  if (directory.empty()) return entry;
  CDirectoryGuard guard(false);
  if (!guard.ChangeDirectory(directory.c_str()) || IsAbsolutePath(entry)) return entry;
  return GetFileName(entry) + GetExtension(entry);
}

void QueueEntryState(int argc, char** argv, const std::string& stateName) {
  if (argc < 3) {
    CStateQueue::Queue(new CScriptedState(stateName));
    return;
  }
  LuaState* state = GetScriptManagerInstance()->GetLuaState();
  LuaHandle parameter(state);
  parameter.AssignString(state, argv[2]);
  CStateQueue::Queue(new CScriptedState(stateName, parameter));
}

// Script threads belong to the script manager, which is destroyed after the
// application and the log that they use on every pass: they end first, so
// that none of them uses a singleton, or makes it again, while the walk
// destroys it; and none starts after this, not even from a listener that a
// thread being stopped runs in the main state.
void StopScriptThreads() {
  CScriptManager* manager = SingletonInstance<CScriptManager>::pointer;
  if (manager != nullptr && manager->GetThreadManager() != nullptr) manager->GetThreadManager()->Close();
}

}  // namespace

int main(int argc, char** argv) {
  // Standard output reaches a file or a pipe line by line, as it reaches a
  // console: what a script printed is there while it runs, and stays there
  // up to its last whole line when the process dies.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  Platform::ReturnLargeBlocksWhenFreed();
  Platform::FailWritesPastTheFileSizeLimit();
  {
    CDirectoryGuard startup(false);
    GetApplicationInstance()->m_startupDirectory = startup.GetSavedDirectory();
  }
  GetApplicationInstance()->PrintBanner();

  if (argc < 2) {
    CQ47Error usage("[Q47 Usage] %s script_entry_file\n", argv[0]);
    GetLogManagerInstance()->Write("%s", usage.what());
    // The log is off until a script turns it on: the console gets its own copy.
    std::fputs(usage.what(), stderr);
    return kExitUsage;
  }
  const std::string entry = argv[1];
  if (!FileExists(entry)) {
    CQ47Error notFound("[ERROR] Entry script not found: %s", entry.c_str());
    GetLogManagerInstance()->Write("%s", notFound.what());
    std::fprintf(stderr, "%s\n", notFound.what());
    return kExitNotFound;
  }

  const std::string stateName = EnterScriptDirectory(entry);
  GetApplicationInstance()->AddSearchPath("./", false, 0);
  std::srand(static_cast<unsigned>(std::time(nullptr)));

  try {
    CStateQueue::Clear();
    QueueEntryState(argc, argv, stateName);
    CStateQueue::RunAll();
    StopScriptThreads();
    DestroySingletons();
  } catch (const CQ47Error& error) {
    EndWithError(error.what());
  } catch (const Q47Lua::LuaException& exception) {
    EndWithError(exception.GetMessage() != nullptr ? exception.GetMessage() : "");
  } catch (int) {
    EndWithError("Unprotected error in the script state");
  } catch (const std::bad_alloc&) {
    // Host code between script calls ran out too: the run ends like any
    // error nothing handled, with the script state's own text.
    EndWithError("not enough memory");
  }
  return kExitNormal;
}
