// ".q47gui" records of buttons, images, static texts, edit boxes, menus,
// tool bars, scroll bars, check boxes and the screen fader.
#include <irrlicht.h>

#include <algorithm>
#include <cmath>

#include "gui/GuiHost.h"
#include "core/WideString.h"
#include "gui/controls/GuiButton.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/controls/GuiFader.h"
#include "gui/GuiManager.h"
#include "gui/controls/GuiMenu.h"
#include "gui/controls/GuiScrollBar.h"
#include "gui/manager/GuiSupport.h"
#include "core/Q47Error.h"
#include "core/archive/Archive.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiSupport;

namespace {

// Sub-menus nest far less deeply than this in any real menu; a file that
// goes deeper is refused before it exhausts the stack.
const int kMaxMenuDepth = 32;

// Reads one "-Key value" pair. Expect takes the key first, so the pairs of a record must stand in
// the order they are asked for. The caller names T because it picks the archive's Read: "-Max",
// for one, is read as unsigned.
template <typename T>
T ReadKeyed(CArchive& archive, const char* key) {
  archive.Expect(key);
  T value{};
  archive.Read(value);
  return value;
}

// A fraction written from a whole pixel (or colour step) reads back a hair
// below it once printed with six decimals or held in a float, and
// truncation would then lose a pixel on every save and load. A nudge far
// below one unit, away from zero, keeps the round trip exact.
float FromFile(float fraction, float units) {
  // Counted in units, so a hundredth of a pixel or colour step. Pixel 100 of 1024 is printed as
  // 0.097656, which gives 99.999744 and would truncate to 99; with the nudge it gives about
  // 100.0097.
  const float kTolerance = 0.01f;
  // Zero must stay exactly zero, as copysign would push it off the edge. The negated test turns
  // away zero, negative and NaN units before the division.
  if (fraction == 0.0f || !(units > 0.0f)) return fraction;
  return fraction + std::copysign(kTolerance / units, fraction);
}

// Takes left, top, right and bottom in the order WritePosition writes them. The x values are
// nudged by the screen width and the y values by its height, since each is a fraction of its own
// side.
CRect4f ReadRect(CArchive& archive, float w, float h) {
  archive.Expect("-Position");
  CRect4f rect;
  archive.Read(rect.x1);
  archive.Read(rect.y1);
  archive.Read(rect.x2);
  archive.Read(rect.y2);
  return CRect4f(FromFile(rect.x1, w), FromFile(rect.y1, h), FromFile(rect.x2, w), FromFile(rect.y2, h));
}

CColor ReadColour(CArchive& archive) {
  CColorValue colour(0, 0, 0, 0, "-Color");
  colour.Read(archive);
  // Above 1 a channel would count as 0..255 by the colour's own rule.
  auto channel = [](float value) { return std::min(1.0f, FromFile(value, 255)); };
  // Full intensity shows why the cap is needed: 1.0 is nudged to about 1.00004 and min brings it
  // back to 1.
  return CColor(channel(colour.GetR()), channel(colour.GetG()), channel(colour.GetB()), channel(colour.GetA()));
}

std::string TextureName(video::ITexture* texture) {
  return texture != nullptr ? std::string(texture->getName().getPath().c_str()) : std::string();
}

// An "Image{" record's file for the screen: the entry for the resolution
// wherever it stands, else the first "-Default" before any chosen entry.
std::string ChooseResolution(CArchive& archive, const std::string& resolution) {
  // Empty doubles as "nothing chosen yet", so an entry with an empty file name counts as no entry.
  std::string chosen;
  // The loop takes the closing "}" of the block as well, so the caller must not expect it again.
  for (std::string key = archive.ReadString(); key != "}"; key = archive.ReadString()) {
    // The end of the input reads as an empty token: the block is cut short.
    if (key.empty()) archive.Expect("}");
    // The value is read even for a resolution that is not wanted; otherwise it would be taken for
    // the next key.
    std::string value;
    archive.Read(value);
    // On a 1024x768 screen the key is "-1024x768". It replaces a default found earlier, a later
    // default cannot replace it, and of two entries for the same resolution the last one with a
    // file name wins.
    if (key == "-" + resolution) chosen = value;
    else if (chosen.empty() && key == "-Default") chosen = value;
  }
  if (chosen.empty())
    throw CQ47Error("[CGuiManager::loadImage] Filename not specified for current resolution:%s", resolution.c_str());
  return chosen;
}

}  // namespace

// Gets the record's name without its "{". True means the record is consumed up to and including
// its "}"; false means the name is not handled here and nothing was read, so ReadRecords can offer
// the same record to the next reader. Keys are read in the fixed order in which WriteControlRecord
// writes them.
bool CGuiManager::ReadControlRecord(const std::string& name, CArchive& archive) {
  const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
  if (name == "Image") {
    ReadImageRecord(archive);
  } else if (name == "Button") {
    const int32_t id = ReadKeyed<int>(archive, "-Id");
    const CRect4f rect = ReadRect(archive, w, h);
    const std::string label = ReadKeyed<std::string>(archive, "-Label");
    // Shortcut and tooltip are optional and are stored by id, so they can be registered before the
    // button exists. The shortcut comes first, as in the written record.
    ReadShortcut(archive, ToScriptGuiEventType(EGET_BUTTON_CLICKED), id);
    ReadTooltip(archive, id);
    AddButton(id, label, rect);
  } else if (name == "Text" || name == "Text2") {
    const int32_t id = ReadKeyed<int>(archive, "-Id");
    const CRect4f rect = ReadRect(archive, w, h);
    const bool border = ReadKeyed<bool>(archive, "-Border");
    const bool wordWrap = ReadKeyed<bool>(archive, "-WordWrap");
    const bool background = ReadKeyed<bool>(archive, "-Background");
    const CColor colour = ReadColour(archive);
    const std::string label = ReadKeyed<std::string>(archive, "-Label");
    std::string font;
    // "Text" is the form without a font. ControlRecordName gives "Text2" for static texts, so a
    // "Text" that is loaded and saved comes back as "Text2".
    if (name == "Text2") {
      font = ReadKeyed<std::string>(archive, "-Font");
      // An alias is resolved at this moment, so the "Font" record has to come earlier in the file,
      // where Write puts it. A name that is no alias is passed on unchanged.
      auto alias = m_fontAliases.find(font);
      if (alias != m_fontAliases.end()) font = alias->second;
    }
    ReadTooltip(archive, id);
    AddText(id, label, rect, border, wordWrap, background, colour, font);
  } else if (name == "EditText") {
    const int32_t id = ReadKeyed<int>(archive, "-Id");
    const CRect4f rect = ReadRect(archive, w, h);
    const bool border = ReadKeyed<bool>(archive, "-Border");
    const std::string label = ReadKeyed<std::string>(archive, "-Label");
    ReadTooltip(archive, id);
    AddEditText(id, label, rect, border);
  } else if (name == "Menu") {
    const int32_t id = ReadKeyed<int>(archive, "-Id");
    // ReadMenuItems stops on the record's own "}", hence the early return: the shared Expect at
    // the end would look for a second one. Tool bars do the same.
    ReadMenuItems(archive, AddMenu(id), 0);
    return true;
  } else if (name == "Toolbar") {
    const int32_t id = ReadKeyed<int>(archive, "-Id");
    ReadToolbarButtons(archive, AddToolbar(id));
    return true;
  } else if (name == "Scrollbar") {
    const int32_t id = ReadKeyed<int>(archive, "-Id");
    const CRect4f rect = ReadRect(archive, w, h);
    // Any style other than "horizontal" makes a vertical bar.
    const bool horizontal = ReadKeyed<std::string>(archive, "-Style") == "horizontal";
    const unsigned int max = ReadKeyed<unsigned int>(archive, "-Max");
    const unsigned int pos = ReadKeyed<unsigned int>(archive, "-InitPos");
    ReadTooltip(archive, id);
    AddScrollBar(id, horizontal, rect, static_cast<int32_t>(max), static_cast<int32_t>(pos));
  } else if (name == "Checkbox") {
    const int32_t id = ReadKeyed<int>(archive, "-Id");
    const CRect4f rect = ReadRect(archive, w, h);
    const std::string label = ReadKeyed<std::string>(archive, "-Label");
    const bool checked = ReadKeyed<bool>(archive, "-Checked");
    ReadTooltip(archive, id);
    AddCheckbox(id, label, checked, rect);
  } else if (name == "Fader") {
    const int32_t id = ReadKeyed<int>(archive, "-Id");
    CColorValue colour(0, 0, 0, 0, "-Color");
    colour.Read(archive);
    const int32_t in = ReadKeyed<int>(archive, "-InTime");
    const int32_t out = ReadKeyed<int>(archive, "-OutTime");
    SetFader(id, colour, in, out);
  } else {
    // Nothing has been taken from the archive yet, which is what lets the caller try another
    // reader.
    return false;
  }
  archive.Expect("}");
  return true;
}

// An image record holds only its upper left corner, with no size, so two numbers follow
// "-Position" instead of four.
void CGuiManager::ReadImageRecord(CArchive& archive) {
  const int32_t id = ReadKeyed<int>(archive, "-Id");
  archive.Expect("-Position");
  CPoint2f position;
  archive.Read(position.x);
  archive.Read(position.y);
  position = CPoint2f(FromFile(position.x, static_cast<float>(ScreenWidth())),
                      FromFile(position.y, static_cast<float>(ScreenHeight())));
  const bool alpha = ReadKeyed<bool>(archive, "-Alpha");
  // Both keys may be absent and then count as 0. When both are present, X must come before Y,
  // since each is tried just once.
  int xJustify = 0, yJustify = 0;
  if (archive.TryExpect("-XJustify")) archive.Read(xJustify);
  if (archive.TryExpect("-YJustify")) archive.Read(yJustify);
  archive.Expect("Resolutions{");
  const std::string resolution = std::to_string(ScreenWidth()) + "x" + std::to_string(ScreenHeight());
  // This uses up the "}" of the "Resolutions" block; the image's own "}" is left to
  // ReadControlRecord.
  const std::string file = ChooseResolution(archive, resolution);
  ReadTooltip(archive, id);
  AddImage(id, file, position, xJustify, yJustify, alpha);
}

// Reads items up to the "}" that closes this menu and calls itself for each sub-menu. The top menu
// is depth 0, so depth 32 is still read and 33 is refused, before any reference is taken.
void CGuiManager::ReadMenuItems(CArchive& archive, IGUIElement* menu, int depth) {
  if (depth > kMaxMenuDepth) throw CQ47Error("[CGuiManager::Read] Sub-menus nested too deeply:%i", depth);
  // A listener may remove the menu while its items are read; it stays
  // valid here until the list ends.
  if (menu != nullptr) menu->grab();
  // The destructor gives the reference back on every way out, including an exception from a
  // malformed item or a nested list. With a null menu the items are still read, which keeps the
  // archive in step.
  struct Release {
    IGUIElement* menu;
    ~Release() {
      if (menu) menu->drop();
    }
  } release{menu};
  // A shortcut of an item is stored with the event type of picking that item, so listeners get the
  // same kind of event from the key as from the menu.
  const int32_t selected = ToScriptGuiEventType(EGET_MENU_ITEM_SELECTED);
  for (std::string token = archive.ReadString(); token != "}"; token = archive.ReadString()) {
    if (token.empty()) archive.Expect("}");
    if (token == "SubMenu{") {
      const int32_t id = ReadKeyed<int>(archive, "-Id");
      const std::string label = ReadKeyed<std::string>(archive, "-Label");
      const bool enabled = ReadKeyed<bool>(archive, "-Enable");
      ReadShortcut(archive, selected, id);
      // The sub-menu is added before its items are read, because they need it as their parent. The
      // inner call takes the sub-menu's "}", so none is expected here.
      ReadMenuItems(archive, AddSubMenu(menu, label, id, enabled), depth + 1);
    } else if (token == "Item{") {
      const int32_t id = ReadKeyed<int>(archive, "-Id");
      const std::string label = ReadKeyed<std::string>(archive, "-Label");
      const bool enabled = ReadKeyed<bool>(archive, "-Enable");
      ReadShortcut(archive, selected, id);
      // The item is added only once its record has closed, so one that is cut short never reaches
      // the menu.
      archive.Expect("}");
      AddMenuItem(menu, label, id, enabled);
    } else if (token == "Separator{") {
      archive.Expect("}");
      AddMenuSeparator(menu);
    }
  }
}

// Works like ReadMenuItems, without nesting: the tool bar is held by a reference while its buttons
// are added, and the loop ends on the "}" of the tool bar's record.
void CGuiManager::ReadToolbarButtons(CArchive& archive, IGUIElement* toolbar) {
  if (toolbar != nullptr) toolbar->grab();
  struct Release {
    IGUIElement* toolbar;
    ~Release() {
      if (toolbar) toolbar->drop();
    }
  } release{toolbar};
  for (std::string token = archive.ReadString(); token != "}"; token = archive.ReadString()) {
    if (token.empty()) archive.Expect("}");
    // Tokens that do not open a button are passed over.
    if (token != "Button{") continue;
    const int32_t id = ReadKeyed<int>(archive, "-Id");
    const std::string label = ReadKeyed<std::string>(archive, "-Label");
    const std::string image = ReadKeyed<std::string>(archive, "-ImageFilename");
    const std::string pressed = ReadKeyed<std::string>(archive, "-ImageFilenameActive");
    const bool push = ReadKeyed<bool>(archive, "-IsPushButton");
    const bool alpha = ReadKeyed<bool>(archive, "-UseAlpha");
    ReadTooltip(archive, id);
    AddToolbarButton(toolbar, id, label, image, pressed, push, alpha);
    archive.Expect("}");
  }
}

// Names the record for an element, and the name must be one that ReadControlRecord knows. Null
// makes WriteElements leave the element out; list kinds are offered to WriteListKindRecord before
// this is asked.
const char* CGuiManager::ControlRecordName(IGUIElement* element) {
  switch (element->getType()) {
    case EGUIET_BUTTON:
      return "Button";
    case EGUIET_EDIT_BOX:
      return "EditText";
    case EGUIET_IMAGE:
      return "Image";
    case EGUIET_STATIC_TEXT:
      return "Text2";
    case EGUIET_CONTEXT_MENU:
    case EGUIET_MENU:
      return "Menu";
    case EGUIET_TOOL_BAR:
      return "Toolbar";
    case EGUIET_SCROLL_BAR:
      return "Scrollbar";
    case EGUIET_CHECK_BOX:
      return "Checkbox";
    default:
      return nullptr;
  }
}

// Writes the body only; the name and braces come from WriteRecord. The readers expect their keys
// one after another, so a key added or moved here needs the same change in the matching reader.
void CGuiManager::WriteControlRecord(IGUIElement* element, CArchive& archive) {
  WriteId(element, archive);
  switch (element->getType()) {
    case EGUIET_BUTTON:
      WritePosition(element, archive, false);
      WriteLabel(element, archive);
      WriteShortcut(element->getID(), archive);
      break;
    case EGUIET_EDIT_BOX:
      WritePosition(element, archive, false);
      WriteKeyed(archive, "-Border", GetEditTextBorder(static_cast<IGUIEditBox*>(element)));
      WriteLabel(element, archive);
      break;
    case EGUIET_IMAGE: {
      IGUIImage* image = static_cast<IGUIImage*>(element);
      WritePosition(element, archive, true);
      WriteKeyed(archive, "-Alpha", image->isAlphaChannelUsed());
      // Zeros are written whatever the loaded record held, together with the corner the image has
      // now.
      WriteKeyed(archive, "-XJustify", 0);
      WriteKeyed(archive, "-YJustify", 0);
      // One "-Default" entry is enough for ChooseResolution to find the file at any screen size.
      WriteRecord(archive, "Resolutions", [&] { WriteKeyed(archive, "-Default", TextureName(image->getImage())); });
      break;
    }
    case EGUIET_STATIC_TEXT: {
      IGUIStaticText* text = static_cast<IGUIStaticText*>(element);
      WritePosition(element, archive, false);
      WriteKeyed(archive, "-Border", text->isDrawBorderEnabled());
      WriteKeyed(archive, "-WordWrap", text->isWordWrapEnabled());
      WriteKeyed(archive, "-Background", text->isDrawBackgroundEnabled());
      // The engine keeps channels as 0..255 and the file as fractions. A red of 50 is printed as
      // 0.196078, which is 49.99989 steps; the nudge in ReadColour brings it back above 50.
      const video::SColor colour = text->getOverrideColor();
      WriteKeyed(archive, "-Color",
                 CColor(colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f,
                        colour.getAlpha() / 255.0f));
      WriteLabel(element, archive);
      std::string font = text->getOverrideFont() != nullptr ? GetFontFileName(text->getOverrideFont()) : "";
      // The reader expects a "-Font" value in each "Text2" record, so a text without a font of its
      // own gets the name "Default".
      WriteKeyed(archive, "-Font", font.empty() ? std::string("Default") : font);
      break;
    }
    case EGUIET_CONTEXT_MENU:
    case EGUIET_MENU:
      WriteMenuItems(static_cast<IGUIContextMenu*>(element), archive);
      break;
    case EGUIET_TOOL_BAR:
      for (IGUIElement* child : ChildrenOf(element)) {
        if (child->getType() != EGUIET_BUTTON) continue;
        IGUIButton* button = static_cast<IGUIButton*>(child);
        // Only this program's button class gives out its images. For any other button the cast
        // yields null and both file names are written empty.
        CGuiButton* ours = dynamic_cast<CGuiButton*>(child);
        WriteRecord(archive, "Button", [&] {
          WriteId(child, archive);
          WriteLabel(child, archive);
          WriteKeyed(archive, "-ImageFilename", TextureName(ours ? ours->GetImage() : nullptr));
          WriteKeyed(archive, "-ImageFilenameActive", TextureName(ours ? ours->GetPressedImage() : nullptr));
          WriteKeyed(archive, "-IsPushButton", button->isPushButton());
          WriteKeyed(archive, "-UseAlpha", button->isAlphaChannelUsed());
          WriteTooltip(child, archive);
        });
      }
      break;
    case EGUIET_SCROLL_BAR: {
      IGUIScrollBar* bar = static_cast<IGUIScrollBar*>(element);
      WritePosition(element, archive, false);
      // The engine's interface does not tell a bar's direction; its shape does.
      CGuiScrollBar* ours = dynamic_cast<CGuiScrollBar*>(element);
      // By shape, a bar of 200 by 20 is horizontal, and a square one counts as vertical.
      const bool horizontal = ours != nullptr ? ours->IsHorizontal()
                                              : element->getRelativePosition().getWidth() >
                                                    element->getRelativePosition().getHeight();
      WriteKeyed(archive, "-Style", std::string(horizontal ? "horizontal" : "vertical"));
      WriteKeyed(archive, "-Max", static_cast<unsigned int>(bar->getMax()));
      WriteKeyed(archive, "-InitPos", static_cast<unsigned int>(bar->getPos()));
      break;
    }
    case EGUIET_CHECK_BOX:
      WritePosition(element, archive, false);
      WriteLabel(element, archive);
      WriteKeyed(archive, "-Checked", static_cast<IGUICheckBox*>(element)->isChecked());
      break;
    default:
      break;
  }
  // A tooltip record here would break menus and tool bars: their item loops do not know "Tooltip{"
  // and would take its "}" for the end of the whole list.
  if (element->getType() != EGUIET_CONTEXT_MENU && element->getType() != EGUIET_MENU &&
      element->getType() != EGUIET_TOOL_BAR)
    WriteTooltip(element, archive);
}

void CGuiManager::WriteMenuItems(IGUIContextMenu* menu, CArchive& archive) {
  // The count is read again after each item, as a writer that follows the
  // menu while it is written must.
  for (u32 i = 0; i < menu->getItemCount(); ++i) {
    // Text and sub-menu alone decide the record: no sub-menu and no text makes a separator, while
    // a sub-menu without text is still written as "SubMenu".
    const std::string label = CWideString::ToNarrow(menu->getItemText(i));
    IGUIContextMenu* sub = menu->getSubMenu(i);
    if (sub == nullptr && label.empty()) {
      // The file form keeps a separator on one line, "}" included.
      archive.Write("Separator{");
      archive.WriteSpaces(1);
      archive.Write("}");
      archive.NewLine(0);
      continue;
    }
    // WriteRecord runs the body before it returns, so capturing the loop's locals by reference is
    // fine.
    WriteRecord(archive, sub != nullptr ? "SubMenu" : "Item", [&] {
      WriteKeyed(archive, "-Id", static_cast<int>(menu->getItemCommandId(i)));
      WriteKeyed(archive, "-Label", label);
      WriteKeyed(archive, "-Enable", menu->isItemEnabled(i));
      WriteShortcut(menu->getItemCommandId(i), archive);
      // The nested items go straight into the "SubMenu" record after its own keys, with no braces
      // around the list, which is how ReadMenuItems recurses.
      if (sub != nullptr) WriteMenuItems(sub, archive);
    });
  }
}

// A fader that was never set leaves no record. Write calls this after the elements, and only when
// the whole GUI is saved.
void CGuiManager::WriteFaderRecord(CArchive& archive) {
  if (!m_fader->IsSet()) return;
  WriteRecord(archive, "Fader", [&] {
    WriteKeyed(archive, "-Id", static_cast<int>(m_fader->GetId()));
    WriteKeyed(archive, "-Color", m_fader->GetColor());
    WriteKeyed(archive, "-InTime", static_cast<int>(m_fader->GetFadeInTime()));
    WriteKeyed(archive, "-OutTime", static_cast<int>(m_fader->GetFadeOutTime()));
  });
}
