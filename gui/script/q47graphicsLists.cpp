// q47graphics: list boxes, combo boxes, tab controls and tabs, check boxes,
// message boxes, the open dialog and the remaining Gui event tests.
#include <irrlicht.h>

#include "graphics/GraphicsEngine.h"
#include "graphics/script/q47graphics.h"
#include "gui/controls/GuiComboBox.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/controls/GuiListBox.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"
#include "core/Color.h"

namespace Q47 {

namespace {

CGuiManager& Manager() { return GetGraphicsEngineInstance()->GetGuiManager(); }

// The engine's message box flags.
const int32_t kOk = 1, kCancel = 2, kYes = 4, kNo = 8;

bool Matches(int a, int b, int eventType, int type) { return a == b && eventType == type; }

}  // namespace

// --- creation -------------------------------------------------------------------

bool q47graphics::createListbox(int id, std::string rect, bool drawBackground) {
  Manager().AddListbox(id, CRect4f(rect), drawBackground);
  return true;
}

bool q47graphics::createCombobox(int id, std::string rect) {
  Manager().AddCombobox(id, CRect4f(rect));
  return true;
}

bool q47graphics::createTabControl(int id, std::string rect, bool fillBackground, bool border) {
  Manager().AddTabControl(id, CRect4f(rect), fillBackground, border);
  return true;
}

bool q47graphics::createTabPage(int id, int tabControlId, std::string label) {
  irr::gui::IGUIElement* tabControl;
  {
    CScopedLock lock(GuiSupport::GuiLock());
    tabControl = Manager().GetElement(tabControlId);
  }
  Manager().AddTabPage(id, tabControl, label);
  return true;
}

bool q47graphics::createTab(int id, std::string rect, bool drawBackground, std::string color) {
  Manager().AddTab(id, CRect4f(rect), drawBackground, CColor(color));
  return true;
}

// --- tabs -----------------------------------------------------------------------

int q47graphics::getTabCount(int id) { return Manager().GetTabCount(id); }
int q47graphics::getActiveTab(int id) { return Manager().GetActiveTab(id); }
void q47graphics::setActiveTab(int id, int index) { Manager().SetActiveTab(id, index); }

// --- list boxes -----------------------------------------------------------------

void q47graphics::setListboxIconFont(int id, std::string fontName) {
  CGuiListBoxRef listBox = Manager().GetListBox(id);
  listBox.SetIconFont(Manager().GetFont(fontName));
}
int q47graphics::getListboxCount(int id) { return Manager().GetListBox(id).GetItemCount(); }
std::string q47graphics::getListboxText(int id, int index) { return Manager().GetListBox(id).GetItemText(index); }
std::string q47graphics::getListboxData(int id, int index) { return Manager().GetListBox(id).GetItemData(index); }
int q47graphics::getListboxSelection(int id) { return Manager().GetListBox(id).GetSelected(); }
void q47graphics::setListboxSelection(int id, int index) { Manager().GetListBox(id).SetSelected(index); }
void q47graphics::setListboxSelectedText(int id, std::string text) { Manager().GetListBox(id).SetSelectedText(text); }
void q47graphics::setListboxSelectedData(int id, std::string data) { Manager().GetListBox(id).SetSelectedData(data); }
std::string q47graphics::getListboxSelectedText(int id) {
  CGuiListBoxRef listBox = Manager().GetListBox(id);
  return listBox.GetItemText(listBox.GetSelected());
}
std::string q47graphics::getListboxSelectedData(int id) {
  CGuiListBoxRef listBox = Manager().GetListBox(id);
  const int32_t selected = listBox.GetSelected();
  return selected < 0 ? std::string() : listBox.GetItemData(selected);
}
int q47graphics::addListboxItem(int id, std::string text) { return Manager().GetListBox(id).AddItem(text, ""); }
int q47graphics::addListboxItemIcon(int id, std::string text, std::string icon) {
  return Manager().GetListBox(id).AddItem(text, icon);
}
void q47graphics::setListboxData(int id, int index, std::string data) {
  Manager().GetListBox(id).SetItemData(index, data);
}
void q47graphics::clearListbox(int id) { Manager().GetListBox(id).Clear(); }
void q47graphics::makeListboxItemVisible(int id, int index) { Manager().GetListBox(id).MakeItemVisible(index); }

// --- combo boxes ----------------------------------------------------------------

int q47graphics::getComboboxCount(int id) { return Manager().GetComboBox(id).GetItemCount(); }
std::string q47graphics::getComboboxText(int id, int index) { return Manager().GetComboBox(id).GetItemText(index); }
std::string q47graphics::getComboboxData(int id, int index) { return Manager().GetComboBox(id).GetItemData(index); }
int q47graphics::getComboboxSelection(int id) { return Manager().GetComboBox(id).GetSelected(); }
void q47graphics::setComboboxSelection(int id, int index) { Manager().GetComboBox(id).SetSelected(index); }
std::string q47graphics::getComboboxSelectedText(int id) {
  CGuiComboBoxRef comboBox = Manager().GetComboBox(id);
  return comboBox.GetItemText(comboBox.GetSelected());
}
std::string q47graphics::getComboboxSelectedData(int id) {
  CGuiComboBoxRef comboBox = Manager().GetComboBox(id);
  return comboBox.GetItemData(comboBox.GetSelected());
}
void q47graphics::setComboboxSelectedText(int id, std::string text) {
  Manager().GetComboBox(id).SetSelectedText(text);
}
void q47graphics::setComboboxSelectedData(int id, std::string data) {
  Manager().GetComboBox(id).SetSelectedData(data);
}
int q47graphics::addComboboxItem(int id, std::string text) { return Manager().GetComboBox(id).AddItem(text); }
void q47graphics::clearCombobox(int id) { Manager().GetComboBox(id).Clear(); }
void q47graphics::setComboboxData(int id, int index, std::string data) {
  Manager().GetComboBox(id).SetItemData(index, data);
}

// --- message boxes and the open dialog ------------------------------------------

void q47graphics::showMessageBox(std::string text, std::string caption, int id) {
  Manager().ShowMessageBox(text, caption, 0, id, true);
}
void q47graphics::showMessageBoxYesNo(std::string text, std::string caption, int id) {
  Manager().ShowMessageBox(text, caption, kYes | kNo, id, true);
}
void q47graphics::showMessageBoxOk(std::string text, std::string caption, int id) {
  Manager().ShowMessageBox(text, caption, kOk, id, true);
}
void q47graphics::showMessageBoxOkCancel(std::string text, std::string caption, int id) {
  Manager().ShowMessageBox(text, caption, kOk | kCancel, id, true);
}
void q47graphics::destroyMessageBox(int id) { Manager().DestroyMessageBox(id); }
void q47graphics::showOpenDialog(std::string title, int id) { Manager().ShowOpenDialog(title, true, id); }
std::string q47graphics::getOpenDialogFilename(int id) { return Manager().GetOpenDialogFilename(id); }
void q47graphics::destroyOpenDialog(int id) { Manager().DestroyOpenDialog(id); }

// --- Gui event tests ----------------------------------------------------------

bool q47graphics::controlEntered(int id, int eventId, int eventType) { return Matches(id, eventId, eventType, 1); }
bool q47graphics::controlHovered(int id, int eventId, int eventType) { return Matches(id, eventId, eventType, 1); }
bool q47graphics::controlExited(int id, int eventId, int eventType) { return Matches(id, eventId, eventType, 2); }
bool q47graphics::controlLeft(int id, int eventId, int eventType) { return Matches(id, eventId, eventType, 2); }
bool q47graphics::openDialogFileSelected(int id, int eventId, int eventType) {
  return Matches(id, eventId, eventType, 8);
}
bool q47graphics::openDialogCancelled(int id, int eventId, int eventType) {
  return Matches(id, eventId, eventType, 9);
}
bool q47graphics::controlCreated(int id, int eventId, int eventType) {
  return Matches(id, eventId, eventType, CGuiManager::kControlCreated);
}
bool q47graphics::controlDestroyed(int id, int eventId, int eventType) {
  return Matches(id, eventId, eventType, CGuiManager::kControlDestroyed);
}
bool q47graphics::controlFocussed(int id, int eventId, int eventType) {
  return Matches(id, eventId, eventType, CGuiManager::kControlFocussed);
}

}  // namespace Q47
