// q47graphics: list boxes, combo boxes, tab controls and tabs, check boxes,
// message boxes, the open dialog and the remaining Gui event tests.
#include <irrlicht.h>

#include "gui/GuiHost.h"
#include "gui/script/q47graphicsGui.h"
#include "gui/controls/GuiComboBox.h"
#include "gui/manager/GuiEventTypes.h"
#include "gui/controls/GuiListBox.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"
#include "core/Color.h"

namespace Q47 {

namespace {

// Fetches the manager through the host on every call instead of keeping a reference, so the host
// instance must exist before a function here runs, and each call works with the manager the host
// has at that moment.
CGuiManager& Manager() { return GetGuiHostInstance()->GetGuiManager(); }

// The engine's message box flags.
const int32_t kOk = 1, kCancel = 2, kYes = 4, kNo = 8;

// Both comparisons must hold: a is the id the script asks about, b the id that came with the
// event. With id 5 and wanted type 1, an event (5, 1) passes, while (6, 1) fails on the id and (5,
// 2) on the type. Neither the manager nor the control is asked, so a test also works for a control
// that is already gone.
bool Matches(int a, int b, int eventType, int type) { return a == b && eventType == type; }

}  // namespace

// --- creation -------------------------------------------------------------------

bool q47graphicsGui::createListbox(int id, std::string rect, bool drawBackground) {
  // The rectangle arrives as text and is parsed by CRect4f's constructor. The true that follows is
  // a constant, returned whenever the manager's call comes back, and is not derived from the new
  // element; the other create functions do the same.
  Manager().AddListbox(id, CRect4f(rect), drawBackground);
  return true;
}

bool q47graphicsGui::createCombobox(int id, std::string rect) {
  Manager().AddCombobox(id, CRect4f(rect));
  return true;
}

bool q47graphicsGui::createTabControl(int id, std::string rect, bool fillBackground, bool border) {
  Manager().AddTabControl(id, CRect4f(rect), fillBackground, border);
  return true;
}

bool q47graphicsGui::createTabPage(int id, int tabControlId, std::string label) {
  // Held meanwhile: another thread may remove it.
  const GuiSupport::CHeldElement tabControl([tabControlId] { return Manager().GetElement(tabControlId); });
  // AddTabPage takes the tab control's element and not its id, hence the lookup first. The holder
  // is a local, so the element stays held until the function returns; the add has to remain inside
  // that scope.
  Manager().AddTabPage(id, tabControl.element, label);
  return true;
}

// Unlike createTabPage, this places the tab by its own rectangle and needs no tab control. The
// colour is text too, parsed by CColor.
bool q47graphicsGui::createTab(int id, std::string rect, bool drawBackground, std::string color) {
  Manager().AddTab(id, CRect4f(rect), drawBackground, CColor(color));
  return true;
}

// --- tabs -----------------------------------------------------------------------

int q47graphicsGui::getTabCount(int id) { return Manager().GetTabCount(id); }
int q47graphicsGui::getActiveTab(int id) { return Manager().GetActiveTab(id); }
void q47graphicsGui::setActiveTab(int id, int index) { Manager().SetActiveTab(id, index); }

// --- list boxes -----------------------------------------------------------------

void q47graphicsGui::setListboxIconFont(int id, std::string fontName) {
  // The font is named by the script and looked up through the manager; the result goes straight to
  // the list box, so what an unknown name does is settled by GetFont and SetIconFont.
  CGuiListBoxRef listBox = Manager().GetListBox(id);
  listBox.SetIconFont(Manager().GetFont(fontName));
}
int q47graphicsGui::getListboxCount(int id) { return Manager().GetListBox(id).GetItemCount(); }
std::string q47graphicsGui::getListboxText(int id, int index) { return Manager().GetListBox(id).GetItemText(index); }
std::string q47graphicsGui::getListboxData(int id, int index) { return Manager().GetListBox(id).GetItemData(index); }
int q47graphicsGui::getListboxSelection(int id) { return Manager().GetListBox(id).GetSelected(); }
void q47graphicsGui::setListboxSelection(int id, int index) { Manager().GetListBox(id).SetSelected(index); }
void q47graphicsGui::setListboxSelectedText(int id, std::string text) { Manager().GetListBox(id).SetSelectedText(text); }
void q47graphicsGui::setListboxSelectedData(int id, std::string data) { Manager().GetListBox(id).SetSelectedData(data); }
std::string q47graphicsGui::getListboxSelectedText(int id) {
  // One reference serves both calls, so the selection and the text come from the same list box
  // without a second search by id.
  CGuiListBoxRef listBox = Manager().GetListBox(id);
  return listBox.GetItemText(listBox.GetSelected());
}
std::string q47graphicsGui::getListboxSelectedData(int id) {
  CGuiListBoxRef listBox = Manager().GetListBox(id);
  const int32_t selected = listBox.GetSelected();
  // A negative index means that nothing is selected and gives empty text without asking for an
  // item: selection 2 reads the data of item 2, selection -1 reads nothing. An item whose data is
  // empty gives the same answer, so a script that must tell the two apart asks
  // getListboxSelection.
  return selected < 0 ? std::string() : listBox.GetItemData(selected);
}
int q47graphicsGui::addListboxItem(int id, std::string text) { return Manager().GetListBox(id).AddItem(text, ""); }
int q47graphicsGui::addListboxItemIcon(int id, std::string text, std::string icon) {
  return Manager().GetListBox(id).AddItem(text, icon);
}
// Neither add function takes data, so an item gets its data in this second step, by its index.
void q47graphicsGui::setListboxData(int id, int index, std::string data) {
  Manager().GetListBox(id).SetItemData(index, data);
}
void q47graphicsGui::clearListbox(int id) { Manager().GetListBox(id).Clear(); }
void q47graphicsGui::makeListboxItemVisible(int id, int index) { Manager().GetListBox(id).MakeItemVisible(index); }

// --- combo boxes ----------------------------------------------------------------

int q47graphicsGui::getComboboxCount(int id) { return Manager().GetComboBox(id).GetItemCount(); }
std::string q47graphicsGui::getComboboxText(int id, int index) { return Manager().GetComboBox(id).GetItemText(index); }
std::string q47graphicsGui::getComboboxData(int id, int index) { return Manager().GetComboBox(id).GetItemData(index); }
int q47graphicsGui::getComboboxSelection(int id) { return Manager().GetComboBox(id).GetSelected(); }
void q47graphicsGui::setComboboxSelection(int id, int index) { Manager().GetComboBox(id).SetSelected(index); }
std::string q47graphicsGui::getComboboxSelectedText(int id) {
  // As with list boxes, the selection and the text are read through one reference to the same
  // combo box.
  CGuiComboBoxRef comboBox = Manager().GetComboBox(id);
  return comboBox.GetItemText(comboBox.GetSelected());
}
std::string q47graphicsGui::getComboboxSelectedData(int id) {
  CGuiComboBoxRef comboBox = Manager().GetComboBox(id);
  return comboBox.GetItemData(comboBox.GetSelected());
}
void q47graphicsGui::setComboboxSelectedText(int id, std::string text) {
  Manager().GetComboBox(id).SetSelectedText(text);
}
void q47graphicsGui::setComboboxSelectedData(int id, std::string data) {
  Manager().GetComboBox(id).SetSelectedData(data);
}
int q47graphicsGui::addComboboxItem(int id, std::string text) { return Manager().GetComboBox(id).AddItem(text); }
void q47graphicsGui::clearCombobox(int id) { Manager().GetComboBox(id).Clear(); }
// addComboboxItem takes only the text, so data is attached afterwards by index.
void q47graphicsGui::setComboboxData(int id, int index, std::string data) {
  Manager().GetComboBox(id).SetItemData(index, data);
}

// --- message boxes and the open dialog ------------------------------------------

void q47graphicsGui::showMessageBox(std::string text, std::string caption, int id) {
  // Passes no button flag at all, where the three variants below each name their buttons.
  Manager().ShowMessageBox(text, caption, 0, id, true);
}
void q47graphicsGui::showMessageBoxYesNo(std::string text, std::string caption, int id) {
  // The flags are single bits, so they combine with a bitwise or: 4 | 8 gives 12 for Yes and No,
  // and 1 | 2 gives 3 for OK and Cancel.
  Manager().ShowMessageBox(text, caption, kYes | kNo, id, true);
}
void q47graphicsGui::showMessageBoxOk(std::string text, std::string caption, int id) {
  Manager().ShowMessageBox(text, caption, kOk, id, true);
}
void q47graphicsGui::showMessageBoxOkCancel(std::string text, std::string caption, int id) {
  Manager().ShowMessageBox(text, caption, kOk | kCancel, id, true);
}
void q47graphicsGui::destroyMessageBox(int id) { Manager().DestroyMessageBox(id); }
void q47graphicsGui::showOpenDialog(std::string title, int id) { Manager().ShowOpenDialog(title, true, id); }
std::string q47graphicsGui::getOpenDialogFilename(int id) { return Manager().GetOpenDialogFilename(id); }
void q47graphicsGui::destroyOpenDialog(int id) { Manager().DestroyOpenDialog(id); }

// --- Gui event tests ----------------------------------------------------------

bool q47graphicsGui::controlEntered(int id, int eventId, int eventType) { return Matches(id, eventId, eventType, 1); }
// Tests the same type as controlEntered, so one event of type 1 satisfies both; a handler that
// asks both runs both branches. controlExited and controlLeft share type 2 in the same way.
bool q47graphicsGui::controlHovered(int id, int eventId, int eventType) { return Matches(id, eventId, eventType, 1); }
bool q47graphicsGui::controlExited(int id, int eventId, int eventType) { return Matches(id, eventId, eventType, 2); }
bool q47graphicsGui::controlLeft(int id, int eventId, int eventType) { return Matches(id, eventId, eventType, 2); }
bool q47graphicsGui::openDialogFileSelected(int id, int eventId, int eventType) {
  return Matches(id, eventId, eventType, 8);
}
bool q47graphicsGui::openDialogCancelled(int id, int eventId, int eventType) {
  return Matches(id, eventId, eventType, 9);
}
bool q47graphicsGui::controlCreated(int id, int eventId, int eventType) {
  // The created, destroyed and focussed types are taken from the manager's own constants, so these
  // tests follow if those values change; the tests above compare with fixed numbers.
  return Matches(id, eventId, eventType, CGuiManager::kControlCreated);
}
bool q47graphicsGui::controlDestroyed(int id, int eventId, int eventType) {
  return Matches(id, eventId, eventType, CGuiManager::kControlDestroyed);
}
bool q47graphicsGui::controlFocussed(int id, int eventId, int eventType) {
  return Matches(id, eventId, eventType, CGuiManager::kControlFocussed);
}

}  // namespace Q47
