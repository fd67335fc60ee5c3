// ".q47gui" files: the file frame, the "Gui{" record's dispatcher, the
// manager's own records and the pieces every element record shares.
#include <irrlicht.h>

#include <cstring>

#include "gui/GuiHost.h"
#include "core/WideString.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"
#include "core/LogManager.h"
#include "core/Q47Error.h"
#include "core/Utilities.h"
#include "host/app/Application.h"
#include "core/archive/Archive.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/SerializableFile.h"
#include "platform/FileSystem.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiSupport;

namespace {


const char* kExtension = ".q47gui";
// Includes deeper than this are refused; legitimate files nest a few levels.
const size_t kMaxIncludeDepth = 16;

// Record names the reader knows, in the order it tests them; the element
// kinds' own readers come with those kinds.
const char* const kReaderNames[] = {"Include", "BackColor", "Font",  "Image",       "Button",     "Text",
                                    "Text2",   "EditText",  "Menu",  "Toolbar",     "Fader",      "List",
                                    "DirList", "Checkbox",  "Combobox", "TooltipInfo", "Tab",     "TabColor",
                                    "TabControl", "TabPage", "Scrollbar", "Skin"};

}  // namespace

bool CGuiManager::Save(const std::string& fileName, bool textFormat) {
  CScopedLock lock(GuiLock());
  std::string name = fileName;
  if (!HasExtension(name)) name += kExtension;
  m_fileName = name;
  GetLogManagerInstance()->Write("[CGuiManager::Save] Saving %s...", name.c_str());
  // Before Init there is no GUI to write: a file of the header alone would
  // not load back, and would take the place of a file that does.
  if (GetGuiParent() == nullptr) {
    GetLogManagerInstance()->Write("[CGuiManager::Save] Cannot write %s before the GUI is initialised", name.c_str());
    return false;
  }
  ShowTooltips(false);
  // Written beside the old file and renamed into place once whole: a text the
  // file form cannot hold (a NUL byte, an oversized string, a quote the text
  // form cannot read back) keeps the old file, with its reason in the log.
  std::string problem;
  const bool written = SaveSerializableFile(*this, name, textFormat, &problem);
  if (!written) GetLogManagerInstance()->Write("[CGuiManager::Save] Cannot write %s %s", name.c_str(), problem.c_str());
  return written;
}

bool CGuiManager::Load(const std::string& fileName) {
  CScopedLock lock(GuiLock());
  GetGuiParent();
  std::string name = fileName;
  if (!HasExtension(name)) name += kExtension;
  const std::string full = GetApplicationInstance()->FindFile(name);
  m_fileName = full;
  if (full.empty()) {
    GetLogManagerInstance()->Write("[CGuiManager::Load] Gui definition file not found: %s", name.c_str());
    return false;
  }
  if (!Platform::IsRegularFile(full))
    throw CQ47Error("[CGuiManager::Load] Gui definition is not a file: %s", full.c_str());
  for (const std::string& loading : m_loading)
    if (loading == full) throw CQ47Error("[CGuiManager::Load] Gui definition file includes itself: %s", full.c_str());
  if (m_loading.size() >= kMaxIncludeDepth)
    throw CQ47Error("[CGuiManager::Load] Gui definition files nested too deeply: %s", full.c_str());
  m_loading.push_back(full);
  struct Pop {
    std::vector<std::string>& loading;
    ~Pop() { loading.pop_back(); }
  } pop{m_loading};
  CAutoArchive archive(full, false, GetTypeName(), GetMinimumVersion(),
                       &GetApplicationInstance()->m_translationHook);
  GetLogManagerInstance()->Write("[CGuiManager::Load] Loading %s...", full.c_str());
  if (!Read(archive)) return false;
  GetLogManagerInstance()->Write("Gui definition loaded: %s", full.c_str());
  return true;
}

bool CGuiManager::Read(CArchive& archive) {
  if (!archive.TryExpect("Gui{")) return false;
  return ReadRecords(archive);
}

bool CGuiManager::ReadRecords(CArchive& archive) {
  CScopedLock lock(GuiLock());
  for (std::string token = archive.ReadString(); token != "}"; token = archive.ReadString()) {
    const std::string name = token.empty() ? token : token.substr(0, token.size() - 1);
    bool known = false;
    for (const char* reader : kReaderNames) known = known || name == reader;
    // Control records have their kinds' readers; the manager's own follow.
    if (known && ReadControlRecord(name, archive)) continue;
    const bool readerHere =
        name == "Include" || name == "BackColor" || name == "Font" || name == "TooltipInfo" || name == "Skin";
    if (known && !readerHere) {
      bool handled = false;
      const bool closed = ReadListKindRecord(archive, name, handled);
      if (handled) {
        if (!closed) archive.Expect("}");
        continue;
      }
    }
    if (!known || !readerHere) throw CQ47Error("[CGuiManager::Read] Invalid GuiManager file type:%s", name.c_str());
    if (name == "Include") {
      const std::string saved = m_fileName;
      try {
        archive.Expect("-File");
        std::string file;
        archive.Read(file);
        Load(file);
      } catch (...) {
        m_fileName = saved;
        throw;
      }
      m_fileName = saved;
    } else if (name == "BackColor") {
      CColorValue color(0, 0, 0, 0, "-Color");
      color.Read(archive);
      if (m_host != nullptr) m_host->SetBackColor(color);
    } else if (name == "Font") {
      ReadFontRecord(archive);
      continue;
    } else if (name == "TooltipInfo") {
      m_tooltipSettings.Read(archive);
    } else if (name == "Skin") {
      ReadSkin(archive);
    }
    archive.Expect("}");
  }
  return true;
}

void CGuiManager::ReadFontRecord(CArchive& archive) {
  for (;;) {
    std::string token;
    const bool read = archive.Read(token);
    if (token == "}") break;
    // The input ends before the record does: the archive's error for the
    // missing "}".
    if (!read) {
      archive.Expect("}");
      break;
    }
    std::string font;
    archive.Read(font);
    // The alias is the token less its first character; an empty token ("" in
    // the text form) gives the empty alias.
    SetFont(token.empty() ? token : token.substr(1), font);
  }
}

void CGuiManager::WriteRecord(CArchive& archive, const char* name, const std::function<void()>& body) {
  archive.Write(std::string(name) + "{");
  archive.NewLine(1);
  body();
  archive.NewLine(-1);
  archive.Write("}");
  archive.NewLine(0);
}

bool CGuiManager::Write(CArchive& archive, bool whole) {
  CScopedLock lock(GuiLock());
  IGUIElement* parent = GetGuiParent();
  if (parent == nullptr) return true;
  archive.Write("Gui{");
  archive.NewLine(1);
  if (whole) {
    WriteRecord(archive, "BackColor", [&] {
      CColorValue color(0, 0, 0, 0, "-Color");
      if (m_host != nullptr) color = m_host->GetBackColor();
      color.Write(archive);
    });
    // The record turns tooltips on as it is read: a GUI that never had them
    // on leaves it out.
    if (m_tooltipSettings.enabled) WriteRecord(archive, "TooltipInfo", [&] { m_tooltipSettings.Write(archive); });
    WriteRecord(archive, "Font", [&] {
      for (const auto& alias : m_fontAliases) WriteKeyed(archive, "-" + alias.first, alias.second);
    });
  }
  WriteElements(archive);
  if (whole) WriteFaderRecord(archive);
  if (whole) WriteRecord(archive, "Skin", [&] { WriteSkin(archive); });
  archive.NewLine(-1);
  archive.Write("}");
  return true;
}

void CGuiManager::WriteElements(CArchive& archive) {
  // Windows and what they hold are never written.
  for (IGUIElement* child : ChildrenOf(GetGuiParent())) {
    if (child->isSubElement() || child == m_tooltipWindow) continue;
    if (WriteListKindRecord(archive, child)) continue;
    if (const char* record = ControlRecordName(child)) {
      WriteRecord(archive, record, [&] { WriteControlRecord(child, archive); });
    }
  }
}

void CGuiManager::ReadTooltip(CArchive& archive, int32_t id) {
  if (!archive.TryExpect("Tooltip{")) return;
  CTooltip tooltip;
  tooltip.Read(archive);
  archive.Expect("}");
  SetTooltip(id, tooltip);
}

void CGuiManager::WriteTooltip(IGUIElement* element, CArchive& archive) {
  auto found = m_tooltips.find(element->getID());
  if (found == m_tooltips.end()) return;
  WriteRecord(archive, "Tooltip", [&] { found->second.Write(archive); });
}

bool CGuiManager::ReadShortcut(CArchive& archive, int32_t eventType, int32_t id) {
  if (!archive.TryExpect("-Shortcut")) return false;
  std::string key;
  archive.Read(key);
  AddShortcut(key, id, eventType);
  return true;
}

void CGuiManager::WriteShortcut(int32_t id, CArchive& archive) {
  for (const auto& entry : m_shortcuts) {
    if (entry.second.elementId != id) continue;
    WriteKeyed(archive, "-Shortcut", FormatShortcut(entry.first));
    return;
  }
}

void CGuiManager::WriteId(IGUIElement* element, CArchive& archive) {
  WriteKeyed(archive, "-Id", static_cast<int>(element->getID()));
}

void CGuiManager::WriteLabel(IGUIElement* element, CArchive& archive) {
  WriteKeyed(archive, "-Label", CWideString::ToNarrow(element->getText()));
}

void CGuiManager::WritePosition(IGUIElement* element, CArchive& archive, bool cornerOnly) {
  const core::rect<s32> rect = element->getRelativePosition();
  const int32_t w = ScreenWidth(), h = ScreenHeight();
  auto toX = [&](float f) { return ToPixelsX(f); };
  auto toY = [&](float f) { return ToPixelsY(f); };
  archive.Write("-Position");
  const float values[] = {StableFraction(rect.UpperLeftCorner.X, w, toX), StableFraction(rect.UpperLeftCorner.Y, h, toY),
                          StableFraction(rect.LowerRightCorner.X, w, toX),
                          StableFraction(rect.LowerRightCorner.Y, h, toY)};
  for (size_t i = 0; i < (cornerOnly ? 2u : 4u); ++i) {
    archive.WriteSpaces(1);
    archive.Write(values[i]);
  }
  archive.NewLine(0);
}
