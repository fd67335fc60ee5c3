// The program's script modules: one row each, registered into every script
// manager in this order. Adding a module is adding its row.

#include "events/q47events.h"
#include "gui/script/q47key.h"
#include "gui/script/q47mouse.h"
#include "gui/script/q47skin.h"
#include "host/script/ScriptModule.h"
#include "host/script/q47app.h"
#include "host/script/q47log.h"
#include "host/script/q47state.h"
#include "modules/q47crypto.h"
#include "modules/q47misc.h"
#include "net/script/q47net.h"
#include "physics/script/q47physics.h"
#include "sound/script/q47sound.h"
#include "worldscript/q47graphicsWorldLists.h"
#include "worldscript/q47scenario.h"
#include "worldscript/q47world.h"

namespace {

constexpr ScriptModuleEntry kScriptModules[] = {
    {"q47app", RegisterAppModule},
    {"q47crypto", RegisterCryptoModule},
    {"q47misc", RegisterMiscModule},
    {"q47scenario", RegisterScenarioModule},
    {"q47log", RegisterLogModule},
    {"q47state", RegisterStateModule},
    {"q47events", RegisterEventsModule},
    {"q47graphics", RegisterGraphicsModuleWithWorldLists},
    {"q47skin", RegisterSkinModule},
    {"q47physics", RegisterPhysicsModule},
    {"q47sound", RegisterSoundModule},
    {"q47net", RegisterNetModule},
    {"q47key", RegisterKeyModule},
    {"q47mouse", RegisterMouseModule},
    {"q47world", RegisterWorldModule},
};

// Set before main, so that every program and test this file is linked into
// has the same modules, whenever it makes its first script manager.
const bool g_tableSet = (SetScriptModuleTable(kScriptModules), true);

}  // namespace
