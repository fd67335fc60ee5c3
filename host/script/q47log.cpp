/*
 * Passes scripts' log calls on to the process's log manager and binds them into a script state.
 * The methods keep nothing themselves: the output switch lives in the log manager, so a change
 * made from one script state holds for the others. Registration has to come first, since it ties
 * the function table to one manager's module object, through which script calls arrive here.
 */
#include "host/script/q47log.h"

#include "core/Display.h"
#include "core/LogManager.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

namespace Q47 {

// The 3D engine's own logger follows the switch too (warnings or nothing);
// asking for the engine creates it, without a device, when no script has used
// graphics yet.
void q47log::setOutputEnabled(bool enabled) {
  GetLogManagerInstance()->SetOutputEnabled(enabled);
  // The log's own switch is already set by now, so it holds even when there is no display and the
  // engine's part is skipped.
  if (CDisplay* display = GetDisplay()) display->SetLoggingEnabled(enabled);
}

// The text is an argument to a fixed format, never the format itself: in "50% done" the "% d"
// would otherwise be read as a conversion with no argument behind it.
void q47log::writeWithoutHeader(const char* text) { GetLogManagerInstance()->WriteWithoutHeader("%s", text); }

void q47log::write(const char* text) { GetLogManagerInstance()->Write("%s", text); }

void q47log::writePublish(const char* text) { GetLogManagerInstance()->WritePublish("%s", text); }

}  // namespace Q47

void RegisterLogModule(CScriptManager* manager) {
  using Q47::q47log;
  // Bars split each help text into parameters, result and description; the empty middle part says
  // that nothing is returned.
  static const ScriptFunction<q47log> functions[] = {
      {"setOutputEnabled", &q47log::setOutputEnabled,
       "enabled: true to print log lines, false to drop them | | Switches the log's printing on standard output "
       "(off at start). While a 3D device exists it switches the 3D engine's own messages on standard error too: "
       "true shows its warnings and errors, false none of them; q47graphics:init starts them again at errors only, "
       "whatever was set before it, so a script that wants them off calls this after init."},
      {"writeWithoutHeader", &q47log::writeWithoutHeader,
       "text: the line, printed as it stands (a \"%\" is no format) | | Writes the text to the log without the "
       "time header."},
      {"write", &q47log::write,
       "text: the line, printed as it stands (a \"%\" is no format) | | Writes the text to the log as an entry of "
       "four lines: a \"Real Time:\" header with the local time (\"Real Time:Thu Dec 17 08:23:52 2026\"), the "
       "text, and two empty lines."},
      {"writePublish", &q47log::writePublish,
       "text: the line, printed as it stands (a \"%\" is no format) | | Writes the text as write does and "
       "publishes it as a Log event, whether or not the log prints."},
  };
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47log>("q47log"), "Q47::q47log", "q47log", functions,
                   ScriptModuleText("The console log: lines on standard output, printed only once a script has "
                                    "switched the output on. The log is shared by every script state and thread."));
}
