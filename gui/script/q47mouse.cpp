/*
 * Hands the host's mouse cursor to scripts. The methods here keep no state of their own: each goes
 * to the GUI host instance at the moment of the call, so the host must exist by then, and x and y
 * pass through without a range check. RegisterMouseModule joins the methods to their script names;
 * the event type tests in its table are defined in the class itself.
 */
#include "gui/script/q47mouse.h"

#include <cstdio>

#include "gui/GuiHost.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

namespace Q47 {

void q47mouse::setPosition(float x, float y) { GetGuiHostInstance()->SetMousePosition(x, y); }

// Both coordinates come back in one text, so a script gets them from a single reading of the
// cursor. A cursor at a quarter of the width and half of the height gives "0.250 0.500".
std::string q47mouse::getPosition() {
  float x, y;
  GetGuiHostInstance()->GetMousePosition(x, y);
  // snprintf never writes past these 64 bytes; a longer result would be cut, not overflow.
  char text[64];
  std::snprintf(text, sizeof text, "%.3f %.3f", x, y);
  return text;
}

// The float is widened without rounding, so this is finer than getPosition: 0.12345 stays about
// 0.12345 here and reads "0.123" there. Separate getX and getY calls are separate readings, and
// the cursor may move between them.
double q47mouse::getX() {
  float x, y;
  GetGuiHostInstance()->GetMousePosition(x, y);
  return x;
}

double q47mouse::getY() {
  float x, y;
  GetGuiHostInstance()->GetMousePosition(x, y);
  return y;
}

void q47mouse::show(bool visible) { GetGuiHostInstance()->SetMouseCursorVisible(visible); }

}  // namespace Q47

void RegisterMouseModule(CScriptManager* manager) {
  using Q47::q47mouse;
  // An entry pairs the script name with a method and its help text. The help text keeps a fixed
  // order, split by " | ": parameters, result, description. An empty part keeps its bar, so the
  // later parts stay in place. The table is static and outlives this call.
  static const ScriptFunction<q47mouse> functions[] = {
      {"setPosition", &q47mouse::setPosition,
       "x: fraction of the window's width from the left, 0 to 1; y: fraction of its height from the top, 0 to 1 | | "
       "Moves the cursor. In a window (the SOFTWARE and OPENGL drivers) the window system reports the move as input: "
       "a Mouse event (6, moved) at the new position reaches the Mouse listeners in a following frame, also when the "
       "cursor stood there already, so a Mouse handler that puts the cursor back in the centre on every move gets "
       "one such event in every frame, moved or not; it tells a real move by a position other than the centre."},
      {"getPosition", &q47mouse::getPosition,
       " | \"x y\": the cursor's fractions of the window's width and height, with three decimals | Returns the "
       "cursor's position."},
      {"getX", &q47mouse::getX,
       " | the cursor's fraction of the window's width from the left | Returns the cursor's x position."},
      {"getY", &q47mouse::getY,
       " | the cursor's fraction of the window's height from the top | Returns the cursor's y position."},
      {"show", &q47mouse::show,
       "visible: true to show the cursor, false to hide it | | Shows or hides the mouse cursor."},
      {"leftButtonClicked", &q47mouse::leftButtonClicked,
       "type: a mouse event type, as Mouse and MouseButton handlers receive it | true for 3, the left button's "
       "release | Tells whether the event is a left click."},
      {"rightButtonClicked", &q47mouse::rightButtonClicked,
       "type: a mouse event type, as Mouse and MouseButton handlers receive it | true for 4, the right button's "
       "release | Tells whether the event is a right click."},
      {"centreButtonClicked", &q47mouse::centreButtonClicked,
       "type: a mouse event type, as Mouse and MouseButton handlers receive it | true for 5, the middle button's "
       "release | Tells whether the event is a middle click."},
      {"leftButtonDown", &q47mouse::leftButtonDown,
       "type: a mouse event type, as Mouse and MouseButton handlers receive it | true for 0, the left button's "
       "press | Tells whether the event is a left button press."},
      {"rightButtonDown", &q47mouse::rightButtonDown,
       "type: a mouse event type, as Mouse and MouseButton handlers receive it | true for 1, the right button's "
       "press | Tells whether the event is a right button press."},
      {"centreButtonDown", &q47mouse::centreButtonDown,
       "type: a mouse event type, as Mouse and MouseButton handlers receive it | true for 2, the middle button's "
       "press | Tells whether the event is a middle button press."},
      {"wheelMoved", &q47mouse::wheelMoved,
       "type: a mouse event type, as Mouse and MouseButton handlers receive it | true for 7, the wheel turned | "
       "Tells whether the event is a wheel movement."},
  };
  // Module supplies the q47mouse object that the bound functions run on.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47mouse>("q47mouse"), "Q47::q47mouse", "q47mouse", functions,
                   ScriptModuleText("The mouse cursor, placed and read as fractions of the window (0 0 the top left "
                                    "corner, 1 1 the bottom right), and named tests of the mouse event types that "
                                    "Mouse and MouseButton handlers receive: 0 to 2 the left, right and middle "
                                    "button pressed, 3 to 5 the same released (a click), 6 moved, 7 wheel."));
}
