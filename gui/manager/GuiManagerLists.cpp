// The manager's list boxes, combo boxes, tab controls and tabs: creation,
// typed lookup, tab switching and their ".q47gui" records.
#include <irrlicht.h>

#include "gui/GuiHost.h"
#include "gui/ScreenUnits.h"
#include "core/WideString.h"
#include "gui/controls/GuiComboBox.h"
#include "gui/controls/GuiListBox.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"
#include "gui/controls/GuiTabControl.h"
#include "core/Q47Error.h"
#include "core/archive/Archive.h"
#include "core/Color.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiSupport;

namespace {

// Shared by both failures in AddTabPage: an element that is missing or no tab control, and a page
// the engine did not make.
const char* kNoTabControl = "[CGuiManager::AddTabPage] Parent tab control not defined.";
// Pages and tabs hold their children in nested "Gui{" blocks; real files
// nest a few levels, hostile ones could nest until the stack runs out.
const int kMaxChildBlockDepth = 32;

// The corners follow a single key in a fixed order: x1, y1, x2, y2.
CRect4f ReadPosition(CArchive& archive) {
  CRect4f rect;
  archive.Expect("-Position");
  archive.Read(rect.x1);
  archive.Read(rect.y1);
  archive.Read(rect.x2);
  archive.Read(rect.y2);
  return rect;
}

// The key must be the next token, so fields cannot change places. The readers below have to ask
// for them in the order WriteListKindRecord writes them.
int32_t ReadKeyedInt(CArchive& archive, const char* key) {
  int value = 0;
  archive.Expect(key);
  archive.Read(value);
  return value;
}

bool ReadKeyedBool(CArchive& archive, const char* key) {
  bool value = false;
  archive.Expect(key);
  archive.Read(value);
  return value;
}

std::string ReadKeyedString(CArchive& archive, const char* key) {
  std::string value;
  archive.Expect(key);
  archive.Read(value);
  return value;
}

// Zero or more "Item{" blocks; `add` stores the label and answers the new
// item's index, under which the data goes.
template <class Add>
void ReadItems(CArchive& archive, std::map<int32_t, std::string>& data, Add add) {
  // The data goes under the index that `add` returns, not under a loop count. For items "A" with
  // data "x" and "B" without, the map ends up as {0: "x"}: an item without "-Data" gets no entry.
  while (archive.TryExpect("Item{")) {
    const std::string label = ReadKeyedString(archive, "-Label");
    const int32_t index = add(label);
    if (archive.TryExpect("-Data")) {
      std::string value;
      archive.Read(value);
      data[index] = value;
    }
    archive.Expect("}");
  }
}

irr::video::SColor ToEngineColor(const CColor& color) { return irr::video::SColor(ToSColor(color)); }

}  // namespace

// --- creation -----------------------------------------------------------------------

CGuiListBox* CGuiManager::AddListbox(int32_t id, const CRect4f& rect, bool drawBackground) {
  CScopedLock lock(GuiLock());
  IGUIEnvironment* environment = RequireEnvironment("AddListbox");
  CGuiListBox* listBox = new CGuiListBox(
      this, environment, GetGuiParent(), id,
      core::rect<s32>(ToPixelsX(rect.x1), ToPixelsY(rect.y1), ToPixelsX(rect.x2), ToPixelsY(rect.y2)), true,
      drawBackground, false);
  // The parent holds its own reference from construction, so the one from `new` can go. The
  // pointer returned is therefore borrowed from the GUI, and the caller must not drop it.
  listBox->drop();
  // Released before publishing so that listeners run without the GUI lock. The other creation
  // methods here do the same.
  lock.Unlock();
  PublishGui(id, kControlCreated);
  return listBox;
}

CGuiComboBox* CGuiManager::AddCombobox(int32_t id, const CRect4f& rect) {
  CScopedLock lock(GuiLock());
  IGUIEnvironment* environment = RequireEnvironment("AddCombobox");
  CGuiComboBox* comboBox = new CGuiComboBox(
      this, environment, GetGuiParent(), id,
      core::rect<s32>(ToPixelsX(rect.x1), ToPixelsY(rect.y1), ToPixelsX(rect.x2), ToPixelsY(rect.y2)));
  comboBox->drop();
  lock.Unlock();
  PublishGui(id, kControlCreated);
  return comboBox;
}

CGuiTabControl* CGuiManager::AddTabControl(int32_t id, const CRect4f& rect, bool fillBackground, bool border) {
  CScopedLock lock(GuiLock());
  IGUIEnvironment* environment = RequireEnvironment("AddTabControl");
  CGuiTabControl* tabControl = new CGuiTabControl(
      this, environment, GetGuiParent(),
      core::rect<s32>(ToPixelsX(rect.x1), ToPixelsY(rect.y1), ToPixelsX(rect.x2), ToPixelsY(rect.y2)),
      fillBackground, border, id);
  tabControl->drop();
  lock.Unlock();
  PublishGui(id, kControlCreated);
  return tabControl;
}

IGUITab* CGuiManager::AddTabPage(int32_t id, IGUIElement* tabControl, const std::string& label) {
  CScopedLock lock(GuiLock());
  // The type test has to come before the static_cast below. It also covers null, which
  // ReadTabPageRecord passes on when a record names no usable tab control.
  if (tabControl == nullptr || tabControl->getType() != EGUIET_TAB_CONTROL) throw CQ47Error(kNoTabControl, true);
  // The converted label is a temporary that lives until the end of this statement, long enough for
  // addTab to read it.
  IGUITab* page = static_cast<IGUITabControl*>(tabControl)->addTab(CWideString(label.c_str()).c_str(), id);
  if (page == nullptr) throw CQ47Error(kNoTabControl, true);
  page->setID(id);
  lock.Unlock();
  PublishGui(id, kControlCreated);
  return page;
}

// Makes a tab that stands on its own under the current parent, whereas AddTabPage adds one to a
// tab control. The engine's addTab returns a borrowed pointer, so there is nothing to drop.
IGUITab* CGuiManager::AddTab(int32_t id, const CRect4f& rect, bool drawBackground, const CColor& color) {
  CScopedLock lock(GuiLock());
  IGUITab* tab = RequireEnvironment("AddTab")->addTab(
      core::rect<s32>(ToPixelsX(rect.x1), ToPixelsY(rect.y1), ToPixelsX(rect.x2), ToPixelsY(rect.y2)),
      GetGuiParent(), id);
  tab->setBackgroundColor(ToEngineColor(color));
  tab->setDrawBackground(drawBackground);
  lock.Unlock();
  PublishGui(id, kControlCreated);
  return tab;
}

// --- typed lookup and tabs ------------------------------------------------------------

CGuiListBoxRef CGuiManager::GetListBox(int32_t id) {
  CScopedLock lock(GuiLock());
  // Tests for the program's own class, not the engine's type number, because the handle needs
  // ItemData, which the engine's list box lacks.
  CGuiListBox* listBox = dynamic_cast<CGuiListBox*>(GetElement(id));
  if (listBox == nullptr) throw CQ47Error("[CGuiManager::GetListBox] List box not found:%i", id);
  // Must be built while the lock is held: the handle's constructor grabs the element without
  // locking.
  return CGuiListBoxRef(listBox);
}

CGuiComboBoxRef CGuiManager::GetComboBox(int32_t id) {
  CScopedLock lock(GuiLock());
  CGuiComboBox* comboBox = dynamic_cast<CGuiComboBox*>(GetElement(id));
  if (comboBox == nullptr) throw CQ47Error("[CGuiManager::GetComboBox] Combo box not found:%i", id);
  return CGuiComboBoxRef(comboBox);
}

namespace {

// The id serves only the error message. The element must not be null, which holds for the results
// of GetElement, as that throws for an unknown id.
IGUITabControl* AsTabControl(IGUIElement* element, int32_t id) {
  if (element->getType() != EGUIET_TAB_CONTROL)
    throw CQ47Error("[CGuiManager::GetTabControl] Tab control not found:%i", id);
  return static_cast<IGUITabControl*>(element);
}

}  // namespace

int32_t CGuiManager::GetTabCount(int32_t id) {
  CScopedLock lock(GuiLock());
  // One lock covers both the lookup and the call, so the control cannot be removed between them.
  return AsTabControl(GetElement(id), id)->getTabCount();
}

int32_t CGuiManager::GetActiveTab(int32_t id) {
  CScopedLock lock(GuiLock());
  return AsTabControl(GetElement(id), id)->getActiveTab();
}

void CGuiManager::SetActiveTab(int32_t id, int32_t index) {
  // The engine sends a change up the parent chain; its Gui event comes once
  // this call has let the lock go.
  GuiSupport::CDeferredGuiEvents changed;
  {
    CScopedLock lock(GuiLock());
    // The engine's result is dropped, so an index without a tab raises no error here.
    AsTabControl(GetElement(id), id)->setActiveTab(index);
  }
  changed.Publish();
}

// --- records ----------------------------------------------------------------------------

unsigned int CGuiManager::FileVersion(CArchive& archive) {
  // An archive that reports version 0 is treated as being of the current version.
  const unsigned int version = archive.GetVersion();
  return version == 0 ? GetVersion() : version;
}

// `handled` tells whether the name belongs to this group. The return value is true only when the
// record's closing brace has been read already, which a TabControl with nested pages does;
// otherwise the caller still has to read it.
bool CGuiManager::ReadListKindRecord(CArchive& archive, const std::string& name, bool& handled) {
  handled = true;
  if (name == "List" || name == "DirList") {
    ReadListRecord(archive, name == "DirList");
  } else if (name == "Combobox") {
    ReadComboboxRecord(archive);
  } else if (name == "TabControl") {
    return ReadTabControlRecord(archive);
  } else if (name == "TabPage") {
    // A page outside a tab control's record has no owner at hand, so null makes the reader look
    // for one in the record.
    ReadTabPageRecord(archive, nullptr);
  } else if (name == "Tab" || name == "TabColor") {
    ReadTabRecord(archive, name == "TabColor");
  } else {
    handled = false;
  }
  return false;
}

void CGuiManager::ReadListRecord(CArchive& archive, bool directory) {
  const int32_t id = ReadKeyedInt(archive, "-Id");
  const CRect4f rect = ReadPosition(archive);
  const bool background = ReadKeyedBool(archive, "-Background");
  // The tooltip is read by id, before the list box exists, because it comes ahead of the items in
  // the file.
  ReadTooltip(archive, id);
  CGuiListBox* listBox = AddListbox(id, rect, background);
  // Fills the map inside the new list box directly. Each label is added first, and the engine's
  // index for it becomes the key of its data.
  ReadItems(archive, listBox->ItemData(), [&](const std::string& label) {
    return static_cast<int32_t>(listBox->addItem(CWideString(label.c_str()).c_str()));
  });
  // A "List" ends here. A "DirList" goes on with the directory fields, and the entries found there
  // join any items already read.
  if (!directory) return;
  const std::string location = ReadKeyedString(archive, "-Location");
  const std::string filter = ReadKeyedString(archive, "-Filter");
  const bool includeDirectories = ReadKeyedBool(archive, "-IncludeDir");
  const bool includeDots = ReadKeyedBool(archive, "-IncludeDots");
  const bool showExtension = ReadKeyedBool(archive, "-ShowExtension");
  // A directory list has a second place for its tooltip, after its own fields.
  ReadTooltip(archive, id);
  listBox->FillFromDirectory(location, filter, includeDirectories, includeDots, showExtension, false, false);
}

void CGuiManager::ReadComboboxRecord(CArchive& archive) {
  const int32_t id = ReadKeyedInt(archive, "-Id");
  const CRect4f rect = ReadPosition(archive);
  CGuiComboBox* comboBox = AddCombobox(id, rect);
  ReadItems(archive, comboBox->ItemData(), [&](const std::string& label) {
    const int32_t index = static_cast<int32_t>(comboBox->addItem(CWideString(label.c_str()).c_str()));
    // Keeps the label as read, beside the wide text given to the engine, under the same index.
    comboBox->ItemTexts()[index] = label;
    return index;
  });
  // Here the tooltip follows the items, unlike in a list record; the writer keeps the same order.
  ReadTooltip(archive, id);
}

bool CGuiManager::ReadTabControlRecord(CArchive& archive) {
  const int32_t id = ReadKeyedInt(archive, "-Id");
  const CRect4f rect = ReadPosition(archive);
  const bool background = ReadKeyedBool(archive, "-ShowBackground");
  const bool border = ReadKeyedBool(archive, "-ShowBorder");
  ReadTooltip(archive, id);
  CGuiTabControl* tabControl = AddTabControl(id, rect, background, border);
  // From version 2 the pages are nested in this record. In older files they are records of their
  // own that name their tab control by id.
  const bool nested = FileVersion(archive) >= 2;
  if (nested) {
    for (std::string token = archive.ReadString(); token != "}"; token = archive.ReadString()) {
      // The end of the input reads as an empty token: the record is cut short.
      if (token.empty()) archive.Expect("}");
      // Tokens other than the start of a page are skipped.
      if (token != "TabPage{") continue;
      ReadTabPageRecord(archive, tabControl);
      archive.Expect("}");
    }
  }
  // AddTabControl has already published this event for the id; this one follows once the nested
  // pages are in place.
  PublishGui(id, kControlCreated);
  // The loop above ends by reading the closing brace, so the caller must not expect it again.
  return nested;
}

void CGuiManager::ReadTabPageRecord(CArchive& archive, IGUIElement* tabControl) {
  const int32_t id = ReadKeyedInt(archive, "-Id");
  const std::string label = ReadKeyedString(archive, "-Label");
  // Tests the archive's own number, not FileVersion, so an archive reporting 0 also has to supply
  // "-TabControl" here.
  if (tabControl == nullptr && archive.GetVersion() <= 1) {
    const int32_t controlId = ReadKeyedInt(archive, "-TabControl");
    try {
      // An unknown id throws here and is swallowed, so tabControl stays null. AddTabPage then
      // raises its own error, the same one as for an element that is no tab control.
      tabControl = GetElement(controlId);
    } catch (const CQ47Error&) {
      // No such element: the page has no tab control, which fails below.
    }
  }
  ReadTooltip(archive, id);
  IGUITab* page = AddTabPage(id, tabControl, label);
  if (archive.TryExpect("Gui{")) ReadChildBlock(archive, page);
}

void CGuiManager::ReadTabRecord(CArchive& archive, bool colored) {
  const int32_t id = ReadKeyedInt(archive, "-Id");
  const CRect4f rect = ReadPosition(archive);
  // Carries the key with the value, so that Read can find "-Color" in a coloured record.
  CColorValue color(0, 0, 0, 0, "-Color");
  if (colored) {
    color.Read(archive);
  } else {
    // A plain "Tab" stores no colour and takes the skin's face colour. Channels of 0 to 255 become
    // fractions: 51 gives 0.2.
    const video::SColor face = RequireEnvironment("ReadTabRecord")->getSkin()->getColor(EGDC_3D_FACE);
    color = CColorValue(face.getRed() / 255.0f, face.getGreen() / 255.0f, face.getBlue() / 255.0f,
                        face.getAlpha() / 255.0f, "-Color");
  }
  ReadTooltip(archive, id);
  IGUITab* tab = AddTab(id, rect, true, color);
  // The version is tested first, so in files older than 1007 a "Gui{" token is not taken by this
  // reader.
  if (FileVersion(archive) >= 1007 && archive.TryExpect("Gui{")) ReadChildBlock(archive, tab);
}

// Reads nested records with `parent` as the manager's current parent. The records may hold further
// tabs that come back here, so m_childBlockDepth counts across the whole recursion.
void CGuiManager::ReadChildBlock(CArchive& archive, IGUIElement* parent) {
  // Depths 0 to 31 pass and a 33rd nested block fails. The test precedes every change of state, so
  // a refusal leaves nothing to restore.
  if (m_childBlockDepth >= kMaxChildBlockDepth)
    throw CQ47Error("[CGuiManager::Read] Gui definition nested too deeply", true);
  IGUIElement* saved = m_parent;
  ++m_childBlockDepth;
  m_parent = parent;
  // Records create controls and publish events, and a listener may remove the parent meanwhile.
  // This reference keeps it valid until the block is done.
  parent->grab();
  // Puts back the parent and the depth even when a record throws; otherwise later controls would
  // land under the wrong parent.
  struct Restore {
    CGuiManager* manager;
    IGUIElement* saved;
    IGUIElement* parent;
    ~Restore() {
      manager->m_parent = saved;
      --manager->m_childBlockDepth;
      parent->drop();
    }
  } restore{this, saved, parent};
  ReadRecords(archive);
}

// The writing counterpart of ReadChildBlock: it points the manager at `parent` while Write runs,
// and restores the old parent even if Write throws.
void CGuiManager::WriteChildBlock(CArchive& archive, IGUIElement* parent) {
  IGUIElement* saved = m_parent;
  m_parent = parent;
  struct Restore {
    CGuiManager* manager;
    IGUIElement* saved;
    ~Restore() { manager->m_parent = saved; }
  } restore{this, saved};
  Write(archive, false);
}

// Returns false, with nothing written, for an element of another kind. Field order must match the
// readers above. A list filled from a directory is written as a plain "List" with its present
// items.
bool CGuiManager::WriteListKindRecord(CArchive& archive, IGUIElement* element) {
  auto writeItems = [&](u32 count, auto text, const std::map<int32_t, std::string>& data) {
    // Goes by the items, not by the map. SetItemData accepts any index, so with two items and data
    // under 0 and 7, only the data under 0 is written.
    for (u32 i = 0; i < count; ++i) {
      WriteRecord(archive, "Item", [&] {
        WriteKeyed(archive, "-Label", CWideString::ToNarrow(text(i)));
        auto found = data.find(static_cast<int32_t>(i));
        // Empty data is left out without loss, since GetItemData answers "" for a missing entry as
        // well.
        if (found != data.end() && !found->second.empty()) WriteKeyed(archive, "-Data", found->second);
      });
    }
  };
  if (CGuiListBox* listBox = dynamic_cast<CGuiListBox*>(element)) {
    WriteRecord(archive, "List", [&] {
      WriteId(element, archive);
      WritePosition(element, archive, false);
      WriteKeyed(archive, "-Background", true);
      // Read before the items, so written there.
      WriteTooltip(element, archive);
      writeItems(listBox->getItemCount(), [&](u32 i) { return listBox->getListItem(i); }, listBox->ItemData());
    });
  } else if (CGuiComboBox* comboBox = dynamic_cast<CGuiComboBox*>(element)) {
    WriteRecord(archive, "Combobox", [&] {
      WriteId(element, archive);
      WritePosition(element, archive, false);
      writeItems(comboBox->getItemCount(), [&](u32 i) { return comboBox->getItem(i); }, comboBox->ItemData());
      WriteTooltip(element, archive);
    });
  } else if (CGuiTabControl* tabControl = dynamic_cast<CGuiTabControl*>(element)) {
    WriteRecord(archive, "TabControl", [&] {
      WriteId(element, archive);
      WritePosition(element, archive, false);
      WriteKeyed(archive, "-ShowBackground", tabControl->GetFillBackground());
      WriteKeyed(archive, "-ShowBorder", tabControl->GetBorder());
      // Pages are written inside their tab control, in tab order, so no separate record has to
      // name the control.
      for (s32 i = 0; i < tabControl->getTabCount(); ++i) {
        IGUITab* page = tabControl->getTab(i);
        WriteRecord(archive, "TabPage", [&] {
          WriteId(page, archive);
          WriteLabel(page, archive);
          WriteTooltip(page, archive);
          WriteChildBlock(archive, page);
        });
      }
    });
  } else if (element->getType() == EGUIET_TAB && (element->getParent() == nullptr || element->getParent()->getType() != EGUIET_TAB_CONTROL)) {
    // Reached only by tabs outside a tab control; pages inside one are written with it. A tab read
    // as plain "Tab" is also written as "TabColor", which fixes the skin's colour in the file.
    IGUITab* tab = static_cast<IGUITab*>(element);
    WriteRecord(archive, "TabColor", [&] {
      WriteId(element, archive);
      WritePosition(element, archive, false);
      const video::SColor color = tab->getBackgroundColor();
      // Read back the way colours become engine colours.
      auto toChannel = [](float f) { return static_cast<int32_t>(f * 255.0f); };
      // toChannel truncates: 0.5 gives 127.5 and so 127, and a fraction stored slightly too low
      // would come back one step darker. StableFraction therefore gets the conversion along with
      // the channel and its maximum.
      WriteKeyed(archive, "-Color", StableFraction(color.getRed(), 255, toChannel),
                 StableFraction(color.getGreen(), 255, toChannel), StableFraction(color.getBlue(), 255, toChannel),
                 StableFraction(color.getAlpha(), 255, toChannel));
      WriteTooltip(element, archive);
      WriteChildBlock(archive, element);
    });
  } else {
    return false;
  }
  return true;
}
