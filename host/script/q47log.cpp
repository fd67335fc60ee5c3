#include "host/script/q47log.h"

#include "graphics/GraphicsEngine.h"
#include "host/LogManager.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

namespace Q47 {

// The 3D engine's own logger follows the switch too (warnings or nothing);
// asking for the engine creates it, without a device, when no script has used
// graphics yet.
void q47log::setOutputEnabled(bool enabled) {
  GetLogManagerInstance()->SetOutputEnabled(enabled);
  GetGraphicsEngineInstance()->SetLoggingEnabled(enabled);
}

void q47log::writeWithoutHeader(const char* text) { GetLogManagerInstance()->WriteWithoutHeader("%s", text); }

void q47log::write(const char* text) { GetLogManagerInstance()->Write("%s", text); }

void q47log::writePublish(const char* text) { GetLogManagerInstance()->WritePublish("%s", text); }

}  // namespace Q47

void RegisterLogModule(CScriptManager* manager) {
  using Q47::q47log;
  static const ScriptFunction<q47log> functions[] = {
      {"setOutputEnabled", &q47log::setOutputEnabled},
      {"writeWithoutHeader", &q47log::writeWithoutHeader},
      {"write", &q47log::write},
      {"writePublish", &q47log::writePublish},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetLogModule(), "Q47::q47log", "q47log", functions);
}
