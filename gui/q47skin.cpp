/*
 * Gives scripts control over the GUI skin: its default colours, sizes and texts, its images and
 * the GUI's alpha. Script numbers arrive as doubles, so indices pass through CheckedIndex and
 * control ids through ControlId before they reach the skin. The work itself is done by the GUI
 * manager, which is fetched from the graphics engine on each call.
 */
#include "gui/q47skin.h"

#include <cmath>

#include "graphics/GraphicsEngine.h"
#include "gui/GuiManager.h"
#include "host/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

namespace Q47 {

namespace {

CGuiManager& Gui() { return GetGraphicsEngineInstance()->GetGuiManager(); }

// The truncated index, or the script error of `function` when it is not
// below `count`.
int CheckedIndex(double index, int count, const char* function, const char* what) {
  const double whole = std::trunc(index);
  // The test is written as a negation so that NaN, which fails every comparison, is refused too.
  // With a count of 10, 9.7 becomes 9 and -0.5 becomes 0, while 10 raises the error with the range
  // 0 to 9. Checking before the cast keeps values too large for an int away from it.
  if (!(whole >= 0 && whole < count))
    throw CQ47Error("[q47skin::%s] %s index %.0f out of range (0 to %i)", function, what, whole, count - 1);
  return static_cast<int>(whole);
}

// There is no range check here, unlike for indices: the id is passed on as the low 32 bits of the
// converted number.
int32_t ControlId(double id) { return static_cast<int32_t>(ScriptNumberToBits(id)); }

}  // namespace

void q47skin::activate() { Gui().ActivateSkin(); }

void q47skin::deactivate() { Gui().DeactivateSkin(); }

std::string q47skin::getDefaultColor(double index) {
  const int i = CheckedIndex(index, CGuiSkinSettings::kColourCount, "getDefaultColor", "Colour");
  return Gui().GetSkin().GetDefaultColor(i).ToString();
}

void q47skin::setDefaultColor(double index, std::string colour) {
  // The index is checked first, so a bad one raises its error before the colour text is parsed.
  const int i = CheckedIndex(index, CGuiSkinSettings::kColourCount, "setDefaultColor", "Colour");
  Gui().GetSkin().SetDefaultColor(i, CColor(colour));
}

double q47skin::getDefaultSize(double index) {
  return Gui().GetSkin().GetDefaultSize(CheckedIndex(index, CGuiSkinSettings::kSizeCount, "getDefaultSize", "Size"));
}

void q47skin::setDefaultSize(double index, double size) {
  const int i = CheckedIndex(index, CGuiSkinSettings::kSizeCount, "setDefaultSize", "Size");
  Gui().GetSkin().SetDefaultSize(i, static_cast<int32_t>(ScriptNumberToBits(size)));
}

const LuaWChar* q47skin::getDefaultText(double index) {
  const int i = CheckedIndex(index, CGuiSkinSettings::kTextCount, "getDefaultText", "Text");
  // The engine's wide characters are 32 bits, the scripts' 16: unit by unit.
  const std::wstring text = Gui().GetSkin().GetDefaultText(i);
  // The text is kept in a member because the caller gets a bare pointer into it. That pointer
  // holds only until the next getDefaultText call on this object, which overwrites the text.
  m_text.assign(text.begin(), text.end());
  return m_text.c_str();
}

void q47skin::setDefaultText(double index, const LuaWChar* text) {
  const int i = CheckedIndex(index, CGuiSkinSettings::kTextCount, "setDefaultText", "Text");
  std::wstring wide;
  // Copies up to the first zero unit, so the text must be non-null and zero-terminated. Units are
  // widened one at a time: a surrogate pair stays two characters.
  for (const LuaWChar* unit = text; *unit != 0; ++unit) wide.push_back(static_cast<wchar_t>(*unit));
  Gui().GetSkin().SetDefaultText(i, wide);
}

void q47skin::setDefaultTexts(std::string ok, std::string cancel, std::string yes, std::string no) {
  Gui().SetDefaultTexts(ok, cancel, yes, no);
}

void q47skin::setImage(double id, std::string fileName) { Gui().GetSkin().SetImage(ControlId(id), fileName); }

void q47skin::clearImage(double id) { Gui().GetSkin().ClearImage(ControlId(id)); }

void q47skin::clearAllImages() { Gui().GetSkin().ClearAllImages(); }

double q47skin::getGuiAlpha() { return Gui().GetGuiAlpha(); }

void q47skin::setGuiAlpha(double alpha) { Gui().SetGuiAlpha(static_cast<float>(alpha)); }

}  // namespace Q47

void RegisterSkinModule(CScriptManager* manager) {
  using Q47::q47skin;
  // The strings are the names scripts use, so they must stay stable even when a method is renamed.
  static const ScriptFunction<q47skin> functions[] = {
      {"activate", &q47skin::activate},
      {"deactivate", &q47skin::deactivate},
      {"getDefaultColor", &q47skin::getDefaultColor},
      {"setDefaultColor", &q47skin::setDefaultColor},
      {"getDefaultSize", &q47skin::getDefaultSize},
      {"setDefaultSize", &q47skin::setDefaultSize},
      {"getDefaultText", &q47skin::getDefaultText},
      {"setDefaultText", &q47skin::setDefaultText},
      {"setDefaultTexts", &q47skin::setDefaultTexts},
      {"setImage", &q47skin::setImage},
      {"clearImage", &q47skin::clearImage},
      {"clearAllImages", &q47skin::clearAllImages},
      {"getGuiAlpha", &q47skin::getGuiAlpha},
      {"setGuiAlpha", &q47skin::setGuiAlpha},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetSkinModule(), "Q47::q47skin", "q47skin", functions);
}
