#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EventKinds.h"
#include "core/EventPublisher.h"
#include "gui/manager/GuiScroller.h"
#include "gui/skin/GuiSkinSettings.h"
#include "gui/manager/Tooltip.h"
#include "core/archive/Serializable.h"
#include "core/ValueTypes.h"

class CArchive;
class IGuiHost;
class CGuiButton;
class CGuiCheckBox;
class CGuiFader;
class CGuiMenu;
class CGuiScrollBar;
class CGuiStaticText;
class CGuiComboBox;
class CGuiComboBoxRef;
class CGuiListBox;
class CGuiListBoxRef;
class CGuiTabControl;
class CGuiWindow;
class CColor;
namespace irr {
class IrrlichtDevice;
namespace io {
class IFileSystem;
}
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIContextMenu;
class IGUIEditBox;
class IGUIEnvironment;
class IGUIElement;
class IGUIFont;
class IGUIImage;
class IGUIScrollBar;
class IGUIStaticText;
class IGUIToolBar;
class IGUISkin;
class IGUITab;
}  // namespace gui
}  // namespace irr

// Orders shortcut keys by key code, then pressed, shift and control with true
// before false.
struct CKeyEventOrder {
  bool operator()(const CKeyEvent& a, const CKeyEvent& b) const;
};
typedef std::map<CKeyEvent, CGuiEvent, CKeyEventOrder> CShortcutMap;

// The one object through which the system builds its GUI on the 3D engine's
// GUI environment. Scripts name every control by an id of their own; the
// manager turns ids into elements, keeps the current parent under which new
// controls go, turns screen fractions into pixels, resolves fonts and font
// aliases, shows tooltips, moves the focus on Tab and mouse clicks, keeps the
// key shortcuts and saves and loads the GUI as ".q47gui" files.
//
// Every operation holds the graphics lock (recursive) unless said otherwise;
// publications release the operation's own hold first.
class CGuiManager : public CEventListener<CKeyEvent>,
                    public CEventListener<CMouseButtonEvent>,
                    public CEventListener<CGuiEvent>,
                    public virtual CSerializable {
 public:
  // The system's own GUI event types, after the engine's.
  static const int32_t kControlCreated = 18;
  static const int32_t kControlDestroyed = 19;
  static const int32_t kControlFocussed = 20;

  CGuiManager();
  ~CGuiManager();
  CGuiManager(const CGuiManager&) = delete;
  CGuiManager& operator=(const CGuiManager&) = delete;

  // --- lifecycle ---
  // The device and the engine that hosts the GUI (the graphics engine); a
  // null one keeps what an earlier call gave.
  void Init(irr::IrrlichtDevice* device, IGuiHost* host);
  void Clear();
  // Clears the GUI and lets go of the device, which is about to go.
  void DetachDevice();
  // Around the script's run loop: input listeners on, fade in; off, fade out.
  void Activate();
  void Deactivate();
  bool IsActive() const { return m_active; }
  // Set once the fade-out has finished; no fader exists yet, so at once.
  const std::atomic<bool>& GetFaderFinished() const { return m_faderFinished; }

  // --- parent and lookup ---
  irr::gui::IGUIElement* GetGuiParent();
  irr::gui::IGUIElement* SetGuiParent(irr::gui::IGUIElement* parent);
  // Throws when nothing has the id.
  irr::gui::IGUIElement* GetElement(int32_t id);
  bool ElementExists(int32_t id);
  irr::gui::IGUIElement* GetElementParent(irr::gui::IGUIElement* element);
  int32_t GetElementId(irr::gui::IGUIElement* element);
  // The element a click at the point goes to, when it is `element` or lies
  // inside it; null otherwise. Values not above 1 are screen fractions,
  // larger ones pixels.
  irr::gui::IGUIElement* GetElementAtPoint(irr::gui::IGUIElement* element, float x, float y);
  // The id of the control a script finds at the point, -1 for the bare
  // screen: a part that has no id of its own (a combo box's open list and
  // button, a scroll bar's arrows, a message box's modal screen) answers its
  // control's, and the shown tooltip the id of the control it describes.
  int32_t GetControlIdAtPoint(irr::gui::IGUIElement* element, float x, float y);
  void BringToFront(int32_t id);
  irr::gui::IGUIEnvironment* GetEnvironment() const { return m_environment; }
  // The typed element of an id, or the "not found" error of `caller` for an
  // element of another kind.
  irr::gui::IGUIElement* GetElementOfType(int32_t id, int type, const char* error);

  // --- focus, fonts and windows ---
  void SetFocus(irr::gui::IGUIElement* element, bool showTooltip, irr::gui::IGUIElement* tooltipElement,
                bool publish);
  irr::gui::IGUIFont* GetFont(const std::string& name);
  bool LoadFont(const std::string& name);
  // The file a loaded font came from, "" for the built-in font and unknown ones.
  std::string GetFontFileName(irr::gui::IGUIFont* font);
  void SetFont(const std::string& alias, const std::string& fontName);
  // A copy, so that callers may run script code over it.
  std::map<std::string, std::string> GetFontAliases();
  // Whether the name is a font alias (drawing text needs one).
  bool HasFontAlias(const std::string& alias);
  CGuiWindow* AddWindow(int32_t id, irr::gui::IGUIElement* parent, const std::string& caption, const CRect4f& rect,
                        bool modal, bool closeButton, bool minimizeButton, bool maximizeButton);

  // --- buttons, images, texts, edit boxes, menus, tool bars, scroll bars,
  // check boxes and the screen fader (GuiManagerControls.cpp) ---
  CGuiButton* AddButton(int32_t id, const std::string& label, const CRect4f& rect);
  irr::gui::IGUIImage* AddImage(int32_t id, const std::string& textureName, const CPoint2f& position,
                                int32_t xJustify, int32_t yJustify, bool useAlpha);
  CGuiStaticText* AddText(int32_t id, const std::string& label, const CRect4f& rect, bool border, bool wordWrap,
                          bool background, const CColor& colour, const std::string& fontName);
  irr::gui::IGUIEditBox* AddEditText(int32_t id, const std::string& text, const CRect4f& rect, bool border);
  CGuiMenu* AddMenu(int32_t id);
  irr::gui::IGUIContextMenu* AddContextMenu(int32_t id, const CRect4f& rect);
  irr::gui::IGUIContextMenu* AddSubMenu(irr::gui::IGUIElement* menu, const std::string& label, int32_t commandId,
                                        bool enabled);
  bool AddMenuItem(irr::gui::IGUIElement* menu, const std::string& label, int32_t commandId, bool enabled);
  void AddMenuSeparator(irr::gui::IGUIElement* menu);
  irr::gui::IGUIToolBar* AddToolbar(int32_t id);
  CGuiButton* AddToolbarButton(irr::gui::IGUIElement* toolbar, int32_t id, const std::string& label,
                               const std::string& image, const std::string& pressedImage, bool pushButton,
                               bool useAlpha);
  CGuiScrollBar* AddScrollBar(int32_t id, bool horizontal, const CRect4f& rect, int32_t max, int32_t initialPos);
  CGuiCheckBox* AddCheckbox(int32_t id, const std::string& label, bool checked, const CRect4f& rect);
  void SetFader(int32_t id, const CColor& colour, int32_t fadeInTime, int32_t fadeOutTime);
  CGuiFader& GetFader() { return *m_fader; }
  // Typed lookups that fail with "<kind> not found:<id>" for a missing id or
  // an element of another kind.
  irr::gui::IGUIContextMenu* GetMenu(int32_t id);
  irr::gui::IGUIToolBar* GetToolbar(int32_t id);
  irr::gui::IGUICheckBox* GetCheckBox(int32_t id);
  irr::gui::IGUIImage* GetImage(int32_t id);
  // The element below the current parent with the id when it is of the
  // type, else null: kind-specific script functions answer false for both.
  irr::gui::IGUIElement* FindControlOfType(int32_t id, int type);
  bool IsButtonPressed(irr::gui::IGUIButton* button);
  void SetButtonPressed(irr::gui::IGUIButton* button, bool pressed);
  void SetButtonImage(irr::gui::IGUIButton* button, const std::string& textureName);
  void SetButtonPressedImage(irr::gui::IGUIButton* button, const std::string& textureName);
  void SetButtonPushType(irr::gui::IGUIButton* button, bool pushButton);
  void SetButtonFont(irr::gui::IGUIButton* button, const std::string& fontName);
  bool IsButtonAlphaEnabled(irr::gui::IGUIButton* button);
  void SetButtonAlphaEnabled(irr::gui::IGUIButton* button, bool enabled);
  void SetEditTextColor(irr::gui::IGUIEditBox* box, const CColor& colour);
  void SetEditTextFont(irr::gui::IGUIEditBox* box, const std::string& fontName);
  void SetEditTextMaxChars(irr::gui::IGUIEditBox* box, int32_t max);
  bool GetEditTextBorder(irr::gui::IGUIEditBox* box);
  void SetStaticTextColor(irr::gui::IGUIStaticText* text, const CColor& colour);
  void SetStaticTextFont(irr::gui::IGUIStaticText* text, const std::string& fontName);
  void SetStaticTextWordWrap(irr::gui::IGUIStaticText* text, bool wordWrap);
  int32_t GetStaticTextHeight(irr::gui::IGUIStaticText* text);
  bool IsChecked(irr::gui::IGUICheckBox* box);
  void SetChecked(irr::gui::IGUICheckBox* box, bool checked);
  void SetScrollBarLimit(irr::gui::IGUIScrollBar* bar, int32_t max, float stepFraction);
  void SetScrollBarPos(CGuiScrollBar* bar, int32_t pos);
  int32_t GetScrollBarPos(irr::gui::IGUIScrollBar* bar);
  void SetImageTexture(int32_t id, const std::string& textureName);
  void SetImageAlphaEnabled(int32_t id, bool enabled);
  bool IsMenuItemEnabled(int32_t id, int32_t commandId);
  void SetMenuItemEnabled(int32_t id, int32_t commandId, bool enabled);
  std::string GetMenuItemLabel(int32_t id, int32_t commandId);
  void SetMenuItemLabel(int32_t id, int32_t commandId, const std::string& label);
  // The ".q47gui" records of these kinds (GuiManagerControlFiles.cpp): false
  // when the name or the element is not one of them.
  bool ReadControlRecord(const std::string& name, CArchive& archive);
  const char* ControlRecordName(irr::gui::IGUIElement* element);
  void WriteControlRecord(irr::gui::IGUIElement* element, CArchive& archive);
  void WriteFaderRecord(CArchive& archive);
  // --- list boxes, combo boxes, tab controls and tabs (GuiManagerLists.cpp) ---
  CGuiListBox* AddListbox(int32_t id, const CRect4f& rect, bool drawBackground);
  CGuiComboBox* AddCombobox(int32_t id, const CRect4f& rect);
  CGuiTabControl* AddTabControl(int32_t id, const CRect4f& rect, bool fillBackground, bool border);
  irr::gui::IGUITab* AddTabPage(int32_t id, irr::gui::IGUIElement* tabControl, const std::string& label);
  irr::gui::IGUITab* AddTab(int32_t id, const CRect4f& rect, bool drawBackground, const CColor& color);
  // Unknown ids fail as GetElement does; another kind with its own error.
  CGuiListBoxRef GetListBox(int32_t id);
  CGuiComboBoxRef GetComboBox(int32_t id);
  int32_t GetTabCount(int32_t id);
  int32_t GetActiveTab(int32_t id);
  void SetActiveTab(int32_t id, int32_t index);

  // --- tooltips ---
  void ResetTooltipSettings();
  void SetTooltipSettings(const CTooltipInfo& settings);
  const CTooltipInfo& GetTooltipSettings() const { return m_tooltipSettings; }
  void ShowTooltips(bool show);
  bool AddTooltip(int32_t id, const std::string& label, const CPoint2f& size, bool sizeGiven);
  void SetTooltip(int32_t id, const CTooltip& tooltip);
  bool RemoveTooltip(int32_t id);
  void ShowTooltip(int32_t id, const CTooltip* tooltip, float left, float top, float right, float bottom);
  irr::gui::IGUIElement* GetTooltipWindow() const;

  // --- shortcuts ---
  int32_t AddShortcut(int32_t keyCode, bool shift, bool control, int32_t elementId, int32_t eventType);
  int32_t AddShortcut(const std::string& keyText, int32_t elementId, int32_t eventType);
  int32_t RemoveShortcuts(int32_t elementId);
  int32_t RemoveAllShortcuts();
  // Taken under the graphics lock.
  CShortcutMap GetShortcutsCopy();
  // "0x41+0x10+0x11": the key code, then shift and control when needed.
  static std::string FormatShortcut(const CKeyEvent& key);

  // --- skin: the engine's own until the system's skin exists ---
  // Copies every colour, size, text, font, icon and the sprite bank of the
  // installed skin into `skin` when asked, then installs it.
  void InstallSkin(irr::gui::IGUISkin* skin, bool copyCurrent);
  // A new system skin starting from the engine's standard look, alpha 1.
  void ActivateSkin();
  // The engine's standard skin again, alpha 1; the system skin stays held.
  void DeactivateSkin();
  bool IsSkinActive();
  CGuiSkinSettings& GetSkin() { return m_skin; }
  // The installed skin's window alpha; 1 before the environment exists.
  float GetGuiAlpha();
  // Every colour of the installed skin takes the alpha byte (truncated,
  // low 8 bits).
  void SetGuiAlpha(float alpha);
  // The "Skin{" record's body.
  void WriteSkin(CArchive& archive);
  void ReadSkin(CArchive& archive);

  // --- element access ---
  void SetControlText(int32_t id, const std::string& text);
  std::string GetControlText(int32_t id);
  void SetControlInt(int32_t id, int32_t value);
  void SetControlFloat(int32_t id, float value);
  int32_t GetControlInt(int32_t id);
  float GetControlFloat(int32_t id);
  bool IsControlEnabled(int32_t id);
  void SetControlEnabled(int32_t id, bool enabled);
  bool IsControlVisible(int32_t id);
  void SetControlVisible(int32_t id, bool visible);
  bool GetControlPosAbsolute(irr::gui::IGUIElement* element, CPoint2f& out);
  bool GetControlPos(irr::gui::IGUIElement* element, CPoint2f& out);
  bool GetControlSize(irr::gui::IGUIElement* element, CPoint2f& out);
  bool SetControlPos(irr::gui::IGUIElement* element, const CPoint2f& pos);
  bool SetControlSize(irr::gui::IGUIElement* element, const CPoint2f& size);
  bool MoveControlPos(irr::gui::IGUIElement* element, const CPoint2f& offset);

  // --- removal ---
  void RemoveControl(int32_t id);
  void RemoveElement(irr::gui::IGUIElement* element);
  // The controls inside the element; its own parts (a list's scroll bar, a
  // window's title bar buttons) stay with it. Whether one was removed.
  bool RemoveChildren(irr::gui::IGUIElement* element);

  // --- scrollers ---
  bool AddScroller(irr::gui::IGUIElement* parent, float speedX, float speedY, int32_t period);
  bool RemoveScroller(irr::gui::IGUIElement* parent);
  bool AddToScroller(irr::gui::IGUIElement* element, irr::gui::IGUIElement* parent);

  // --- message boxes and the open dialog ---
  void ShowMessageBox(const std::string& text, const std::string& caption, int32_t flags, int32_t id, bool unique);
  void ShowOpenDialog(const std::string& title, bool modal, int32_t id);
  std::string GetOpenDialogFilename(int32_t id);
  void DestroyMessageBox(int32_t id) { RemoveControl(id); }
  void DestroyOpenDialog(int32_t id) { RemoveControl(id); }
  void SetDefaultTexts(const std::string& ok, const std::string& cancel, const std::string& yes,
                       const std::string& no);

  // --- files ---
  bool Save(const std::string& fileName, bool textFormat);
  bool Load(const std::string& fileName);
  bool Write(CArchive& archive, bool whole);
  bool ReadRecords(CArchive& archive);
  bool Write(CArchive& archive) override { return Write(archive, true); }
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47GUI"; }
  const std::string& GetFileName() const { return m_fileName; }
  void ReadTooltip(CArchive& archive, int32_t id);
  void WriteTooltip(irr::gui::IGUIElement* element, CArchive& archive);
  bool ReadShortcut(CArchive& archive, int32_t eventType, int32_t id);
  void WriteShortcut(int32_t id, CArchive& archive);
  void WriteId(irr::gui::IGUIElement* element, CArchive& archive);
  void WriteLabel(irr::gui::IGUIElement* element, CArchive& archive);
  void WritePosition(irr::gui::IGUIElement* element, CArchive& archive, bool cornerOnly);
  // The element records of the current parent's children, each kind by its
  // own writer; kinds without one are left out.
  void WriteElements(CArchive& archive);

  // Screen fractions to pixels: truncated toward zero, held to
  // kMaxScreenPixel either way, NaN 0.
  int32_t ToPixelsX(float fraction) const;
  int32_t ToPixelsY(float fraction) const;
  CPoint2f ToFractions(int32_t x, int32_t y) const;
  // Gives the element that relative rectangle, each corner held as ToPixelsX holds it.
  void PlaceElement(irr::gui::IGUIElement* element, int64_t left, int64_t top, int64_t right, int64_t bottom);
  int32_t ScreenWidth() const;
  int32_t ScreenHeight() const;
  IGuiHost* GetHost() const { return m_host; }

  // Listener slots.
  bool HandleEvent(const CKeyEvent& event, bool handled) override;
  bool OnEvent(const CMouseButtonEvent& event) override;
  bool OnEvent(const CGuiEvent& event) override;

 private:
  // The element a press at the pixel goes to: the one routine that both the
  // press's focus and getControlAtPoint ask. Null without environment.
  irr::gui::IGUIElement* ClickTarget(int32_t x, int32_t y);
  // The control a script knows an element by: a part without an id of its
  // own stands for the control it belongs to.
  irr::gui::IGUIElement* ControlOf(irr::gui::IGUIElement* element) const;
  // The environment, or the error that names the operation (null: GetFont,
  // whose text says what it was after) that found no device.
  irr::gui::IGUIEnvironment* RequireEnvironment(const char* operation);
  bool CanTakeFocus(irr::gui::IGUIElement* element);
  irr::gui::IGUIElement* TabStep(irr::gui::IGUIElement* start, bool shift);
  // SetFocus called by a listener that holds the lock, which it lets go
  // meanwhile: the focus change is published.
  void FocusHeld(irr::gui::IGUIElement* element, bool showTooltip, irr::gui::IGUIElement* tooltipElement,
                 bool publish);
  bool IsAncestorOrSelf(irr::gui::IGUIElement* ancestor, irr::gui::IGUIElement* element);
  // Under the lock: takes the focus from the focused control where it is the
  // element or inside it, answering the id of a loss the caller publishes.
  std::optional<int32_t> TakeFocusFrom(irr::gui::IGUIElement* element);
  // Removes the element's children; its own parts too when `parts` is set.
  // Whether one was removed.
  bool RemoveChildElements(irr::gui::IGUIElement* element, bool parts);
  irr::gui::IGUIFont* GetFont(const std::string& name, int depth);
  // Measured label size as screen fractions.
  CPoint2f MeasureText(const std::string& text, const std::string& fontName);
  CPoint2f GetMousePosition();
  void WriteRecord(CArchive& archive, const char* name, const std::function<void()>& body);
  void ReadFontRecord(CArchive& archive);
  // Control records (GuiManagerControlFiles.cpp).
  void ReadImageRecord(CArchive& archive);
  void ReadMenuItems(CArchive& archive, irr::gui::IGUIElement* menu, int depth);
  void WriteMenuItems(irr::gui::IGUIContextMenu* menu, CArchive& archive);
  void ReadToolbarButtons(CArchive& archive, irr::gui::IGUIElement* toolbar);
  // Publishes controlCreated once the caller's hold on the lock is gone.
  template <typename T>
  T* Created(T* element);
  // The readers and writers of list boxes, combo boxes, tab controls and
  // tabs. A reader answers whether it read its record's closing "}".
  bool ReadListKindRecord(CArchive& archive, const std::string& name, bool& handled);
  void ReadListRecord(CArchive& archive, bool directory);
  void ReadComboboxRecord(CArchive& archive);
  bool ReadTabControlRecord(CArchive& archive);
  void ReadTabPageRecord(CArchive& archive, irr::gui::IGUIElement* tabControl);
  void ReadTabRecord(CArchive& archive, bool colored);
  // Records of a "Gui{" block read or written with `parent` as the current
  // parent, restored after.
  void ReadChildBlock(CArchive& archive, irr::gui::IGUIElement* parent);
  void WriteChildBlock(CArchive& archive, irr::gui::IGUIElement* parent);
  bool WriteListKindRecord(CArchive& archive, irr::gui::IGUIElement* element);
  unsigned int FileVersion(CArchive& archive);

  std::string m_fileName;
  IGuiHost* m_host = nullptr;
  irr::IrrlichtDevice* m_device = nullptr;
  irr::gui::IGUIEnvironment* m_environment = nullptr;
  irr::io::IFileSystem* m_fileSystem = nullptr;
  irr::gui::IGUIElement* m_parent = nullptr;
  std::map<std::string, std::string> m_fontAliases;
  // Font file names of loaded fonts: the engine keeps no name of its own.
  std::map<irr::gui::IGUIFont*, std::string> m_fontFiles;
  CShortcutMap m_shortcuts;
  CTooltipInfo m_tooltipSettings;
  std::map<int32_t, CTooltip> m_tooltips;
  irr::gui::IGUITab* m_tooltipWindow = nullptr;
  std::map<irr::gui::IGUIElement*, std::unique_ptr<CGuiScroller>> m_scrollers;
  // Elements whose removal is under way (each held by the removal): a
  // controlDestroyed listener that removes one again changes nothing.
  std::set<irr::gui::IGUIElement*> m_removing;
  // Read by the run loop while a script thread may clear the GUI.
  std::atomic<bool> m_active{false};
  std::atomic<bool> m_faderFinished{true};
  // Nesting of files being loaded, to refuse include cycles.
  std::vector<std::string> m_loading;
  std::unique_ptr<CGuiFader> m_fader;
  // Nesting of child "Gui{" blocks being read, to refuse runaway depth.
  int m_childBlockDepth = 0;
  CGuiSkinSettings m_skin{this};
};
