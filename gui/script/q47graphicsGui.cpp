// q47graphics: GUI control creation, parent and lookup, focus, fonts,
// tooltips, scrollers, removal, shortcuts and the Gui event tests.
#include <irrlicht.h>

#include "gui/GuiHost.h"
#include "gui/script/q47graphicsGui.h"
#include "gui/GuiManager.h"
#include "gui/manager/GuiSupport.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "core/Color.h"

namespace Q47 {

namespace {

// Asks the host for the manager on each use. The current parent, the font aliases, the tooltips,
// the scrollers and the shortcuts all live in that manager, so what one script call sets is still
// there for the next.
CGuiManager& HostGui() { return GetGuiHostInstance()->GetGuiManager(); }
// Taken where an element found by its id is used at once and the use publishes nothing. Where the
// manager call does publish an event, the functions below keep the element with CHeldElement
// instead, so that handlers do not run while this thread owns the graphics lock.
CCriticalSection& HostGuiLock() { return GetGuiHostInstance()->GetLock(); }

// Both comparisons are needed, because a Gui handler receives events of many types for the same
// control. When control 5 is created its event carries id 5 and type 18; a test on the id alone
// would take that for a click, while SameGuiEvent(5, 5, 18, 3) is false.
bool SameGuiEvent(int eventId, int id, int eventType, int type) { return eventId == id && eventType == type; }

}  // namespace

// A window claims four more ids below its own: close, maximize, minimize and, when modal, its
// screen. Window 100 uses 99, 98, 97 and 96, so windows numbered one after another would clash.
// Ids five apart fit, since window 105 reaches down to 101 only. Keep these offsets in mind when
// choosing ids for controls inside the window too, as lookups go by id alone.
bool q47graphicsGui::createWindow(int id, int parentId, std::string caption, std::string rect, bool modal,
                               bool closeButton, bool minimizeButton, bool maximizeButton) {
  // Held meanwhile: another thread may remove it.
  const GuiSupport::CHeldElement parent([parentId] { return HostGui().GetElement(parentId); });
  // The parent stays held until the function returns, thus also while AddWindow publishes
  // controlCreated for the new window. A handler of that event, or another thread, may remove the
  // parent meanwhile; the hold keeps the object itself alive for the rest of the call. The lock is
  // not taken here for the same reason as in setControlFocus and the removals: an event is
  // published on the way.
  HostGui().AddWindow(id, parent.element, caption, CRect4f(rect), modal, closeButton, minimizeButton, maximizeButton);
  // Reached whenever AddWindow returns, so the value carries no result of its own. An unknown
  // parent id is documented as an error of the lookup above and never gets this far.
  return true;
}

// Lets a script save the current parent before it changes it, and put it back later with
// setGuiParent. The round trip works for the root as well, since the root reads as 0 here and 0 is
// what setGuiParent takes for it.
int q47graphicsGui::getGuiParent() {
  CScopedLock lock(HostGuiLock());
  // The pointer belongs to the manager and is not held, so it may be used only inside this lock.
  // The id is copied out of it before the function returns.
  irr::gui::IGUIElement* parent = HostGui().GetGuiParent();
  // A null parent has no id to ask for. It is reported as -1 and not as 0, because 0 is a valid
  // answer that means the root; a script can so tell a missing device from the top level.
  return parent != nullptr ? parent->getID() : -1;
}

// Decides where later create calls put their controls and also how far later lookups reach: the
// functions that search below the current parent no longer see controls outside it. A script that
// fills a window and forgets to set the parent back will find that controlExists answers false for
// controls elsewhere on the screen.
void q47graphicsGui::setGuiParent(int id) {
  CScopedLock lock(HostGuiLock());
  // 0 becomes null before any lookup, and null stands for the root. Looking 0 up with GetElement
  // would name the root only while the root is the current parent, so a script that had moved into
  // a window could not get back out that way. Skipping the lookup also lets the call work with 0
  // before init, when GetElement would raise its error. The lock covers the step from the found
  // pointer to its storing as the parent.
  HostGui().SetGuiParent(id == 0 ? nullptr : HostGui().GetElement(id));
}

// Works on the id from start to end and hands out no pointer, so there is nothing to protect here
// with a lock or a hold. The answer depends on the current parent: with window 100 as the parent,
// a button inside it is found, while the window itself and its neighbours are not.
bool q47graphicsGui::controlExists(int id) { return HostGui().ElementExists(id); }

// Goes one step up the tree. Repeating it with each result walks from a control towards the root,
// and the walk has to stop at -1, which is not an id to look up again.
int q47graphicsGui::getControlParentId(int id) {
  CScopedLock lock(HostGuiLock());
  // Two lookups in one: first the control by its id, then the element above it. Both pointers are
  // used under the same lock, so the control cannot be taken out of the tree between the steps by
  // a thread that respects the lock. An unknown id ends in the inner call with its documented
  // error, so it is not mixed up with the -1 of the root.
  irr::gui::IGUIElement* parent = HostGui().GetElementParent(HostGui().GetElement(id));
  // Only the root has no parent to name. For a control placed directly on the root the answer is
  // the root's id, 0, and not -1.
  return parent != nullptr ? parent->getID() : -1;
}

// Answers with the control that would take a click, which is not always the one seen at the point.
// With modal window 100 holding the focus, a point beside the window gives 96, the id of its modal
// screen (100 - 4), even where another button is drawn there.
int q47graphicsGui::getControlAtPoint(int parentId, float x, float y) {
  CScopedLock lock(HostGuiLock());
  // x and y are passed on as they came, and the manager decides for each whether it is a fraction
  // or a pixel count. On a screen 640 wide, x 0.5 and x 320 mean the same column, while x 1 is the
  // right edge and not the second pixel. The parent is looked up and searched under one lock, so
  // the tree does not change during the search.
  return HostGui().GetControlIdAtPoint(HostGui().GetElement(parentId), x, y);
}

// Moving the focus can set off a chain: the control that had it may publish its loss, and this one
// publishes controlFocussed. An open pop-up menu closes when it loses the focus this way.
void q47graphicsGui::setControlFocus(int id) {
  // Held and not locked, because handlers run before SetFocus is finished and any of them may
  // remove the very control that is being focussed.
  const GuiSupport::CHeldElement element([id] { return HostGui().GetElement(id); });
  // Scripts have no influence on the last three arguments; they are the same for each call from
  // here. The element comes from a lookup that raises an error for an unknown id, so a script
  // cannot use this function to clear the focus.
  HostGui().SetFocus(element.element, false, nullptr, true);
}

// The speeds are measured in screens per second and do not depend on the interval, which only sets
// how often a step is made. With speedX -0.5 on a screen 640 wide the children move 320 pixels to
// the left each second; at an interval of 100 milliseconds that is about 32 pixels for a step, and
// at 50 about 16.
bool q47graphicsGui::createScroller(int parentId, float speedX, float speedY, int interval) {
  CScopedLock lock(HostGuiLock());
  // A control has at most one scroller, found by the control itself. Calling this again for the
  // same control adjusts the existing scroller, so a script can change the speed in mid-scroll
  // without calling removeScroller first. The lock keeps the control in place from its lookup
  // until the scroller is stored.
  return HostGui().AddScroller(HostGui().GetElement(parentId), speedX, speedY, interval);
}

// Stops the movement only. Children that had already scrolled out of the control were removed as
// they left, so they do not come back, and the others keep the position of the last step.
bool q47graphicsGui::removeScroller(int parentId) {
  CScopedLock lock(HostGuiLock());
  // The two ways of finding nothing differ: an id without a control raises the lookup's error,
  // while an existing control without a scroller gives a plain false. A script may therefore call
  // this for a control it knows without asking first whether it scrolls.
  return HostGui().RemoveScroller(HostGui().GetElement(parentId));
}

// The caller does not choose a position. The control enters at the edge the movement comes from,
// behind those already waiting, so calling this in order for several controls queues them up like
// the lines of a rolling text.
bool q47graphicsGui::addToScroller(int id, int parentId) {
  CScopedLock lock(HostGuiLock());
  // Both elements are looked up and used under one lock, so neither can disappear while the other
  // is being found. C++ leaves open which of the two lookups runs first; with two unknown ids, the
  // error may name either of them. The order of the arguments matters: the control to move comes
  // first, the scrolling control second.
  return HostGui().AddToScroller(HostGui().GetElement(id), HostGui().GetElement(parentId));
}

// The alias is a level in between: controls and tooltips ask for a name such as "Default" or
// "Tooltip", and this decides which font stands behind it. Other aliases are stored without a
// device, so a script can set up its fonts before init; "Default" is the exception, because it is
// applied to the GUI straight away.
void q47graphicsGui::setFont(std::string alias, std::string fontName) { HostGui().SetFont(alias, fontName); }

// Counts aliases, not fonts: two aliases that name the same font file count as two. The cast turns
// the container's unsigned size into the int that the script function returns.
int q47graphicsGui::getNumberOfFonts() { return static_cast<int>(HostGui().GetFontAliases().size()); }

// Calls back into the script by name, so the function has to be a global one. A name that matches
// nothing is skipped without an error, which means that a misspelt name looks the same as an empty
// list of fonts.
void q47graphicsGui::forEachFont(std::string functionName) {
  // A copy: the callbacks run without the graphics lock.
  for (const auto& alias : HostGui().GetFontAliases()) {
    // Marks this thread as being inside the script manager for as long as the object lives.
    // Nothing reads the variable; its lifetime is its purpose, so it must keep its name and its
    // place before the call. It is made anew for each alias and ends with the loop body, so the
    // entry does not last from one callback to the next.
    const CScriptManager::CEntry inside(*m_scriptManager);
    // Passes the alias first and the font name second, in the order setFont takes them, so a
    // callback can hand its arguments straight back to setFont. As the loop walks a copy, an alias
    // that a callback adds or replaces does not disturb the loop and is not visited by it.
    m_scriptManager->CallFunction(functionName, alias.first, alias.second);
  }
}

// Only stores the tooltip. Nothing appears until tooltips are switched on by enableTooltips or a
// GUI file and the run loop sees the mouse over the control, so the order of the two calls does
// not matter to a script.
bool q47graphicsGui::createTooltip(int id, std::string label, std::string size, bool sizeGiven) {
  // The size text is parsed even when sizeGiven is false; the flag then tells the manager to
  // ignore it and to fit the tooltip to its label. With sizeGiven true, "0.2 0.05" on a 640 x 480
  // screen asks for 128 x 24 pixels. The control is named by its id and not looked up here, so an
  // unknown one gives false and no error.
  return HostGui().AddTooltip(id, label, CPoint2f(size), sizeGiven);
}

// Replaces the settings for all tooltips at once. There is no way to give a single tooltip its own
// colours, and a second call simply takes the place of the first.
void q47graphicsGui::enableTooltips(bool background, std::string backColor, std::string textColor) {
  // One lock around both manager calls, so that a thread drawing under the same lock cannot see
  // the tooltips switched on with the previous colours, or the new colours half applied.
  CScopedLock lock(HostGuiLock());
  // A fresh object for each call: a field that is not set below has the value CTooltipInfo gives
  // it, not the one from an earlier call.
  CTooltipInfo settings;
  // Kept in the settings in addition to the ShowTooltips call at the end, so the stored settings
  // themselves say that tooltips are on.
  settings.enabled = true;
  settings.background = background;
  // Colours come as "r g b a" texts and are parsed once here; the settings hold the parsed values.
  // The back colour is stored even when `background` is false.
  settings.backColor = CColor(backColor);
  settings.textColor = CColor(textColor);
  // Comes before ShowTooltips, so that the new look is already in place when the tooltips are
  // switched on. The documented error before init comes from ShowTooltips, the later of the two
  // calls.
  HostGui().SetTooltipSettings(settings);
  HostGui().ShowTooltips(true);
}

// Touches neither the stored look nor the tooltips of the controls, so it is a pause and not a
// removal. It lasts until the next run loop starts. To be rid of a tooltip for good, a script
// calls removeTooltip for its control.
void q47graphicsGui::disableTooltips() { HostGui().ShowTooltips(false); }

// Goes by the control's id alone. A control that has no tooltip gives false and raises no error,
// so a script can call it without knowing whether one was set.
bool q47graphicsGui::removeTooltip(int id) { return HostGui().RemoveTooltip(id); }

// The removals publish controlDestroyed, so no lock is held around them.
bool q47graphicsGui::removeControl(int id) {
  // This test is what turns an unknown id into a plain false: without it the lookup on the next
  // line would raise its error instead. It looks only below the current parent, so a control
  // elsewhere on the screen gives false here and stays.
  if (!HostGui().ElementExists(id)) return false;
  // The hold outlives the removal. RemoveElement takes the control out of its parent, which could
  // otherwise drop the last reference to it, while handlers are still being told about it and its
  // children. The object is let go only when this function returns.
  const GuiSupport::CHeldElement element([id] { return HostGui().GetElement(id); });
  // Handlers run during this call, the control's own controlDestroyed before those of its
  // children. A handler may call removeControl again for one of these ids or create new controls,
  // so code added after this line must not assume that the rest of the GUI is as it was before.
  HostGui().RemoveElement(element.element);
  return true;
}

// Empties a control and leaves the control itself in place, together with the parts the GUI draws
// for it. It suits a panel that is filled again and again, as the panel keeps its id, its place
// and its own settings.
bool q47graphicsGui::removeChildren(int id) {
  // Unlike removeControl there is no test with ElementExists in front, so an id that names no
  // control raises the lookup's error here. The parent needs the hold as much as its children: a
  // handler of a child's controlDestroyed could remove the parent before the loop over the
  // children is over.
  const GuiSupport::CHeldElement element([id] { return HostGui().GetElement(id); });
  // The result tells whether there was anything to remove. False is the normal answer for an empty
  // control and not a sign of failure.
  return HostGui().RemoveChildren(element.element);
}

// A shortcut needs no control: the id is just the number that the published event carries. Giving
// it the id of an existing button together with type 3, or a menu item's command id with type 16,
// makes the key run the same handler branch as the click.
bool q47graphicsGui::createShortcut(int id, int eventType, int keyCode, bool shift, bool control) {
  // The manager takes the key combination first and the published event after it, the reverse of
  // the script's order; with ints and bools on both sides the compiler would not notice a mix-up.
  // Shift and control are part of the key: a shortcut for 65 with control does not react to 65
  // alone, and both can exist side by side with different ids.
  return HostGui().AddShortcut(keyCode, shift, control, id, eventType) > 0;
}

// Several key combinations may publish the same id, so the manager reports how many it removed and
// the script learns whether there were any. The search is by the published id, not by the key.
// removeControl drops the shortcuts that name the removed controls by itself, so this call is for
// shortcuts whose id stays in use or names no control.
bool q47graphicsGui::removeShortcuts(int id) { return HostGui().RemoveShortcuts(id) > 0; }

bool q47graphicsGui::removeAllShortcuts() {
  // Covers the shortcuts of every id, also those that another part of the script has set up.
  // removeShortcuts is the narrower choice.
  HostGui().RemoveAllShortcuts();
  // A constant, given also when there were no shortcuts. It differs from removeShortcuts, where
  // false means that nothing matched.
  return true;
}

// The event's id and type come from the Gui event, the middle argument from the script. A handler
// usually calls a row of these tests one after the other with the same event and a different id
// each time.
bool q47graphicsGui::buttonClicked(int eventId, int id, int eventType) {
  // Accepts two types, so one test serves a button and a menu item with the same id. For a menu
  // choice, buttonClicked(5, 5, 16) fails the first comparison, as 16 is not 3, and passes the
  // second. A script that must tell the two apart uses menuClicked, which takes 16 only.
  return SameGuiEvent(eventId, id, eventType, 3) || SameGuiEvent(eventId, id, eventType, 16);
}
bool q47graphicsGui::listChanged(int eventId, int id, int eventType) {
  // Type 6 reports a new selection and type 7 the same item chosen again, such as by a second
  // click on it. Both count, so a handler that must react only to a real change has to compare the
  // selection itself. For event type 17, a combo box's change, both comparisons fail.
  return SameGuiEvent(eventId, id, eventType, 6) || SameGuiEvent(eventId, id, eventType, 7);
}
bool q47graphicsGui::comboChanged(int eventId, int id, int eventType) {
  // Combo boxes have a type of their own, so a list box and a combo box are told apart even by
  // type alone. There is no second type for choosing the same row again, as list boxes have.
  return SameGuiEvent(eventId, id, eventType, 17);
}
bool q47graphicsGui::tabControlChanged(int eventId, int id, int eventType) {
  // Carries the id of the tab control and not that of the page. To learn which page is now shown,
  // a handler asks getActiveTab with the same id, which answers with an index from 0.
  return SameGuiEvent(eventId, id, eventType, 15);
}
bool q47graphicsGui::menuClicked(int eventId, int id, int eventType) {
  // Here `id` is the item's command id and not the menu's. Two menus that use one command id for
  // the same action therefore share a handler branch. buttonClicked is true for the same event, so
  // a handler that tests both for one id runs both branches.
  return SameGuiEvent(eventId, id, eventType, 16);
}
bool q47graphicsGui::checkboxClicked(int eventId, int id, int eventType) {
  // Type 5 is published by a click and also by setCheckbox, so this cannot tell the user's change
  // from the script's own. The event says only that the state was set; getCheckbox reads what it
  // is now.
  return SameGuiEvent(eventId, id, eventType, 5);
}

}  // namespace Q47

// The error of a function that needs the GUI before q47graphics:init has
// opened a device, naming the GUI manager's operation that found none.
#define Q47_GUI_BEFORE_INIT(operation) "\"[CGuiManager::" operation "] Gui manager not initialised.\""

// Shared by the rows of the menu functions.
#define Q47_GUI_MENU_ID                                                                                              \
  "menuId: the menu (createMenu or createContextMenu) or sub-menu (the command id of the item that opens it)"
// The errors field for rows that find a menu by its id, in the order in which the steps can fail:
// no device yet, no control with the id, a control that is no menu. It is one string literal
// pieced together from neighbouring ones, so a row can put more literals around it.
// Q47_GUI_BEFORE_INIT needs its operation as a literal too: "GetElement" becomes part of the text
// between "[CGuiManager::" and "]".
#define Q47_GUI_MENU_ERRORS                                                                                          \
  "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "  \
  "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetMenu] Menu not found:N\""
// Goes into the description field of createMenu and createContextMenu, since both kinds of menu
// close in the same way. The text starts and ends without a space or a separator, so the row has
// to supply them. It must not contain " | ", which would end the description early and push the
// rest into the errors field. A change in how menus close has to be written down here once and
// then holds for both rows.
#define Q47_GUI_MENU_CLOSES                                                                                          \
  "When it loses the focus (a click elsewhere, another control focussed, another menu made) it closes and is "       \
  "removed with its items, publishing nothing for its own id (neither focus lost nor controlDestroyed); a click "    \
  "on an item closes it before the item's event arrives, and a click on a greyed item closes it and publishes "      \
  "nothing for the item. One made in a Mouse or MouseButton handler during a click is closed by that click: the "   \
  "right button's release takes the focus away (controlFocussed, Gui type 20, with the current parent's id "        \
  "follows its controlCreated at once), and the left button's release closes it when it chooses no item; make it " \
  "in the next Tick instead."

// Each row ties a script name to the member function of the same name and to its help text. The
// text has fields separated by " | ": the arguments, the result, the description and, where there
// are any, the errors. A function without arguments or without a result leaves its field blank and
// keeps the separator, as " | the number of font aliases | ..." and "... | | Stores or replaces
// ..." show. Arguments are listed as "name: meaning" with semicolons between them and follow the
// order of the C++ parameters, so swapping parameters means changing the text as well.
void BindGraphicsGuiRows(ScriptClassBinder& binder, Q47::q47graphicsGui* module) {
  using Q47::q47graphicsGui;
  // Static, so the table is built on the first call only and stays in place for the rest of the
  // program. RegisterFunction gets references to its rows, and those remain valid after this
  // function has returned. Because the rows hold member function pointers of one exact type list
  // each, a changed signature in the class reaches the script through its row here without another
  // edit, but the help text has to be adapted by hand.
  static const ScriptFunction<q47graphicsGui> functions[] = {
      // GUI controls
      {"createWindow", &q47graphicsGui::createWindow,
       "id: the window's id (its title bar buttons take id-1 close, id-2 maximize and id-3 minimize, and a modal "
       "window's screen id-4: keep those ids free); parentId: the control the window goes in (0 names the root while "
       "it is the current parent); caption: the title; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners "
       "in fractions of the screen's width and height, measured from the parent's upper-left corner; modal: true to "
       "take all input until the window is removed; closeButton: shows the close button, which removes the window; "
       "minimizeButton: shows the minimize button; maximizeButton: shows the maximize button | true | Creates a "
       "window, which the user drags by its title bar, and publishes controlCreated (Gui type 18) for it. | before "
       "init: " Q47_GUI_BEFORE_INIT("GetElement") "; a parent id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\""},
      {"getGuiParent", &q47graphicsGui::getGuiParent,
       " | the current parent's id: 0 for the root; -1 without an initialised device | Returns the control in which "
       "new controls are created."},
      {"setGuiParent", &q47graphicsGui::setGuiParent,
       "id: a control's id; 0 for the root | | Makes the control the current parent: new controls are created in it, "
       "and controlExists, removeControl and the functions of one control kind look only below it. | before init (but "
       "for 0): " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\""},
      {"controlExists", &q47graphicsGui::controlExists,
       "id: a control's id | true when a control below the current parent (not the parent itself) has the id, the "
       "tooltip window, the host's own, being none; false without an initialised device | Tells whether a control "
       "exists."},
      {"getControlParentId", &q47graphicsGui::getControlParentId,
       "id: a control's id | the id of the control's parent; -1 for the root | Returns the control's parent. | before "
       "init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\""},
      {"getControlAtPoint", &q47graphicsGui::getControlAtPoint,
       "parentId: the control searched, with its children (0 names the root while it is the current parent); x: from "
       "the screen's left edge, a fraction of its width up to 1, pixels above 1; y: from the screen's top edge, a "
       "fraction of its height up to 1, pixels above 1 | the id of the control that a click at the point goes to: the "
       "topmost visible control as drawn, a control made later over one made earlier (open menus too) and children "
       "over their parents; outside a modal window that holds the focus, its modal screen's id (the window's id - 4), "
       "beyond the window's parent too, as no click gets past it, but over another modal window, or the screen "
       "around one (such as a modal window made later), that one, which takes the click and the focus; a control's id over the parts the GUI draws for it "
       "(a combo box's open list, also during the press that chooses a row, and its button; a scroll bar's or tab "
       "control's arrows; a message box's buttons, text and the modal screen around it), and over a shown tooltip "
       "the id of the control it describes, while parts with ids of their own (a window's title bar buttons) answer "
       "those ([The mouse](../guide/gui.md#the-mouse)); -1 where the click goes to no control below the parent "
       "(outside it, or to a control elsewhere drawn over it) and over empty space of the screen | Finds the control "
       "that takes a click at a point of the screen. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; a parent id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"setControlFocus", &q47graphicsGui::setControlFocus,
       "id: a control's id | | Gives the control the keyboard focus and publishes controlFocussed (Gui type 20) for "
       "it. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"createScroller", &q47graphicsGui::createScroller,
       "parentId: the control whose children scroll; speedX: screen widths per second, positive to the right; speedY: "
       "screen heights per second, positive downwards; interval: milliseconds between moves | true | Moves the "
       "control's children (not its own parts, such as a list box's scroll bar) at those speeds on each Tick once the "
       "interval has passed, removing each child that has left the control in the direction of travel; a second call "
       "for the control changes its speeds and interval. | "
       "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\""},
      {"removeScroller", &q47graphicsGui::removeScroller,
       "parentId: the control given to createScroller | true when the control had a scroller | Stops the control's "
       "children scrolling and leaves them where they are. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"addToScroller", &q47graphicsGui::addToScroller,
       "id: the control to add; parentId: a control that has a scroller | true | Moves the control into the scrolling "
       "control, just outside the edge its children come in from and behind those already there, centred along an axis "
       "that does not scroll. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; the root, or a control that holds the scrolling "
       "one: \"[CGuiManager::AddToScroller] Invalid element\"; a control without a scroller: "
       "\"[CGuiManager::AddToScroller] Scroller does not exist\""},
      {"setFont", &q47graphicsGui::setFont,
       "alias: the name by which font arguments name the font (\"Default\" is the font of every control, \"Tooltip\" "
       "the tooltips' font); fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | | Stores or replaces a font alias. | for \"Default\" before init, storing nothing: "
       Q47_GUI_BEFORE_INIT("SetFont")},
      {"getNumberOfFonts", &q47graphicsGui::getNumberOfFonts,
       " | the number of font aliases | Counts the font aliases setFont stored."},
      {"forEachFont", &q47graphicsGui::forEachFont,
       "functionName: the name of a global function, called with (alias, fontName) | | Calls the function once per "
       "font alias, in byte order of the aliases; a missing function is skipped. | an error of the called function "
       "that its NAME_OnError handler does not take"},
      {"createTooltip", &q47graphicsGui::createTooltip,
       "id: a control's id; label: the tooltip's text; size: \"width height\" in fractions of the screen; sizeGiven: "
       "true to use size, false to fit the tooltip to its text | true; false, storing nothing, when no control below "
       "the current parent has the id | Gives the control a tooltip, replacing an earlier one, shown beside it while "
       "the mouse is over it during the run loop once tooltips are on (enableTooltips, or a GUI file's TooltipInfo "
       "record); before that nothing shows."},
      {"enableTooltips", &q47graphicsGui::enableTooltips,
       "background: true to fill the tooltips' background; backColor: the background's colour, \"r g b a\"; textColor: "
       "the text's colour, \"r g b a\" | | Sets how tooltips look and shows them from now on, in the font of the "
       "\"Tooltip\" alias when there is one. | before init: " Q47_GUI_BEFORE_INIT("ShowTooltips")},
      {"disableTooltips", &q47graphicsGui::disableTooltips,
       " | | Hides tooltips until the next run loop starts, which shows them again."},
      {"removeTooltip", &q47graphicsGui::removeTooltip,
       "id: a control's id | true when the control had a tooltip | Removes the control's tooltip."},
      {"removeControl", &q47graphicsGui::removeControl,
       "id: a control's id | true when removed; false when no control below the current parent has the id | Removes "
       "the control and its children, publishing controlDestroyed (Gui type 19) for each, the control first, and "
       "drops the shortcuts that name them; one that has the focus loses it first (focus lost, Gui type 0), so that "
       "no event for its id follows its controlDestroyed, in a handler of its own events too: what the same click or "
       "key had caused for it and has not reached the handlers yet (a check box's change behind its focus lost) is "
       "dropped."},
      {"removeChildren", &q47graphicsGui::removeChildren,
       "id: a control's id; 0 for the root while it is the current parent | true when a child was removed | Removes every child of the control "
       "as removeControl does; the control's own parts (a list box's scroll bar, a window's title bar buttons, a tab "
       "control's arrows) stay. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"createShortcut", &q47graphicsGui::createShortcut,
       "id: the id the Gui event carries; eventType: the Gui event type published, such as 3 (button clicked) or 16 "
       "(menu item selected); keyCode: the key, as Key events number it (65 for A); shift: true for the combination "
       "with shift, false for it without; control: true for the combination with control, false for it without | "
       "true when the key code is above 0 (the shortcut is stored whatever it is) | Makes releasing the key "
       "combination during the run loop publish a Gui event with the id and the type; the same combination's earlier "
       "shortcut is replaced."},
      {"removeShortcuts", &q47graphicsGui::removeShortcuts,
       "id: the id given to createShortcut | true when at least one shortcut was removed | Removes every shortcut "
       "that publishes the id."},
      {"removeAllShortcuts", &q47graphicsGui::removeAllShortcuts, " | true | Removes every shortcut."},
      {"buttonClicked", &q47graphicsGui::buttonClicked,
       "eventId: the Gui event's id; id: the button's id, or a menu item's command id; eventType: the Gui event's "
       "type | true when the two ids are equal and the type is 3 (button clicked) or 16 (menu item selected) | Tests "
       "a Gui event for a click on the button or the choice of the menu item."},
      {"listChanged", &q47graphicsGui::listChanged,
       "eventId: the Gui event's id; id: the list box's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 6 (list box changed) or 7 (an item selected again) | Tests a Gui event for a "
       "choice in the list box."},
      {"comboChanged", &q47graphicsGui::comboChanged,
       "eventId: the Gui event's id; id: the combo box's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 17 (combo box changed) | Tests a Gui event for a choice in the combo box."},
      {"tabControlChanged", &q47graphicsGui::tabControlChanged,
       "eventId: the Gui event's id; id: the tab control's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 15 (tab changed) | Tests a Gui event for a change of the tab control's page."},
      {"menuClicked", &q47graphicsGui::menuClicked,
       "eventId: the Gui event's id; id: the menu item's command id; eventType: the Gui event's type | true when the "
       "two ids are equal and the type is 16 (menu item selected) | Tests a Gui event for the choice of the menu "
       "item."},
      {"checkboxClicked", &q47graphicsGui::checkboxClicked,
       "eventId: the Gui event's id; id: the check box's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 5 (check box changed) | Tests a Gui event for a click on the check box."},
      // GUI control kinds, properties, geometry, images and menu items
      {"createButton", &q47graphicsGui::createButton,
       "id: the button's id; label: its text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner | true | "
       "Creates a button in the current parent and publishes controlCreated (Gui type 18) for it; a click publishes "
       "button clicked (Gui type 3). | before init: " Q47_GUI_BEFORE_INIT("AddButton")},
      {"createImage", &q47graphicsGui::createImage,
       "id: the image control's id; textureName: an image file found along the search paths, or the name of a texture "
       "made with createTexture (a render target's id names none: only entity materials show render targets); "
       "position: \"x y\" in fractions of the screen, measured from the current parent's upper-left "
       "corner; xJustify: 1 centres the image on x, 2 puts its right edge there, anything else its left edge; "
       "yJustify: 1 centres it on y, 2 puts its bottom edge there, anything else its top edge; useAlpha: true to draw "
       "it with the texture's alpha channel | true | Creates an image control of the texture's own size in pixels (a "
       "64 x 32 texture on a 640 x 480 screen: 0.1 x 0.067; 1 x 1 pixel on the NULL driver, whose textures are empty) "
       "in the current parent and publishes controlCreated (Gui type 18) for it. | before init: "
       Q47_GUI_BEFORE_INIT("AddImage") "; "
       "a texture that is not found, a render target's id among them: \"[CGuiManager::AddImage] Image not found 'NAME'\""},
      {"createText", &q47graphicsGui::createText,
       "id: the text's id; label: the text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions "
       "of the screen's width and height, measured from the current parent's upper-left corner; border: true to draw a "
       "border; wordWrap: true to break lines at the right edge; background: true to fill the background; color: the "
       "text's colour, \"r g b a\" | true | Creates a static text in the current parent and publishes controlCreated "
       "(Gui type 18) for it. | before init: " Q47_GUI_BEFORE_INIT("AddText")},
      {"createText2", &q47graphicsGui::createText2,
       "id: the text's id; label: the text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions "
       "of the screen's width and height, measured from the current parent's upper-left corner; border: true to draw a "
       "border; wordWrap: true to break lines at the right edge; background: true to fill the background; color: the "
       "text's colour, \"r g b a\"; fontName: a font file found along the search paths, or a font alias (a name that "
       "finds neither gives the built-in font) | true | Creates a static text in that font, as createText does. | "
       "before init: " Q47_GUI_BEFORE_INIT("AddText")},
      {"createEditText", &q47graphicsGui::createEditText,
       "id: the edit box's id; text: its first content; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners "
       "in fractions of the screen's width and height, measured from the current parent's upper-left corner; border: "
       "true to draw a border | true | Creates a one-line edit box in the current parent and publishes controlCreated "
       "(Gui type 18) for it; Enter in it publishes edit box enter (Gui type 14). | before init: "
       Q47_GUI_BEFORE_INIT("AddEditText")},
      {"createMenu", &q47graphicsGui::createMenu,
       "id: the menu's id | true | Creates a pop-up menu, a vertical list of its items at the current parent's "
       "upper-left corner sized to them, takes the focus for it and publishes controlCreated (Gui type 18) for it; "
       "choosing an item publishes menu item selected (Gui type 16) with the item's command id as the event's id. "
       Q47_GUI_MENU_CLOSES " setControlPos moves it; GUI files keep its items, not its position. | before init: "
       Q47_GUI_BEFORE_INIT("AddMenu")},
      {"createContextMenu", &q47graphicsGui::createContextMenu,
       "id: the menu's id; rect: \"x1 y1 x2 y2\" in fractions of the screen's width and height, measured from the "
       "current parent's upper-left corner: only its upper-left corner counts, where the menu's stands | true | "
       "Creates a pop-up menu sized to its items (at least 100 pixels wide) whatever the rectangle's size, takes the "
       "focus for it and publishes controlCreated (Gui type 18) for it; choosing an item publishes menu item "
       "selected (Gui type 16) with the item's command id as the event's id. " Q47_GUI_MENU_CLOSES " | before init: "
       Q47_GUI_BEFORE_INIT("AddContextMenu")},
      {"createSubMenu", &q47graphicsGui::createSubMenu,
       "commandId: the item's command id, which is also the new sub-menu's id; " Q47_GUI_MENU_ID " to add to; label: "
       "the item's text; enabled: false to grey the item out | true | Adds an item that opens a sub-menu, to which "
       "createMenuItem adds items by the command id, and publishes controlCreated (Gui type 18) for the sub-menu. | "
       Q47_GUI_MENU_ERRORS},
      {"createMenuItem", &q47graphicsGui::createMenuItem,
       "commandId: the id that choosing the item publishes; " Q47_GUI_MENU_ID " to add to; label: the item's text; "
       "enabled: false to grey the item out: a click on a greyed item closes the menu and publishes nothing | true "
       "when the item was added | Adds an item to a menu. | "
       Q47_GUI_MENU_ERRORS},
      {"createMenuSeparator", &q47graphicsGui::createMenuSeparator,
       Q47_GUI_MENU_ID " | true | Adds a separator line after the menu's items. | " Q47_GUI_MENU_ERRORS},
      {"createToolbar", &q47graphicsGui::createToolbar,
       "id: the tool bar's id | true | Creates a tool bar across the whole width of the current parent, at its top, "
       "below the tool bars already there (not below menus, which it covers), and publishes controlCreated (Gui type "
       "18) for it. | before init: " Q47_GUI_BEFORE_INIT("AddToolbar")},
      {"createToolbarButton", &q47graphicsGui::createToolbarButton,
       "id: the button's id; toolbarId: the tool bar's id; label: the button's text; image: the texture it shows, an "
       "image file found along the search paths, or the name of a texture already made (none when not found); "
       "pressedImage: the texture it shows while pressed, likewise; pushButton: true for a button that stays down "
       "until clicked again; useAlpha: true to draw the images with their alpha channel | true | Adds a button after "
       "the tool bar's last one and publishes controlCreated (Gui type 18) for it; a click publishes button clicked "
       "(Gui type 3). | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetToolbar] Toolbar not found:N\""},
      {"createCheckbox", &q47graphicsGui::createCheckbox,
       "id: the check box's id; label: its text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner; checked: "
       "whether it starts checked | true | Creates a check box in the current parent and publishes controlCreated (Gui "
       "type 18) for it; a click publishes check box changed (Gui type 5). | before init: "
       Q47_GUI_BEFORE_INIT("AddCheckbox")},
      {"createScrollBar", &q47graphicsGui::createScrollBar,
       "id: the scroll bar's id; horizontal: true for a horizontal bar, false for a vertical one; rect: \"x1 y1 x2 "
       "y2\", the upper-left and lower-right corners in fractions of the screen's width and height, measured from the "
       "current parent's upper-left corner; max: the greatest position (the least is 0); initialPos: the first "
       "position, held between 0 and max | true | Creates a scroll bar in the current parent and publishes "
       "controlCreated (Gui type 18) for it. Its arrows step a tenth of max (at least 1); a click in its track beside "
       "the thumb steps 50 towards the click, or onto it when nearer, and at least 1, and steps on every 200 ms "
       "while held with the pointer beside the thumb on that side, until the release or the bar is disabled; each "
       "move publishes scroll bar changed (Gui type 4). | before init: " Q47_GUI_BEFORE_INIT("AddScrollBar")},
      {"setFader", &q47graphicsGui::setFader,
       "id: the fader's id; color: the colour faded from and to, \"r g b a\"; fadeInTime: milliseconds of the fade in "
       "at the start of each run loop, 0 for none; fadeOutTime: milliseconds of the fade out when a run loop ends, 0 "
       "for none | true | Sets the screen fader over the current parent: a run loop starts by fading in from the "
       "colour and ends by fading out to it, drawing frames until the fade is over. | before init: "
       Q47_GUI_BEFORE_INIT("SetFader")},
      {"isButtonDown", &q47graphicsGui::isButtonDown,
       "id: a button's id | true while the button shows pressed; false for an id that names no such control below the "
       "current parent | Reads a button's pressed state."},
      {"setButtonState", &q47graphicsGui::setButtonState,
       "id: a button's id; pressed: true to show it pressed | true; false, changing nothing, for an id that names no "
       "such control below the current parent | Shows a button pressed or released."},
      {"setButtonImage", &q47graphicsGui::setButtonImage,
       "id: a button's id; textureName: an image file found along the search paths, or the name of a texture already "
       "made (a name that finds none removes the image) | true; false, changing nothing, for an id that names no "
       "such control below the current parent | Sets the image a button shows."},
      {"setButtonActiveImage", &q47graphicsGui::setButtonActiveImage,
       "id: a button's id; textureName: an image file found along the search paths, or the name of a texture already "
       "made (a name that finds none removes the image) | true; false, changing nothing, for an id that names no "
       "such control below the current parent | Sets the image a button shows while pressed."},
      {"setButtonType", &q47graphicsGui::setButtonType,
       "id: a button's id; pushButton: true for a button that stays down until clicked again, false for one that "
       "springs back | true; false, changing nothing, for an id that names no such control below the current parent "
       "| Makes a button a push button or a plain one."},
      {"setButtonFont", &q47graphicsGui::setButtonFont,
       "id: a button's id; fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | true; false, changing nothing, for an id that names no such control below "
       "the current parent | Sets the font of a button's label."},
      {"isButtonAlphaEnabled", &q47graphicsGui::isButtonAlphaEnabled,
       "id: a button's id | true when the button draws its images with their alpha channel; false also for an id that "
       "names no such control below the current parent | Tells whether a button's images are drawn with their alpha "
       "channel."},
      {"setButtonAlphaEnabled", &q47graphicsGui::setButtonAlphaEnabled,
       "id: a button's id; enabled: true to draw its images with their alpha channel | true; false, changing nothing, "
       "for an id that names no such control below the current parent | Sets whether a button's images are drawn "
       "with their alpha channel."},
      {"setEditTextColor", &q47graphicsGui::setEditTextColor,
       "id: an edit box's id; color: the text's colour, \"r g b a\" | true; false, changing nothing, for an id that "
       "names no such control below the current parent | Sets the colour of an edit box's text."},
      {"setEditTextFont", &q47graphicsGui::setEditTextFont,
       "id: an edit box's id; fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | true; false, changing nothing, for an id that names no such control below "
       "the current parent | Sets the font of an edit box."},
      {"setEditTextMaxChars", &q47graphicsGui::setEditTextMaxChars,
       "id: an edit box's id; max: the most characters it takes; 0 or less for no limit | true; false, changing "
       "nothing, for an id that names no such control below the current parent | Limits the length of an edit box's "
       "text."},
      {"setStaticTextColor", &q47graphicsGui::setStaticTextColor,
       "id: a static text's id; color: the text's colour, \"r g b a\" | true; false, changing nothing, for an id that "
       "names no such control below the current parent | Sets the colour of a static text."},
      {"setStaticTextFont", &q47graphicsGui::setStaticTextFont,
       "id: a static text's id; fontName: a font file found along the search paths, or a font alias (a name that "
       "finds neither gives the built-in font) | true; false, changing nothing, for an id that names no such control "
       "below the current parent | Sets the font of a static text."},
      {"setStaticTextWordWrap", &q47graphicsGui::setStaticTextWordWrap,
       "id: a static text's id; wordWrap: true to break lines at the right edge | true; false, changing nothing, for "
       "an id that names no such control below the current parent | Sets whether a static text breaks its lines."},
      {"getStaticTextHeight", &q47graphicsGui::getStaticTextHeight,
       "id: a static text's id | the height of its text as laid out, in fractions of the screen's height; 0 for an id "
       "that names no such control below the current parent | Measures a static text."},
      {"setScrollBarLimit", &q47graphicsGui::setScrollBarLimit,
       "id: a scroll bar's id; max: the greatest position, a negative one counting as 0; stepFraction: the arrows' "
       "step as a fraction of max, held between 0 and 1 (the step is at least 1) | true; false, changing nothing, "
       "for an id that names no such control below the current parent | Sets a scroll bar's range and step."},
      {"setScrollBarPos", &q47graphicsGui::setScrollBarPos,
       "id: a scroll bar's id; pos: the position, held between 0 and the maximum | true; false, changing nothing, for "
       "an id that names no such control below the current parent | Moves a scroll bar and publishes scroll bar "
       "changed (Gui type 4) for it, also when the position stays."},
      {"getScrollBarPos", &q47graphicsGui::getScrollBarPos,
       "id: a scroll bar's id | the position; 0 for an id that names no such control below the current parent | Reads "
       "a scroll bar's position."},
      {"getCheckbox", &q47graphicsGui::getCheckbox,
       "id: a check box's id | true when it is checked | Reads a check box. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetCheckBox] Check box not found:N\""},
      {"setCheckbox", &q47graphicsGui::setCheckbox,
       "id: a check box's id; checked: true to check it | | Checks or clears a check box and publishes check box "
       "changed (Gui type 5) for it. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetCheckBox] Check box not found:N\""},
      {"isControlVisible", &q47graphicsGui::isControlVisible,
       "id: a control's id | the control's own visible flag, whatever its parents' | Tells whether a control is shown. "
       "| before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\""},
      {"setControlVisible", &q47graphicsGui::setControlVisible,
       "id: a control's id; visible: false to hide it | | Shows or hides a control with its children; a hidden control "
       "takes no input. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"isControlEnabled", &q47graphicsGui::isControlEnabled,
       "id: a control's id | true when the control takes input | Tells whether a control is enabled. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"setControlEnabled", &q47graphicsGui::setControlEnabled,
       "id: a control's id; enabled: false to make it ignore input | | Enables or disables a control. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"bringControlToFront", &q47graphicsGui::bringControlToFront,
       "id: a control's id | | Draws the control in front of its siblings. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"getControlText", &q47graphicsGui::getControlText,
       "id: a control's id | the control's text: a window's caption, a label, an edit box's content (what the user "
       "typed), one Latin-1 byte per character (\"?\" for one beyond Latin-1) unless a script has set another "
       "character locale with os.setlocale; characters beyond Latin-1 cannot be typed ([Typed "
       "text](../guide/gui.md#typed-text)) | Reads a control's text. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlText", &q47graphicsGui::setControlText,
       "id: a control's id; text: the new text | | Sets a control's text. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"getControlFloat", &q47graphicsGui::getControlFloat,
       "id: a control's id | the number at the start of the control's text; 0 when it starts with none | Reads a "
       "control's text as a number. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlFloat", &q47graphicsGui::setControlFloat,
       "id: a control's id; value: the number, written with six decimals | | Sets a control's text to a number. | "
       "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\""},
      {"getControlInt", &q47graphicsGui::getControlInt,
       "id: a control's id | the decimal integer at the start of the control's text, held at -2147483648 and "
       "2147483647 (\"0x\" text reads as 0); 0 when it starts with none | "
       "Reads a control's text as an integer. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names "
       "no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlInt", &q47graphicsGui::setControlInt,
       "id: a control's id; value: the integer, written in decimal | | Sets a control's text to an integer. | before "
       "init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\""},
      {"getWindowCaption", &q47graphicsGui::getWindowCaption,
       " | the title; at first the application's name, version, copyright and web site | Reads the graphics window's "
       "title."},
      {"setWindowCaption", &q47graphicsGui::setWindowCaption,
       "caption: the title | | Sets the graphics window's title, also for a window opened later."},
      {"messageBoxYes", &q47graphicsGui::messageBoxYes,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 10 (yes clicked) | Tests a Gui event for the yes button of the message box."},
      {"messageBoxNo", &q47graphicsGui::messageBoxNo,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 11 (no clicked) | Tests a Gui event for the no button of the message box."},
      {"messageBoxOk", &q47graphicsGui::messageBoxOk,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 12 (OK clicked) | Tests a Gui event for the OK button of the message box."},
      {"messageBoxCancel", &q47graphicsGui::messageBoxCancel,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 13 (cancel clicked) | Tests a Gui event for the cancel button of the message "
       "box."},
      {"scrollBarChanged", &q47graphicsGui::scrollBarChanged,
       "id: the scroll bar's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 4 (scroll bar changed) | Tests a Gui event for a move of the scroll bar."},
      {"keyPressed", &q47graphicsGui::keyPressed,
       "keyCode: the key, as Key events number it (65 for A); eventKeyCode: the Key event's key code; pressed: the "
       "Key event's pressed flag | true when the codes are equal and pressed is false | Tests a Key event for the "
       "release of the key."},
      {"getControlPos", &q47graphicsGui::getControlPos,
       "id: a control's id | \"x y\", its upper-left corner in fractions of the screen's width and height measured "
       "from its parent's upper-left corner, with three decimals | Reads where a control stands in its parent. | "
       "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\""},
      {"getControlPosAbsolute", &q47graphicsGui::getControlPosAbsolute,
       "id: a control's id | \"x y\", its upper-left corner in fractions of the screen's width and height measured "
       "from the screen's upper-left corner, with three decimals | Reads where a control stands on the screen. | "
       "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\""},
      {"getControlCenter", &q47graphicsGui::getControlCenter,
       "id: a control's id | \"x y\", its centre in fractions of the screen's width and height measured from its "
       "parent's upper-left corner, with three decimals | Reads a control's centre. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"getControlPosX", &q47graphicsGui::getControlPosX,
       "id: a control's id | the x of getControlPos, unrounded | Reads how far a control stands from its parent's left "
       "edge. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlPosY", &q47graphicsGui::getControlPosY,
       "id: a control's id | the y of getControlPos, unrounded | Reads how far a control stands from its parent's top "
       "edge. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlSize", &q47graphicsGui::getControlSize,
       "id: a control's id | \"width height\" in fractions of the screen's width and height, with three decimals | "
       "Reads a control's size. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlWidth", &q47graphicsGui::getControlWidth,
       "id: a control's id | the width in fractions of the screen's width | Reads a control's width. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"getControlHeight", &q47graphicsGui::getControlHeight,
       "id: a control's id | the height in fractions of the screen's height | Reads a control's height. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"moveControlPos", &q47graphicsGui::moveControlPos,
       "id: a control's id; dx: a fraction of the screen's width, positive to the right; dy: a fraction of the "
       "screen's height, positive downwards | | Moves a control and its children by whole pixels, the products "
       "truncated. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlPos", &q47graphicsGui::setControlPos,
       "id: a control's id; x: a number, a fraction of the screen's width from the parent's left edge; y: a number, a "
       "fraction of the screen's height from the parent's top edge | | Moves a control's upper-left corner there and "
       "keeps its size; unlike most positions, these are two numbers, not an \"x y\" string. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"setControlSize", &q47graphicsGui::setControlSize,
       "id: a control's id; width: a number, a fraction of the screen's width; height: a number, a fraction of the "
       "screen's height | | Resizes a control and keeps its upper-left corner; unlike most sizes, these are two "
       "numbers, not a \"width height\" string. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names "
       "no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setImageTexture", &q47graphicsGui::setImageTexture,
       "id: an image control's id; textureName: an image file found along the search paths, or the name of a texture "
       "made with createTexture (a name that finds none, a render target's id among them, leaves the image empty) | | "
       "Sets the picture an image control shows. | "
       "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetImage] Image not found:N\""},
      {"setImageAlphaEnabled", &q47graphicsGui::setImageAlphaEnabled,
       "id: an image control's id; enabled: true to draw the picture with its alpha channel | | Sets whether an image "
       "control uses its picture's alpha channel. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetImage] Image not found:N\""},
      {"isMenuItemEnabled", &q47graphicsGui::isMenuItemEnabled,
       Q47_GUI_MENU_ID "; commandId: the item's command id | true when the first of the menu's own items with the "
       "command id is enabled; false when none has it | Tells whether a menu item can be chosen. | "
       Q47_GUI_MENU_ERRORS},
      {"setMenuItemEnabled", &q47graphicsGui::setMenuItemEnabled,
       Q47_GUI_MENU_ID "; commandId: the item's command id; enabled: false to grey the item out: a click on a greyed "
       "item closes the menu and publishes nothing | | Enables or greys out every item of the menu with the command "
       "id. | " Q47_GUI_MENU_ERRORS},
      {"getMenuItemLabel", &q47graphicsGui::getMenuItemLabel,
       Q47_GUI_MENU_ID "; commandId: the item's command id | the text of the first of the menu's own items with the "
       "command id; \"\" when none has it | Reads a menu item's text. | " Q47_GUI_MENU_ERRORS},
      {"setMenuItemLabel", &q47graphicsGui::setMenuItemLabel,
       Q47_GUI_MENU_ID "; commandId: the item's command id; label: the new text | | Sets the text of every item of "
       "the menu with the command id. | " Q47_GUI_MENU_ERRORS},
      // list boxes, combo boxes, tabs, check boxes, message boxes, open dialog
      {"createListbox", &q47graphicsGui::createListbox,
       "id: the list box's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner; drawBackground: true to fill "
       "its background | true | Creates a list box in the current parent and publishes controlCreated (Gui type 18) "
       "for it; choosing an item publishes list box changed (Gui type 6), choosing it again type 7. | before init: "
       Q47_GUI_BEFORE_INIT("AddListbox")},
      {"createCombobox", &q47graphicsGui::createCombobox,
       "id: the combo box's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner | true | Creates a combo box "
       "in the current parent and publishes controlCreated (Gui type 18) for it; choosing an item publishes combo box "
       "changed (Gui type 17). | before init: " Q47_GUI_BEFORE_INIT("AddCombobox")},
      {"createTabControl", &q47graphicsGui::createTabControl,
       "id: the tab control's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner; fillBackground: true to fill "
       "the pages' background; border: true to draw a border | true | Creates a tab control, to which createTabPage "
       "adds pages, in the current parent and publishes controlCreated (Gui type 18) for it; a change of page "
       "publishes tab changed (Gui type 15). | before init: " Q47_GUI_BEFORE_INIT("AddTabControl")},
      {"createTabPage", &q47graphicsGui::createTabPage,
       "id: the page's id, which setGuiParent takes to put controls on it; tabControlId: the tab control's id; label: "
       "the text of its tab | true | Adds a page to a tab control and publishes controlCreated (Gui type 18) for it. | "
       "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::AddTabPage] Parent tab control "
       "not defined.\""},
      {"createTab", &q47graphicsGui::createTab,
       "id: the panel's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the screen's "
       "width and height, measured from the current parent's upper-left corner; drawBackground: true to fill it with "
       "the colour; color: \"r g b a\" | true | Creates a panel (a page outside any tab control) that groups controls, "
       "in the current parent, and publishes controlCreated (Gui type 18) for it. | before init: "
       Q47_GUI_BEFORE_INIT("AddTab")},
      {"getTabCount", &q47graphicsGui::getTabCount,
       "id: a tab control's id | the number of its pages | Counts a tab control's pages. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetTabControl] Tab control not found:N\""},
      {"getActiveTab", &q47graphicsGui::getActiveTab,
       "id: a tab control's id | the index of the page shown, from 0; -1 when none is | Reads which page a tab control "
       "shows. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetTabControl] Tab control not found:N\""},
      {"setActiveTab", &q47graphicsGui::setActiveTab,
       "id: a tab control's id; index: the page, from 0; an index outside the pages changes nothing | | Shows a page "
       "of a tab control; a change reports tab changed (Gui type 15) before the call returns, inside run or not. | "
       "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetTabControl] Tab control not "
       "found:N\""},
      {"setListboxIconFont", &q47graphicsGui::setListboxIconFont,
       "id: a list box's id; fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | | Sets the font of the list box's icon texts. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxCount", &q47graphicsGui::getListboxCount,
       "id: a list box's id | the number of items | Counts a list box's items. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxText", &q47graphicsGui::getListboxText,
       "id: a list box's id; index: the item, from 0 | the item's text; \"\" outside the items | Reads an item's text. "
       "| before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxData", &q47graphicsGui::getListboxData,
       "id: a list box's id; index: the item, from 0 | the item's data; \"\" when it has none | Reads an item's data. "
       "| before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxSelection", &q47graphicsGui::getListboxSelection,
       "id: a list box's id | the selected item's index; -1 when none is | Reads a list box's selection. | before "
       "init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxSelection", &q47graphicsGui::setListboxSelection,
       "id: a list box's id; index: the item, from 0, held to the items | | Selects an item, scrolls it into view and "
       "reports list box changed (Gui type 6) before the call returns, inside run or not; nothing on an empty list. | "
       "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxSelectedText", &q47graphicsGui::setListboxSelectedText,
       "id: a list box's id; text: an item's whole text | | Selects the first item with that text as "
       "setListboxSelection does; nothing when none has it. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an "
       "id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxSelectedData", &q47graphicsGui::setListboxSelectedData,
       "id: a list box's id; data: an item's data | | Selects the first item, by index, with that data as "
       "setListboxSelection does; nothing when none has it. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an "
       "id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxSelectedText", &q47graphicsGui::getListboxSelectedText,
       "id: a list box's id | the selected item's text; \"\" when none is selected | Reads the selected item's text. | "
       "before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxSelectedData", &q47graphicsGui::getListboxSelectedData,
       "id: a list box's id | the selected item's data; \"\" when none is selected or it has none | Reads the selected "
       "item's data. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"addListboxItem", &q47graphicsGui::addListboxItem,
       "id: a list box's id; text: the item's text | the new item's index | Appends an item. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"addListboxItemIcon", &q47graphicsGui::addListboxItemIcon,
       "id: a list box's id; text: the item's text; icon: a text drawn before it in the list box's icon font, \"\" for "
       "none | the new item's index | Appends an item with an icon. | before init: " Q47_GUI_BEFORE_INIT("GetElement")
       "; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of "
       "another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxData", &q47graphicsGui::setListboxData,
       "id: a list box's id; index: the item, from 0 (not checked against the items); data: a text the script keeps "
       "with the item, such as a key | | Sets an item's data. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an "
       "id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"clearListbox", &q47graphicsGui::clearListbox,
       "id: a list box's id | | Removes every item and its data. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; "
       "an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of "
       "another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"makeListboxItemVisible", &q47graphicsGui::makeListboxItemVisible,
       "id: a list box's id; index: the item, from 0 | | Scrolls the list box until the item is in view, or as far as "
       "it goes. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
  };
  // Registers in table order, so the sequence of the rows is the sequence in which the binder
  // learns of them. The member pointers say what to call but not on which object; `module`
  // supplies the object for every row and so must be the one whose m_scriptManager and host the
  // script functions are to use.
  for (const ScriptFunction<q47graphicsGui>& function : functions) binder.RegisterFunction(function, module);
}

// Continues the work of BindGraphicsGuiRows with the combo boxes, the message boxes, the open
// dialog and the remaining event tests. Both have to be called with the same binder and module for
// a script to see the whole set; as the name says, these rows belong after those of the list
// boxes. A new row goes into one of the two tables, next to its relatives, and uses the same field
// layout.
void BindGraphicsGuiRowsAfterLists(ScriptClassBinder& binder, Q47::q47graphicsGui* module) {
  using Q47::q47graphicsGui;
  // A second table with its own static storage, independent of the one above. Several rows give
  // two names to one test: controlEntered and controlHovered both document type 1, controlExited
  // and controlLeft both type 2, so a change to one of a pair concerns the other as well.
  // manageListbox and manageCombobox are registered although they do nothing, because an old
  // script that calls them would otherwise fail on an unknown function.
  static const ScriptFunction<q47graphicsGui> functions[] = {
      {"getComboboxCount", &q47graphicsGui::getComboboxCount,
       "id: a combo box's id | the number of items | Counts a combo box's items. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxText", &q47graphicsGui::getComboboxText,
       "id: a combo box's id; index: the item, from 0 | the item's text; \"\" outside the items | Reads an item's "
       "text. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxData", &q47graphicsGui::getComboboxData,
       "id: a combo box's id; index: the item, from 0 | the item's data; \"\" when it has none | Reads an item's data. "
       "| before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not "
       "found:N\""},
      {"getComboboxSelection", &q47graphicsGui::getComboboxSelection,
       "id: a combo box's id | the selected item's index; -1 when none is | Reads a combo box's selection. | before "
       "init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxSelection", &q47graphicsGui::setComboboxSelection,
       "id: a combo box's id; index: the item, from 0, held to the items | | Selects an item and publishes combo box "
       "changed (Gui type 17), also on an empty combo box. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxSelectedText", &q47graphicsGui::getComboboxSelectedText,
       "id: a combo box's id | the selected item's text; \"\" when none is selected | Reads the selected item's text. "
       "| before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not "
       "found:N\""},
      {"getComboboxSelectedData", &q47graphicsGui::getComboboxSelectedData,
       "id: a combo box's id | the selected item's data; \"\" when none is selected or it has none | Reads the "
       "selected item's data. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxSelectedText", &q47graphicsGui::setComboboxSelectedText,
       "id: a combo box's id; text: an item's whole text | | Selects the first item with that text and publishes combo "
       "box changed (Gui type 17); nothing when none has it. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an "
       "id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxSelectedData", &q47graphicsGui::setComboboxSelectedData,
       "id: a combo box's id; data: an item's data | | Selects the first item, by index, with that data and publishes "
       "combo box changed (Gui type 17); nothing when none has it. | before init: " Q47_GUI_BEFORE_INIT("GetElement")
       "; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of "
       "another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"addComboboxItem", &q47graphicsGui::addComboboxItem,
       "id: a combo box's id; text: the item's text | the new item's index | Appends an item; the first item becomes "
       "the selection. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"clearCombobox", &q47graphicsGui::clearCombobox,
       "id: a combo box's id | | Removes every item and its data. | before init: " Q47_GUI_BEFORE_INIT("GetElement")
       "; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of "
       "another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxData", &q47graphicsGui::setComboboxData,
       "id: a combo box's id; index: the item, from 0 (not checked against the items); data: a text the script keeps "
       "with the item, such as a key | | Sets an item's data. | before init: " Q47_GUI_BEFORE_INIT("GetElement") "; an "
       "id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"showMessageBox", &q47graphicsGui::showMessageBox,
       "text: the message; caption: the title; id: the message box's id | | Shows a modal message box without buttons "
       "in the current parent and publishes controlCreated (Gui type 18) for it; nothing while a control below the "
       "current parent has the id. | before init: " Q47_GUI_BEFORE_INIT("ShowMessageBox")},
      {"showMessageBoxYesNo", &q47graphicsGui::showMessageBoxYesNo,
       "text: the message; caption: the title; id: the message box's id, which its answers carry | | Shows a modal "
       "message box with Yes and No in the current parent and publishes controlCreated (Gui type 18) for it; a click "
       "publishes message box yes (Gui type 10) or no (11) and closes it; nothing while a control below the current "
       "parent has the id. | before init: " Q47_GUI_BEFORE_INIT("ShowMessageBox")},
      {"showMessageBoxOk", &q47graphicsGui::showMessageBoxOk,
       "text: the message; caption: the title; id: the message box's id, which its answer carries | | Shows a modal "
       "message box with OK in the current parent and publishes controlCreated (Gui type 18) for it; a click publishes "
       "message box OK (Gui type 12) and closes it; nothing while a control below the current parent has the id. | "
       "before init: " Q47_GUI_BEFORE_INIT("ShowMessageBox")},
      {"showMessageBoxOkCancel", &q47graphicsGui::showMessageBoxOkCancel,
       "text: the message; caption: the title; id: the message box's id, which its answers carry | | Shows a modal "
       "message box with OK and Cancel in the current parent and publishes controlCreated (Gui type 18) for it; a "
       "click publishes message box OK (Gui type 12) or cancel (13) and closes it; nothing while a control below the "
       "current parent has the id. | before init: " Q47_GUI_BEFORE_INIT("ShowMessageBox")},
      {"destroyMessageBox", &q47graphicsGui::destroyMessageBox,
       "id: the message box's id | | Removes a message box as removeControl does. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"showOpenDialog", &q47graphicsGui::showOpenDialog,
       "title: the dialog's title; id: the dialog's id, which its answers carry | | Shows a modal file-open dialog in "
       "the current parent and publishes controlCreated (Gui type 18) for it; choosing a file publishes file "
       "selected (Gui type 8), cancelling type 9, and either closes it; nothing without an initialised device."},
      {"getOpenDialogFilename", &q47graphicsGui::getOpenDialogFilename,
       "id: the dialog's id | the chosen file's full path; \"\" before a choice | Reads an open dialog's file, as a "
       "handler of its file selected event (Gui type 8) does before the dialog closes. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetOpenDialogFilename] Open dialog not "
       "found:N\""},
      {"destroyOpenDialog", &q47graphicsGui::destroyOpenDialog,
       "id: the dialog's id | | Removes an open dialog as removeControl does. | before init: "
       Q47_GUI_BEFORE_INIT("GetElement") "; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"controlEntered", &q47graphicsGui::controlEntered,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 1 (the mouse came over the control) | Tests a Gui event for the mouse entering the "
       "control."},
      {"controlHovered", &q47graphicsGui::controlHovered,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 1 (the mouse came over the control) | Tests a Gui event as controlEntered does."},
      {"controlExited", &q47graphicsGui::controlExited,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 2 (the mouse left the control) | Tests a Gui event for the mouse leaving the "
       "control."},
      {"controlLeft", &q47graphicsGui::controlLeft,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 2 (the mouse left the control) | Tests a Gui event as controlExited does."},
      {"openDialogFileSelected", &q47graphicsGui::openDialogFileSelected,
       "id: the open dialog's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 8 (file selected) | Tests a Gui event for the choice of a file in the dialog."},
      {"openDialogCancelled", &q47graphicsGui::openDialogCancelled,
       "id: the open dialog's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 9 (dialog cancelled) | Tests a Gui event for the dialog closed without a "
       "choice."},
      {"controlCreated", &q47graphicsGui::controlCreated,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 18 (control created) | Tests a Gui event for the control's creation."},
      {"controlDestroyed", &q47graphicsGui::controlDestroyed,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 19 (control destroyed) | Tests a Gui event for the control's removal."},
      {"controlFocussed", &q47graphicsGui::controlFocussed,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 20 (control focussed) | Tests a Gui event for the control taking the focus."},
      {"manageListbox", &q47graphicsGui::manageListbox,
       "id: ignored; manage: ignored | | Does nothing; kept for old scripts."},
      {"manageCombobox", &q47graphicsGui::manageCombobox, "id: ignored | | Does nothing; kept for old scripts."},
  };
  // The same loop as in BindGraphicsGuiRows, over the local table of the same name. The element
  // type is spelled out in both loops and taken by reference, so the binder sees the static rows
  // themselves and not a copy that would end with each pass.
  for (const ScriptFunction<q47graphicsGui>& function : functions) binder.RegisterFunction(function, module);
}
