// The fifteen modules every script manager registers. Kept apart from the
// binding itself, which extension modules build into themselves.
#include "host/script/ScriptClassBinder.h"

#include "events/q47events.h"
#include "graphics/q47graphics.h"
#include "gui/q47key.h"
#include "gui/q47mouse.h"
#include "gui/q47skin.h"
#include "host/script/q47app.h"
#include "host/script/q47log.h"
#include "host/script/q47state.h"
#include "modules/q47crypto.h"
#include "modules/q47misc.h"
#include "net/script/q47net.h"
#include "physics/script/q47physics.h"
#include "sound/script/q47sound.h"
#include "worldscript/q47scenario.h"
#include "worldscript/q47world.h"

// The order of these calls counts twice: modules are registered in it, and the manager frees its
// module objects in the order they were registered, so moving a line also moves that module's
// destruction. Nothing here catches, so an exception from one call leaves the modules after it
// unregistered, for example Key, Mouse and World when Net throws.
void RegisterScriptModules(CScriptManager* manager) {
  RegisterAppModule(manager);
  RegisterCryptoModule(manager);
  RegisterMiscModule(manager);
  RegisterScenarioModule(manager);
  RegisterLogModule(manager);
  RegisterStateModule(manager);
  RegisterEventsModule(manager);
  RegisterGraphicsModule(manager);
  RegisterSkinModule(manager);
  RegisterPhysicsModule(manager);
  RegisterSoundModule(manager);
  RegisterNetModule(manager);
  RegisterKeyModule(manager);
  RegisterMouseModule(manager);
  RegisterWorldModule(manager);
}
