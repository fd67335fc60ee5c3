/*
 * Lets scripts read and set the mouse position and show or hide the cursor, passing each request
 * straight to the graphics engine. No position is kept here, so every read asks the engine afresh.
 */
#include "gui/q47mouse.h"

#include <cstdio>

#include "graphics/GraphicsEngine.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

namespace Q47 {

void q47mouse::setPosition(float x, float y) { GetGraphicsEngineInstance()->SetMousePosition(x, y); }

std::string q47mouse::getPosition() {
  float x, y;
  GetGraphicsEngineInstance()->GetMousePosition(x, y);
  char text[64];
  // Both coordinates come from one read and are joined by a blank with three decimals each: 0.5
  // and 0.25 give "0.500 0.250".
  std::snprintf(text, sizeof text, "%.3f %.3f", x, y);
  return text;
}

// Calling getX and then getY makes two separate reads, so the mouse may move between them;
// getPosition takes both at once.
double q47mouse::getX() {
  float x, y;
  GetGraphicsEngineInstance()->GetMousePosition(x, y);
  return x;
}

double q47mouse::getY() {
  float x, y;
  GetGraphicsEngineInstance()->GetMousePosition(x, y);
  return y;
}

void q47mouse::show(bool visible) { GetGraphicsEngineInstance()->SetMouseCursorVisible(visible); }

}  // namespace Q47

void RegisterMouseModule(CScriptManager* manager) {
  using Q47::q47mouse;
  static const ScriptFunction<q47mouse> functions[] = {
      {"setPosition", &q47mouse::setPosition},
      {"getPosition", &q47mouse::getPosition},
      {"getX", &q47mouse::getX},
      {"getY", &q47mouse::getY},
      {"show", &q47mouse::show},
      {"leftButtonClicked", &q47mouse::leftButtonClicked},
      {"rightButtonClicked", &q47mouse::rightButtonClicked},
      {"centreButtonClicked", &q47mouse::centreButtonClicked},
      {"leftButtonDown", &q47mouse::leftButtonDown},
      {"rightButtonDown", &q47mouse::rightButtonDown},
      {"centreButtonDown", &q47mouse::centreButtonDown},
      {"wheelMoved", &q47mouse::wheelMoved},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetMouseModule(), "Q47::q47mouse", "q47mouse", functions);
}
