#pragma once

#include <cstdint>
#include <string>

#include "host/script/ScriptModule.h"
#include "script/lua.h"

namespace Q47 {

// The script module q47skin: switches the system's own GUI skin on and off,
// reads and changes its colours (0 to 16), sizes (0 to 9) and default texts
// (0 to 3), gives controls tiled background images by id and sets the GUI's
// transparency. An index outside those ranges is a script error naming the
// function and the index.
class q47skin : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  void activate();
  void deactivate();
  std::string getDefaultColor(double index);
  void setDefaultColor(double index, std::string colour);
  double getDefaultSize(double index);
  void setDefaultSize(double index, int32_t size);
  const LuaWChar* getDefaultText(double index);
  void setDefaultText(double index, const LuaWChar* text);
  void setDefaultTexts(std::string ok, std::string cancel, std::string yes, std::string no);
  void setImage(int32_t id, std::string fileName);
  void clearImage(int32_t id);
  void clearAllImages();
  double getGuiAlpha();
  void setGuiAlpha(double alpha);

 private:
  // Keeps a returned wide text alive until the binding has pushed it.
  std::u16string m_text;
};

}  // namespace Q47

// Registers Q47::q47skin into the manager's script state (global "q47skin").
void RegisterSkinModule(CScriptManager* manager);
