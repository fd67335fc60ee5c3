/*
 * Declares the script-facing GUI calls as one flat class of methods that name controls by integer
 * id, plus two free functions that bind those methods into a script table. The class adds no data
 * members, so whatever links an id to a control is kept outside it. A typical path is to create a
 * control under an id the caller picks, change or read it through that id, then pass an incoming
 * event's three values to the test methods. Binding happens in two steps, so that a higher layer
 * can place its own rows between them.
 */
#pragma once

#include <string>

#include "host/script/ScriptModule.h"

namespace Q47 {

// The GUI half of the script module q47graphics: its GUI controls, list and
// combo boxes, tabs, message boxes, the open dialog and the Gui event tests.
// q47graphics derives from it, so that scripts see one module, and binds its
// rows into its own table.
class q47graphicsGui : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;

  // --- GUI controls: creation, parent, lookup, focus, fonts, tooltips,
  // scrollers, removal, shortcuts and Gui event tests (q47graphicsGui.cpp) ---
  bool createWindow(int id, int parentId, std::string caption, std::string rect, bool modal, bool closeButton,
                    bool minimizeButton, bool maximizeButton);
  int getGuiParent();
  // Takes one id and no child, so this sets a single current parent and does not move a particular
  // control. createButton, createText and createListbox have no parent argument of their own,
  // unlike createWindow.
  void setGuiParent(int id);
  bool controlExists(int id);
  int getControlParentId(int id);
  int getControlAtPoint(int parentId, float x, float y);
  void setControlFocus(int id);
  // No scroller id appears here or in the two calls below: a scroller is named through its
  // parent's id.
  bool createScroller(int parentId, float speedX, float speedY, int interval);
  bool removeScroller(int parentId);
  bool addToScroller(int id, int parentId);
  // Both arguments are strings, so swapping alias and font name still compiles.
  void setFont(std::string alias, std::string fontName);
  int getNumberOfFonts();
  void forEachFont(std::string functionName);
  // A std::string has no null state, so sizeGiven carries separately whether the caller supplied a
  // size.
  bool createTooltip(int id, std::string label, std::string size, bool sizeGiven);
  // Takes no control id: the colours and background flag apply to tooltips in general, while the
  // label and size belong to one control through createTooltip.
  void enableTooltips(bool background, std::string backColor, std::string textColor);
  void disableTooltips();
  bool removeTooltip(int id);
  bool removeControl(int id);
  bool removeChildren(int id);
  bool createShortcut(int id, int eventType, int keyCode, bool shift, bool control);
  // Takes neither key nor event type, so one shortcut among several on the same id cannot be
  // singled out for removal.
  bool removeShortcuts(int id);
  bool removeAllShortcuts();
  // The event's id comes first and the id to compare comes second, as in the five tests that
  // follow. All three arguments are ints, so the compiler does not notice a swap.
  bool buttonClicked(int eventId, int id, int eventType);
  bool listChanged(int eventId, int id, int eventType);
  bool comboChanged(int eventId, int id, int eventType);
  bool tabControlChanged(int eventId, int id, int eventType);
  bool menuClicked(int eventId, int id, int eventType);
  bool checkboxClicked(int eventId, int id, int eventType);

  // --- buttons, images, texts, edit boxes, menus, tool bars, scroll bars and
  // check boxes; control properties, geometry, images and menu items
  // (q47graphicsControls.cpp) ---
  bool createButton(int id, std::string label, std::string rect);
  bool createImage(int id, std::string textureName, std::string position, int xJustify, int yJustify, bool useAlpha);
  bool createText(int id, std::string label, std::string rect, bool border, bool wordWrap, bool background,
                  std::string color);
  // A separate name rather than an overload; the only difference from createText in the signature
  // is the trailing font name.
  bool createText2(int id, std::string label, std::string rect, bool border, bool wordWrap, bool background,
                   std::string color, std::string fontName);
  bool createEditText(int id, std::string text, std::string rect, bool border);
  bool createMenu(int id);
  bool createContextMenu(int id, std::string rect);
  // The item's command id comes before the menu id here and in createMenuItem.
  bool createSubMenu(int commandId, int menuId, std::string label, bool enabled);
  bool createMenuItem(int commandId, int menuId, std::string label, bool enabled);
  bool createMenuSeparator(int menuId);
  bool createToolbar(int id);
  bool createToolbarButton(int id, int toolbarId, std::string label, std::string image, std::string pressedImage,
                           bool pushButton, bool useAlpha);
  bool createCheckbox(int id, std::string label, std::string rect, bool checked);
  // The limit comes before the starting position. For a bar reaching 100 that starts at 20, the
  // last two arguments are 100, 20; the reverse order also compiles.
  bool createScrollBar(int id, bool horizontal, std::string rect, int max, int initialPos);
  bool setFader(int id, std::string color, int fadeInTime, int fadeOutTime);
  bool isButtonDown(int id);
  bool setButtonState(int id, bool pressed);
  bool setButtonImage(int id, std::string textureName);
  bool setButtonActiveImage(int id, std::string textureName);
  bool setButtonType(int id, bool pushButton);
  bool setButtonFont(int id, std::string fontName);
  bool isButtonAlphaEnabled(int id);
  bool setButtonAlphaEnabled(int id, bool enabled);
  bool setEditTextColor(int id, std::string color);
  bool setEditTextFont(int id, std::string fontName);
  bool setEditTextMaxChars(int id, int max);
  bool setStaticTextColor(int id, std::string color);
  bool setStaticTextFont(int id, std::string fontName);
  bool setStaticTextWordWrap(int id, bool wordWrap);
  float getStaticTextHeight(int id);
  bool setScrollBarLimit(int id, int max, float stepFraction);
  bool setScrollBarPos(int id, int pos);
  int getScrollBarPos(int id);
  bool getCheckbox(int id);
  void setCheckbox(int id, bool checked);
  bool isControlVisible(int id);
  // Returns nothing, so a caller cannot tell from the call whether the id matched a control;
  // controlExists is the separate way to ask.
  void setControlVisible(int id, bool visible);
  bool isControlEnabled(int id);
  void setControlEnabled(int id, bool enabled);
  void bringControlToFront(int id);
  std::string getControlText(int id);
  void setControlText(int id, std::string text);
  float getControlFloat(int id);
  void setControlFloat(int id, float value);
  int getControlInt(int id);
  void setControlInt(int id, int value);
  std::string getWindowCaption();
  void setWindowCaption(std::string caption);
  bool messageBoxYes(int a, int b, int eventType);
  bool messageBoxNo(int a, int b, int eventType);
  bool messageBoxOk(int a, int b, int eventType);
  bool messageBoxCancel(int a, int b, int eventType);
  bool scrollBarChanged(int a, int b, int eventType);
  // The third argument is a bool, unlike the neighbouring tests. An event type passed here by
  // mistake converts silently: 7 and 8 would both arrive as true.
  bool keyPressed(int a, int b, bool pressed);
  std::string getControlPos(int id);
  std::string getControlPosAbsolute(int id);
  std::string getControlCenter(int id);
  float getControlPosX(int id);
  float getControlPosY(int id);
  std::string getControlSize(int id);
  float getControlWidth(int id);
  float getControlHeight(int id);
  // Takes offsets, whereas setControlPos takes coordinates.
  void moveControlPos(int id, float dx, float dy);
  void setControlPos(int id, float x, float y);
  void setControlSize(int id, float width, float height);
  void setImageTexture(int id, std::string textureName);
  void setImageAlphaEnabled(int id, bool enabled);
  // The menu id comes first in these four item calls, the reverse of createMenuItem. An item made
  // with createMenuItem(12, 3, ...) is addressed here as (3, 12).
  bool isMenuItemEnabled(int menuId, int commandId);
  void setMenuItemEnabled(int menuId, int commandId, bool enabled);
  std::string getMenuItemLabel(int menuId, int commandId);
  void setMenuItemLabel(int menuId, int commandId, std::string label);
  // --- list boxes, combo boxes, tab controls, tabs, check boxes, message
  // boxes and the open dialog (q47graphicsLists.cpp) ---
  bool createListbox(int id, std::string rect, bool drawBackground);
  bool createCombobox(int id, std::string rect);
  bool createTabControl(int id, std::string rect, bool fillBackground, bool border);
  // Names its tab control explicitly; createTab below takes a rectangle instead and no owning tab
  // control.
  bool createTabPage(int id, int tabControlId, std::string label);
  bool createTab(int id, std::string rect, bool drawBackground, std::string color);
  int getTabCount(int id);
  int getActiveTab(int id);
  // Selects by index within the tab control, not by the id given to createTabPage.
  void setActiveTab(int id, int index);
  void setListboxIconFont(int id, std::string fontName);
  int getListboxCount(int id);
  std::string getListboxText(int id, int index);
  std::string getListboxData(int id, int index);
  int getListboxSelection(int id);
  void setListboxSelection(int id, int index);
  void setListboxSelectedText(int id, std::string text);
  void setListboxSelectedData(int id, std::string data);
  std::string getListboxSelectedText(int id);
  std::string getListboxSelectedData(int id);
  // Takes only the visible text. An item's data string is attached in a separate step, by index,
  // through setListboxData.
  int addListboxItem(int id, std::string text);
  int addListboxItemIcon(int id, std::string text, std::string icon);
  void setListboxData(int id, int index, std::string data);
  void clearListbox(int id);
  void makeListboxItemVisible(int id, int index);
  int getComboboxCount(int id);
  std::string getComboboxText(int id, int index);
  std::string getComboboxData(int id, int index);
  int getComboboxSelection(int id);
  void setComboboxSelection(int id, int index);
  std::string getComboboxSelectedText(int id);
  std::string getComboboxSelectedData(int id);
  void setComboboxSelectedText(int id, std::string text);
  void setComboboxSelectedData(int id, std::string data);
  int addComboboxItem(int id, std::string text);
  void clearCombobox(int id);
  void setComboboxData(int id, int index, std::string data);
  void showMessageBox(std::string text, std::string caption, int id);
  void showMessageBoxYesNo(std::string text, std::string caption, int id);
  void showMessageBoxOk(std::string text, std::string caption, int id);
  void showMessageBoxOkCancel(std::string text, std::string caption, int id);
  void destroyMessageBox(int id);
  // Returns nothing, so the user's choice is picked up later: openDialogFileSelected tests for the
  // event, getOpenDialogFilename reads the name by the same id, and destroyOpenDialog takes that
  // id too.
  void showOpenDialog(std::string title, int id);
  std::string getOpenDialogFilename(int id);
  void destroyOpenDialog(int id);
  // From here down the id to compare comes first and the event's id second, opposite to
  // buttonClicked. For control 3 and event id 7 the call is controlEntered(3, 7, type), but
  // buttonClicked(7, 3, type).
  bool controlEntered(int id, int eventId, int eventType);
  bool controlHovered(int id, int eventId, int eventType);
  bool controlExited(int id, int eventId, int eventType);
  bool controlLeft(int id, int eventId, int eventType);
  bool openDialogFileSelected(int id, int eventId, int eventType);
  bool openDialogCancelled(int id, int eventId, int eventType);
  bool controlCreated(int id, int eventId, int eventType);
  bool controlDestroyed(int id, int eventId, int eventType);
  bool controlFocussed(int id, int eventId, int eventType);

  // Kept for old scripts: they check their arguments and do nothing.
  void manageListbox(double id, bool manage) {}
  // The id is a double, unlike the int ids elsewhere, so a script number arrives without being
  // narrowed. The empty body leaves every control untouched.
  void manageCombobox(double id) {}
};

}  // namespace Q47

// Declared at global scope, outside Q47. A forward declaration is enough because the binder is
// only passed by reference here.
class ScriptClassBinder;

// Bind the rows of q47graphicsGui into q47graphics's table, to `module`: the
// controls and list boxes, then (after the list boxes that a layer above
// fills from the world) the combo boxes, tabs, message boxes, the open dialog
// and the Gui event tests.
void BindGraphicsGuiRows(ScriptClassBinder& binder, Q47::q47graphicsGui* module);
// Call this after BindGraphicsGuiRows, with the same binder and module, once any rows meant to sit
// between the two groups have been added. A q47graphics pointer converts implicitly to the module
// parameter, since that class derives from this one.
void BindGraphicsGuiRowsAfterLists(ScriptClassBinder& binder, Q47::q47graphicsGui* module);
