/*
 * Translates GUI event numbers between the engine and scripts by scanning one shared table, so a
 * new row serves both directions at once.
 */
#include "gui/manager/GuiEventTypes.h"

#include <IEventReceiver.h>

using namespace irr::gui;

namespace {

struct TypePair {
  EGUI_EVENT_TYPE engine;
  // Written out rather than counted, so a reordered engine enum leaves the script's numbers as
  // they are.
  int32_t script;
};

// The one table, read both ways.
const TypePair kTypes[] = {
    {EGET_ELEMENT_FOCUS_LOST, 0},
    {EGET_ELEMENT_HOVERED, 1},
    {EGET_ELEMENT_LEFT, 2},
    {EGET_BUTTON_CLICKED, 3},
    {EGET_SCROLL_BAR_CHANGED, 4},
    {EGET_CHECKBOX_CHANGED, 5},
    {EGET_LISTBOX_CHANGED, 6},
    {EGET_LISTBOX_SELECTED_AGAIN, 7},
    {EGET_FILE_SELECTED, 8},
    {EGET_FILE_CHOOSE_DIALOG_CANCELLED, 9},
    {EGET_MESSAGEBOX_YES, 10},
    {EGET_MESSAGEBOX_NO, 11},
    {EGET_MESSAGEBOX_OK, 12},
    {EGET_MESSAGEBOX_CANCEL, 13},
    {EGET_EDITBOX_ENTER, 14},
    {EGET_TAB_CHANGED, 15},
    {EGET_MENU_ITEM_SELECTED, 16},
    {EGET_COMBO_BOX_CHANGED, 17},
};

}  // namespace

int32_t ToScriptGuiEventType(int32_t engineType) {
  for (const TypePair& pair : kTypes)
    if (pair.engine == engineType) return pair.script;
  return -1;
}

int32_t ToEngineGuiEventType(int32_t scriptType) {
  // If two rows shared a script number, the first would win.
  for (const TypePair& pair : kTypes)
    if (pair.script == scriptType) return pair.engine;
  return -1;
}
