/*
 * Lets scripts read the running state's name and queue further scripted states on the one
 * process-wide queue. A parameter from the process-wide script state is handed on as it is, while
 * one from another script state is first rebuilt in the process-wide state under that state's
 * lock. Either way a new CScriptedState goes to the queue, which runs it later.
 */
#include "host/script/q47state.h"

#include "core/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "host/script/ScriptedState.h"
#include "host/script/StateQueue.h"
#include "core/threads/StateLocks.h"
#include "script/lstate.h"
#include "script/lstring.h"

namespace Q47 {

std::string q47state::getName() { return CStateQueue::GetCurrentName(); }

// The new object is handed to the queue as a bare pointer, and nothing here keeps or deletes it.
void q47state::queue(const char* name) { CStateQueue::Queue(new CScriptedState(name)); }

void q47state::queue1(const char* name, LuaHandle parameter) {
  CScriptManager* runner = GetScriptManagerInstance();
  // The caller's script state is the one the queued state will run in, so the handle is already
  // valid there and a value of any type, tables included, can go along uncopied.
  if (runner == m_scriptManager) {
    CStateQueue::Queue(new CScriptedState(name, parameter));
    return;
  }
  // Queued from another script state (a script thread's): the state runs in
  // the process-wide one, so the value is copied into it. Only values that
  // exist apart from their script state can be copied. The copy is made
  // without any stack of the process-wide state: its scripts may be running
  // on its main stack meanwhile (run functions take no lock), and only its
  // own lock keeps them out while the value is made and held.
  const int type = parameter.Type();
  // The type is checked before the lock is taken, so a refused value, such as a table, throws with
  // nothing locked and nothing made in the other state.
  if (type != LUA_TNIL && type != LUA_TBOOLEAN && type != LUA_TNUMBER && type != LUA_TSTRING &&
      type != LUA_TWSTRING)
    throw CQ47Error("[q47state::queue1] A %s parameter cannot be passed to another script state",
                    lua_typename(parameter.GetState()->GetCState(), type));
  // Held to the end of the method, past the queueing. The handle below is declared later and so is
  // destroyed first, while this lock is still held.
  CScopedStateLock lock(runner->GetLock());
  LuaState* target = runner->GetLuaState();
  lua_State* L = target->GetCState();
  LuaHandle copy;
  {
    // A new string is at first known only to the local value, which the collector does not look
    // at. The guard has to cover both making it and assigning it to the handle.
    LuaLockGuard universe(L);
    TObject value;
    switch (type) {
      case LUA_TNIL: setnilvalue(&value); break;
      case LUA_TBOOLEAN: setbvalue(&value, parameter.GetBoolean()); break;
      case LUA_TNUMBER: setnvalue(&value, parameter.GetNumber()); break;
      // The length is passed along, so a zero inside the text does not cut it: "a\0b" arrives with
      // all 3 characters.
      case LUA_TSTRING: setsvalue(&value, luaS_newlstr(L, parameter.GetString(), parameter.StrLen())); break;
      // Only a wide string can get here, because the check above lets no other type through. A
      // type added to that check needs its own case, or its value would be read as a wide string.
      default: setwsvalue(&value, luaS_newlwstr(L, parameter.GetWString(), parameter.StrLen())); break;
    }
    copy.AssignObject(target, &value);
  }
  CStateQueue::Queue(new CScriptedState(name, copy));
}

}  // namespace Q47

void RegisterStateModule(CScriptManager* manager) {
  using Q47::q47state;
  // Help texts are laid out as parameters, result and description; queue1 adds a fourth part for
  // the error it raises.
  static const ScriptFunction<q47state> functions[] = {
      {"getName", &q47state::getName,
       " | the running state's name as it was queued; \"\" when no state runs | Returns the name of the state "
       "being run."},
      {"queue", &q47state::queue,
       "name: the state's script, found as a script file is (\".q47script\" added to a name without extension) "
       "| | Queues a state that runs that script once the running state has returned: after the states queued "
       "during the same run before it (by the running state or by any thread), and before the states that were "
       "waiting already. Queueing never runs a state at once."},
      {"queue1", &q47state::queue1,
       "name: the state's script; parameter: any value (nil included), passed to OnStateRun_NAME as its first "
       "argument or to OnStateRun as its second, after the name (nils fill the rest of the seven arguments the host "
       "passes); from a script thread, nil, a boolean, a number, a string or a wide string, copied into the main "
       "script state | | Queues a state with a parameter, as queue does. | "
       "from a script thread, a parameter of another type (a table, a function, a userdata or a coroutine): "
       "\"[q47state::queue1] A table parameter cannot be passed to another script state\" (with its type)"},
  };
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47state>("q47state"), "Q47::q47state", "q47state", functions,
                   ScriptModuleText("The state queue: an application runs as a sequence of states, each a script "
                                    "whose run function (OnStateRun_NAME, else OnStateRun) the queue calls; the "
                                    "entry script is the first. States queued while one runs run next, in the "
                                    "order queued, ahead of those that were waiting already: when the entry script "
                                    "queues A and B and A queues C, the order is A, C, B. The queue is the "
                                    "process's: a script thread queues into it too. Run functions get seven "
                                    "arguments, nil where the state has none to give."));
}
