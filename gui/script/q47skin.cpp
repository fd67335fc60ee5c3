/*
 * Lets scripts switch, read and restyle the GUI skin. Calls reach the GUI manager through SkinGui
 * and go one of two ways: colours, sizes, single labels and images go to the manager's settings
 * object for the system skin, while activation, the four labels at once and the GUI alpha go to
 * the manager itself. Indexes arrive as script numbers and pass CheckedIndex before a value is
 * read or changed. The module's own state is one text buffer, which getDefaultText fills.
 */
#include "gui/script/q47skin.h"

#include <cmath>

#include "gui/GuiHost.h"
#include "gui/GuiManager.h"
#include "core/Q47Error.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"

namespace Q47 {

namespace {

// The manager is looked up again on each call, so no reference to it is kept between script calls.
CGuiManager& SkinGui() { return GetGuiHostInstance()->GetGuiManager(); }

// The truncated index, or the script error of `function` when it is not
// below `count`.
int CheckedIndex(double index, int count, const char* function, const char* what) {
  // Truncation goes towards zero: 16.9 becomes 16, and -0.5 becomes -0, which passes the check
  // below as index 0.
  const double whole = std::trunc(index);
  // The test is written as a negated "in range" so that NaN, for which both comparisons are false,
  // is refused too. With a count of 17, index 17 raises "Colour index 17 out of range (0 to 16)".
  if (!(whole >= 0 && whole < count))
    throw CQ47Error("[q47skin::%s] %s index %.0f out of range (0 to %i)", function, what, whole, count - 1);
  // The cast must stay behind the check: converting a double that does not fit an int is
  // undefined.
  return static_cast<int>(whole);
}

}  // namespace

// A second activate does not keep the first one's settings, because ActivateSkin builds the skin
// anew from the standard look.
void q47skin::activate() { SkinGui().ActivateSkin(); }

void q47skin::deactivate() { SkinGui().DeactivateSkin(); }

// The colour leaves as text, in the form that setDefaultColor takes, so a script can read a
// colour, keep it and set it again later.
std::string q47skin::getDefaultColor(double index) {
  const int i = CheckedIndex(index, CGuiSkinSettings::kColourCount, "getDefaultColor", "Colour");
  return SkinGui().GetSkin().GetDefaultColor(i).ToString();
}

// The index is checked before the text is parsed, so a bad index raises its error and leaves the
// skin unchanged.
void q47skin::setDefaultColor(double index, std::string colour) {
  const int i = CheckedIndex(index, CGuiSkinSettings::kColourCount, "setDefaultColor", "Colour");
  SkinGui().GetSkin().SetDefaultColor(i, CColor(colour));
}

// The function name handed to CheckedIndex is a plain text. It must be kept equal to the script
// name in the table below, since script authors see it in the error.
double q47skin::getDefaultSize(double index) {
  return SkinGui().GetSkin().GetDefaultSize(
      CheckedIndex(index, CGuiSkinSettings::kSizeCount, "getDefaultSize", "Size"));
}

void q47skin::setDefaultSize(double index, int32_t size) {
  // All ten sizes can be set from here, including 8 and 9, which have no key in GUI files and so
  // do not survive saving and loading.
  const int i = CheckedIndex(index, CGuiSkinSettings::kSizeCount, "setDefaultSize", "Size");
  SkinGui().GetSkin().SetDefaultSize(i, size);
}

// The returned pointer leads into m_text. It stays good until the next getDefaultText on this
// module, which refills the buffer, so a caller in C++ must copy the text first.
const LuaWChar* q47skin::getDefaultText(double index) {
  const int i = CheckedIndex(index, CGuiSkinSettings::kTextCount, "getDefaultText", "Text");
  // The engine's wide characters are 32 bits, the scripts' 16: unit by unit.
  const std::wstring text = SkinGui().GetSkin().GetDefaultText(i);
  // Each wide character becomes one 16-bit unit, with no joining or splitting of surrogate pairs.
  // This mirrors setDefaultText, so a pair stored there as two wide characters comes back as the
  // same two units.
  m_text.assign(text.begin(), text.end());
  return m_text.c_str();
}

// The text must not be null and must end with a zero unit, which stops the loop. An empty text is
// allowed and gives an empty label.
void q47skin::setDefaultText(double index, const LuaWChar* text) {
  const int i = CheckedIndex(index, CGuiSkinSettings::kTextCount, "setDefaultText", "Text");
  std::wstring wide;
  // Units are widened one at a time: the pair D83D DE00 becomes two wide characters, not the
  // single character it encodes.
  for (const LuaWChar* unit = text; *unit != 0; ++unit) wide.push_back(static_cast<wchar_t>(*unit));
  SkinGui().GetSkin().SetDefaultText(i, wide);
}

// Takes narrow strings and goes to the manager, whereas setDefaultText takes wide text and goes to
// the system skin's settings. After a deactivate the two therefore change different skins.
void q47skin::setDefaultTexts(std::string ok, std::string cancel, std::string yes, std::string no) {
  SkinGui().SetDefaultTexts(ok, cancel, yes, no);
}

// The id is not compared with existing controls. An image belongs to the number, and the skin
// looks it up when a control with that id is drawn.
void q47skin::setImage(int32_t id, std::string fileName) { SkinGui().GetSkin().SetImage(id, fileName); }

void q47skin::clearImage(int32_t id) { SkinGui().GetSkin().ClearImage(id); }

void q47skin::clearAllImages() { SkinGui().GetSkin().ClearAllImages(); }

// The value has passed through a byte, so it can differ slightly from what was set: 0.5 is stored
// as 127 and reads back as 127 / 255, about 0.498.
double q47skin::getGuiAlpha() { return SkinGui().GetGuiAlpha(); }

// No clamping happens here; a value outside 0 to 1 goes on to the manager and wraps as the help
// text in the table describes.
void q47skin::setGuiAlpha(double alpha) { SkinGui().SetGuiAlpha(static_cast<float>(alpha)); }

}  // namespace Q47

void RegisterSkinModule(CScriptManager* manager) {
  using Q47::q47skin;
  // Help texts follow the order parameters, result, description and, where the function raises
  // one, the error, split by " | ". They repeat index ranges and error wording in plain text, so a
  // change to the counts in CGuiSkinSettings or to the message in CheckedIndex must be carried
  // over here by hand.
  static const ScriptFunction<q47skin> functions[] = {
      {"activate", &q47skin::activate,
       " | | Installs a new system skin, starting from the engine's standard look with GUI alpha 1; earlier skin "
       "settings are lost, and q47graphics:init drops a skin activated before it, so activate it after init ([The "
       "skin](../guide/gui.md#the-skin))."},
      {"deactivate", &q47skin::deactivate,
       " | | Returns to the engine's standard skin, with GUI alpha 1. The system skin stays behind, hidden: until the "
       "next activate, which replaces it with a new one, the getters, setters and setImage go on reading and changing "
       "it, and nothing shows their changes."},
      {"getDefaultColor", &q47skin::getDefaultColor,
       "index: the colour, 0 to 16 (0 3D dark shadow, 1 3D shadow, 2 3D face, 3 3D highlight, 4 3D light, 5 active "
       "border, 6 active caption, 7 app workspace, 8 button text, 9 grey text, 10 highlight, 11 highlight text, 12 "
       "inactive border, 13 inactive caption, 14 tooltip, 15 scroll bar, 16 window) | \"r g b a\", each from 0 to 1 "
       "with two decimals; \"0.00 0.00 0.00 0.00\" before the first activate; after a deactivate, the hidden system "
       "skin's colour | Returns a colour of the system skin. | an index outside the range: "
       "\"[q47skin::getDefaultColor] Colour index N out of range (0 to 16)\""},
      {"setDefaultColor", &q47skin::setDefaultColor,
       "index: the colour, 0 to 16 (0 3D dark shadow, 1 3D shadow, 2 3D face, 3 3D highlight, 4 3D light, 5 active "
       "border, 6 active caption, 7 app workspace, 8 button text, 9 grey text, 10 highlight, 11 highlight text, 12 "
       "inactive border, 13 inactive caption, 14 tooltip, 15 scroll bar, 16 window); colour: \"r g b a\", each from "
       "0 to 1 (a value above 1 is divided by 255) | | Sets a colour of the system skin; nothing before the first "
       "activate; after a deactivate, a colour of the hidden system skin, which the next activate replaces. | an "
       "index outside the range: \"[q47skin::setDefaultColor] Colour index N out of range (0 to 16)\""},
      {"getDefaultSize", &q47skin::getDefaultSize,
       "index: the size, 0 to 9 (0 scroll bar, 1 menu height, 2 window button width, 3 check box width, 4 message "
       "box width, 5 message box height, 6 button width, 7 button height, 8 and 9 the text's distance from a "
       "control's left and top edge, which GUI files do not save) | the size in pixels; 0 before the first "
       "activate; after a deactivate, the hidden system skin's size | Returns a size of the system skin. | an index "
       "outside the range: \"[q47skin::getDefaultSize] Size index N out of range (0 to 9)\""},
      {"setDefaultSize", &q47skin::setDefaultSize,
       "index: the size, 0 to 9 (0 scroll bar, 1 menu height, 2 window button width, 3 check box width, 4 message "
       "box width, 5 message box height, 6 button width, 7 button height, 8 and 9 the text's distance from a "
       "control's left and top edge, which GUI files do not save); size: pixels, held within 4,194,304 | | Sets a size of the "
       "system skin; nothing before the first activate; after a deactivate, a size of the hidden system skin, which "
       "the next activate replaces. | an index outside the range: \"[q47skin::setDefaultSize] Size index N out of "
       "range (0 to 9)\""},
      {"getDefaultText", &q47skin::getDefaultText,
       "index: the text, 0 to 3 (0 OK, 1 Cancel, 2 Yes, 3 No: the message box buttons) | the label; empty before the "
       "first activate; after a deactivate, the hidden system skin's label | Returns a label of the system skin. | "
       "an index outside the range: \"[q47skin::getDefaultText] Text index N out of range (0 to 3)\""},
      {"setDefaultText", &q47skin::setDefaultText,
       "index: the text, 0 to 3 (0 OK, 1 Cancel, 2 Yes, 3 No: the message box buttons); text: the label | | Sets a "
       "label of the system skin; nothing before the first activate; after a deactivate, a label of the hidden "
       "system skin, which the next activate replaces. | an index outside the range: \"[q47skin::setDefaultText] "
       "Text index N out of range (0 to 3)\""},
      {"setDefaultTexts", &q47skin::setDefaultTexts,
       "ok: the OK label; cancel: the Cancel label; yes: the Yes label; no: the No label | | Sets the four message "
       "box labels of whichever skin is installed, the system skin or the engine's."},
      {"setImage", &q47skin::setImage,
       "id: the control's id; fileName: an image file, found as textures are | | Makes the image the control's "
       "background, tiled over the area the skin paints for it; nothing before the first activate or when no texture "
       "is found; after a deactivate, an image of the hidden system skin, which the next activate replaces."},
      {"clearImage", &q47skin::clearImage, "id: the control's id | | Removes the control's background image."},
      {"clearAllImages", &q47skin::clearAllImages, " | | Removes every background image."},
      {"getGuiAlpha", &q47skin::getGuiAlpha,
       " | the GUI's opacity, 0 to 1 | Returns the alpha of the installed skin's colours."},
      {"setGuiAlpha", &q47skin::setGuiAlpha,
       "alpha: opacity, 0 transparent to 1 opaque; taken as the byte alpha times 255, cut to a whole number and to "
       "its low 8 bits, so that a value outside 0 to 1 wraps round (1.5 gives 126 / 255, 0.494; -0.5 gives 0.506) | "
       "| Gives every colour of the installed skin that alpha."},
  };
  // Module supplies the q47skin object whose m_text buffer backs the texts returned to scripts.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47skin>("q47skin"), "Q47::q47skin", "q47skin", functions,
                   ScriptModuleText("The GUI skin: the system's own skin, drawn in a shaded 3D style, switched on "
                                    "and off; its colours, sizes and message box labels, addressed by index; "
                                    "background images tiled over controls, chosen by control id; and the "
                                    "transparency of the whole GUI. Colours are \"r g b a\" texts of four numbers "
                                    "from 0 to 1."));
}
