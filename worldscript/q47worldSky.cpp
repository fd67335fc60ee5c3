#include "graphics/entities/GraphicalSky.h"
#include "world/WorldManager.h"
#include "worldscript/WorldScriptSupport.h"
#include "worldscript/q47world.h"

// The one sky and fog of the world. Setters only change the world data: the
// scene takes the values when a world loads or a script asks q47graphics to
// update the sky or the fog.

namespace {

CSky& Sky() { return ScriptWorld().GetSky(); }
CFog& Fog() { return ScriptWorld().GetFog(); }

}  // namespace

namespace Q47 {

bool q47world::isSkyEnabled() { return Sky().enabled; }
void q47world::setSkyEnabled(bool enabled) { Sky().enabled = enabled; }

std::string q47world::getSkyTop() { return Sky().GetFaceName(CGraphicalSky::Top); }
void q47world::setSkyTop(std::string name) { Sky().SetFaceName(CGraphicalSky::Top, name); }
std::string q47world::getSkyBottom() { return Sky().GetFaceName(CGraphicalSky::Bottom); }
void q47world::setSkyBottom(std::string name) { Sky().SetFaceName(CGraphicalSky::Bottom, name); }
std::string q47world::getSkyLeft() { return Sky().GetFaceName(CGraphicalSky::Left); }
void q47world::setSkyLeft(std::string name) { Sky().SetFaceName(CGraphicalSky::Left, name); }
std::string q47world::getSkyRight() { return Sky().GetFaceName(CGraphicalSky::Right); }
void q47world::setSkyRight(std::string name) { Sky().SetFaceName(CGraphicalSky::Right, name); }
std::string q47world::getSkyFront() { return Sky().GetFaceName(CGraphicalSky::Front); }
void q47world::setSkyFront(std::string name) { Sky().SetFaceName(CGraphicalSky::Front, name); }
std::string q47world::getSkyBack() { return Sky().GetFaceName(CGraphicalSky::Back); }
void q47world::setSkyBack(std::string name) { Sky().SetFaceName(CGraphicalSky::Back, name); }

float q47world::getFogStart() { return Fog().start; }
void q47world::setFogStart(float start) { Fog().start = start; }
float q47world::getFogEnd() { return Fog().end; }
void q47world::setFogEnd(float end) { Fog().end = end; }
std::string q47world::getFogColor() { return ColorToScript(Fog().color); }
void q47world::setFogColor(std::string color) { Fog().color = ColorFromScript(color); }

}  // namespace Q47
