#pragma once

#include <string>

#include "host/script/ScriptModule.h"

namespace Q47 {

// The script module q47mouse: the cursor as fractions of the window, and
// named tests of the mouse event types that Mouse and MouseButton events
// carry (a "click" is the button's release).
class q47mouse : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  void setPosition(float x, float y);
  std::string getPosition();
  double getX();
  double getY();
  void show(bool visible);
  bool leftButtonClicked(int type) { return type == 3; }
  bool rightButtonClicked(int type) { return type == 4; }
  bool centreButtonClicked(int type) { return type == 5; }
  bool leftButtonDown(int type) { return type == 0; }
  bool rightButtonDown(int type) { return type == 1; }
  bool centreButtonDown(int type) { return type == 2; }
  bool wheelMoved(int type) { return type == 7; }
};

}  // namespace Q47

// Registers Q47::q47mouse into the manager's script state (global "q47mouse").
void RegisterMouseModule(CScriptManager* manager);
