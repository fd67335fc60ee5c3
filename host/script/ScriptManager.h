#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "host/script/LuaFunctionCall.h"
#include "host/script/ScriptModule.h"


class CThreadManager;

// Owns one script state, with the standard libraries and the script modules
// of the program's table, and is the way host code runs script files and
// calls script functions. Every manager's script state is independent of every other's.
//
// The lock is re-entrant: it is held while a script file or buffer that host
// code outside the state runs loads and runs, and around CallFunctionLocked,
// and a script running under it may load or call again on the same thread. Those three are the way in for host code
// outside the state (CEntry): a thread inside other states lets go of them
// while it waits for the lock, and a call from a thread that runs none of
// this state's scripts runs on a script thread of its own.
class CScriptManager {
 public:
  // Builds the script state, then registers the modules of the table.
  CScriptManager();
  // Stops its script threads, ends the calls into the state from other
  // threads (a subscription's call waiting to enter gives up, one inside
  // runs to its end), then frees the modules and the script state last, so
  // that what the modules hold of the state goes before the state itself.
  virtual ~CScriptManager();
  CScriptManager(const CScriptManager&) = delete;
  CScriptManager& operator=(const CScriptManager&) = delete;

  // Finds the script (".q47script" appended to a name without extension,
  // then ".q47script.q47bin"), loads it and runs its main chunk. False when
  // no file was found; every other failure throws CQ47Error. Host code from
  // outside the state's scripts runs it inside a CEntry; a script of this
  // state calling (q47app:loadScript) runs it as any call of its own, on its
  // stack and inside only what it is inside already: from a run function,
  // without the lock.
  virtual bool LoadFile(const std::string& name);
  // As LoadFile, for the host thread that runs the state's own scripts (the
  // state queue's): the top level runs as the run function after it does,
  // on the state's main stack without the lock, so that other threads' calls
  // come into the state during its library and module calls.
  bool RunOwnFile(const std::string& name);
  // Loads the text under the chunk name and runs it, as LoadFile runs a
  // file; failures throw CQ47Error, and exceptions from the running chunk
  // pass through.
  virtual bool RunScriptBuffer(const char* text, size_t length, const char* chunkName);

  // Offers the message to the script's handler, the global function named
  // after the failed function with "_OnError" appended. True only when the
  // handler exists, ran and returned a true value; never throws.
  bool handleError(const std::string& functionName, const std::string& message);

  // Calls the global script function of that name with up to seven arguments
  // (the given ones, then nil, so the function always receives seven), each
  // a C string or std::string, a 32-bit signed or unsigned integer, a float
  // or double, a bool, a LuaHandle or LuaNil. When the last argument is a
  // non-const bool variable it is not passed but receives the truth value of
  // the function's first result; it is left as it was when the global is no
  // function or the error was handled. (To pass a bool variable as the last
  // argument, pass a copy: bool(flag).)
  //
  // A global that is no function is skipped silently. A script error writes
  // "[SCRIPT ERROR] %s\n" on standard error; it, a failed handle check and a
  // CQ47Error from host code are logged and offered to the "_OnError"
  // handler, and unless that handles them a CQ47Error reaches the caller.
  // Takes no lock.
  template <class... T>
  void CallFunction(const std::string& name, T&&... arguments);
  // The boolean form of CallFunction with the manager's lock held for the
  // whole call; its last argument is always the result.
  template <class... T>
  void CallFunctionLocked(const std::string& name, T&&... argumentsAndResult);

  LuaState* GetLuaState() const { return m_state; }
  // The state on whose stack this host thread's calls into the script state
  // run: the thread of this state that called the module function running
  // now, else the script thread of the CEntry this host thread is in, else
  // the state itself. Host code that builds script values for such a call
  // pushes on to it.
  LuaState* GetCallState() const;
  CCriticalSection& GetLock() { return m_lock; }

  // Host code inside this state for its own lifetime: LoadFile and
  // RunScriptBuffer called from outside the state's scripts and
  // CallFunctionLocked hold one, and so does host code
  // that calls in with CallFunction from a thread other than the one running
  // the state's scripts (a subscription, a script thread's continue
  // function, a script thread calling an entity's function).
  // - It holds the state's lock, entered as StateLocks::Enter enters it: a
  //   thread inside other states lets go of them while it waits, so states
  //   calling into each other from their own threads never wait for each
  //   other.
  // - Unless a script of this state is running on the calling host thread
  //   (whose stack the call then goes on, as any nested call), the calls run
  //   on a script thread (coroutine) of the state that no other call in
  //   progress uses. The main stack belongs to whoever runs the state's own
  //   scripts (OnStateRun, OnThreadRun run there without the lock), and a call
  //   on another host thread may wait inside, for another state, with its
  //   frames on its own script thread: no two host threads ever push on to
  //   one stack.
  // - That script thread starts with the nesting of native calls the host
  //   thread is in already (the calling script's, in any state): calls
  //   nested across states count as calls nested in one, and end at the same
  //   limit with the same "C stack overflow" error.
  // - What its end needs is reserved as it enters: the end neither
  //   allocates nor throws.
  class CEntry {
   public:
    explicit CEntry(CScriptManager& manager);
    // Gives up, not entered, once `giveUp` answers true while it waits (it is
    // asked as StateLocks::Enter asks it: whoever makes it answer true wakes
    // the waiters): for a caller whose call may be waited for by the thread
    // that holds the lock. Such an entry from a thread not yet inside also
    // gives up once the state is closed to calls from outside.
    CEntry(CScriptManager& manager, const std::function<bool()>& giveUp);
    ~CEntry();
    CEntry(const CEntry&) = delete;
    CEntry& operator=(const CEntry&) = delete;

    bool IsEntered() const { return m_entered; }

   private:
    void TakeCallThread();

    CScriptManager& m_manager;
    bool m_entered;
    LuaState* m_callThread = nullptr;
    CScriptManager* m_previousManager = nullptr;
    LuaState* m_previousThread = nullptr;
  };

  // The module registered under that global name: made by its first call
  // (the module's registration), the same object on every later one.
  template <class M>
  M* Module(const char* name) {
    if (Q47::CScriptModule* found = FindModule(name)) return static_cast<M*>(found);
    return static_cast<M*>(AddModule(name, std::make_unique<M>(this)));
  }
  // The module registered under that name, or null; how host code reaches a
  // module's object without the manager knowing its kind.
  Q47::CScriptModule* FindModule(const std::string& name) const;
  template <class M>
  M* FindModule(const std::string& name) const {
    return dynamic_cast<M*>(FindModule(name));
  }
  // Registers every module of the program's table into the script state, in
  // the table's order: once when the manager is built, and again for a
  // catalogue of the modules' functions.
  void RegisterModules();

  // Whether the calling host thread is inside the state through a CEntry
  // (running a listener there for another state, say): it must not destroy
  // the state, which its call is still using.
  bool IsEnteredByCurrentThread();

  // From now on a thread outside the state gives up an entry that may give
  // up (a subscription's call, a script thread's continue function) instead
  // of entering; the calls inside run on, and so do entries nested in them.
  // For a state about to be destroyed, which can go at once only when
  // nobody is inside: answers whether any thread, the caller included, is
  // inside through a CEntry. Allocates nothing.
  bool CloseToCallsFromOutside();
  // For a state whose record is taken back from the pending ones (a child
  // started from inside it keeps it): calls from outside enter again.
  void OpenToCallsFromOutside();

  // The registry of script threads and named locks started from this state;
  // scripts always use the process-wide manager's.
  CThreadManager* GetThreadManager() const { return m_threadManager.get(); }

 private:
  template <class... T>
  struct LastIsResult : std::false_type {};
  template <class T>
  struct LastIsResult<T> : std::is_same<T, bool&> {};
  template <class T, class U, class... Rest>
  struct LastIsResult<T, U, Rest...> : LastIsResult<U, Rest...> {};

  template <class Tuple, size_t... I>
  void CallWithResult(const std::string& name, Tuple arguments, std::index_sequence<I...>) {
    static_assert(sizeof...(I) <= kLuaCallArguments, "at most seven arguments");
    const LuaCallArgument pushed[kLuaCallArguments] = {LuaCallArgument(std::get<I>(arguments))...};
    Call(name, pushed, &std::get<sizeof...(I)>(arguments));
  }

  // Finds, loads and runs a script file on the call state, taking no lock.
  bool Load(const std::string& name);
  // The one call: lookup, protected call and the routing of its failures.
  void Call(const std::string& name, const LuaCallArgument (&arguments)[kLuaCallArguments], bool* result);
  Q47::CScriptModule* AddModule(const char* name, std::unique_ptr<Q47::CScriptModule> module);

  // Whether a script of this state runs on the calling host thread now, or
  // it is in a CEntry's script thread.
  bool HasCallThread() const;
  // An entry of the calling thread ends.
  void ForgetEntry();
  // Returns once no other thread is inside the state through a CEntry;
  // whether one was.
  bool WaitForEntriesElsewhere();

  CCriticalSection m_lock{ELockRank::kScriptState};
  // In the order of registration, which is the order they are freed in.
  std::vector<std::pair<std::string, std::unique_ptr<Q47::CScriptModule>>> m_modules;
  std::unique_ptr<CThreadManager> m_threadManager;
  LuaState* m_state = nullptr;
  // The script threads free for CEntry's calls (room for all that were
  // made), and the one on whose stack new ones are made (by nothing else,
  // under the lock).
  std::vector<LuaState*> m_spareCallThreads;
  size_t m_callThreadCount = 0;
  LuaState* m_callThreadMaker = nullptr;
  // The host threads inside the state through a CEntry, once per entry.
  std::mutex m_entriesLock;
  std::condition_variable m_entryLeft;
  std::vector<std::thread::id> m_entryThreads;
  bool m_waitingForEntries = false;
  // Set under m_entriesLock; read also while an entry waits for the lock.
  std::atomic<bool> m_closedToOutside{false};
};

template <class... T>
void CScriptManager::CallFunction(const std::string& name, T&&... arguments) {
  if constexpr (LastIsResult<T...>::value) {
    CallWithResult(name, std::forward_as_tuple(arguments...), std::make_index_sequence<sizeof...(T) - 1>());
  } else {
    static_assert(sizeof...(T) <= kLuaCallArguments, "at most seven arguments");
    const LuaCallArgument pushed[kLuaCallArguments] = {LuaCallArgument(arguments)...};
    Call(name, pushed, nullptr);
  }
}

template <class... T>
void CScriptManager::CallFunctionLocked(const std::string& name, T&&... argumentsAndResult) {
  static_assert(LastIsResult<T...>::value, "the last argument receives the result: a bool variable");
  const CEntry entry(*this);
  CallFunction(name, std::forward<T>(argumentsAndResult)...);
}

// The process-wide script manager, created with its script state on first use.
CScriptManager* GetScriptManagerInstance();
