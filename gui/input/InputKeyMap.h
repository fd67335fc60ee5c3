#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/EventKinds.h"
#include "core/EventPublisher.h"
#include "core/archive/Serializable.h"

// One binding of an action to a key.
struct CInputKeyEntry {
  std::string description;
  // The key code as Key events carry it (Windows virtual-key codes: 87 is W,
  // 16 shift, 17 control).
  int32_t code = 0;
  bool shift = false;
  bool control = false;
  // Held down now.
  bool on = false;
  // Flips at every release that follows a press.
  bool toggled = false;
};

// Binds named actions to keys and follows the keys' state, so that callers ask
// by action name and never see key codes. It listens to Key events ahead of
// every other listener and never consumes them. Saved as ".q47key" files: a
// data bag with one entry per action, its bindings joined as
// "0x57+0x10+0x11:description|".
//
// Every read and change of the actions holds the graphics lock, which also
// serialises them with key event handling.
class CInputKeyMap final : public CEventListener<CKeyEvent>, public virtual CSerializable {
 public:
  CInputKeyMap();
  ~CInputKeyMap() override;
  CInputKeyMap(const CInputKeyMap&) = delete;
  CInputKeyMap& operator=(const CInputKeyMap&) = delete;

  // The longest action name, and the longest text of one action's bindings
  // (each binding's code, "+0x10" for shift, "+0x11" for control, ":", its
  // description and "|"), that both forms of a key file hold: a text token is
  // at most CTextArchive::MaxTokenSize bytes, with the key's "-" and the
  // quotes that a text holding white space takes.
  static constexpr size_t MaxActionNameSize = 4092;
  static constexpr size_t MaxBindingsSize = 4093;

  void Clear();
  // Every binding's on and toggled flags false.
  void Reset();
  bool ActionExists(const std::string& action);
  // Appends a binding, creating the action when absent; the same key may be
  // bound twice. Refused (CQ47Error, nothing changed): an action name or
  // description holding "|", which ends a binding in key files, and a new
  // action's name, or the action's bindings, longer than a key file holds.
  void AddActionKeyCode(const std::string& action, const std::string& description, int32_t code, bool shift,
                        bool control);
  // Appends a binding as a file gave it, unchecked.
  void AddKeyEntry(const std::string& action, const CInputKeyEntry& entry);
  void RemoveAction(const std::string& action);
  // Creates the action without bindings when absent, refusing a name longer
  // than a key file holds; the number of bindings.
  int32_t GetOrCreateKeyCount(const std::string& action);
  // The binding itself: hold the graphics lock while using it. Throws when the
  // action is absent or the index lies outside its bindings.
  CInputKeyEntry& GetKeyCode(const std::string& action, int32_t index);
  // Changes a binding through `change`, under the graphics lock. Throws as
  // GetKeyCode does, and refuses (nothing changed) a change that makes the
  // action's bindings longer than a key file holds; `operation` names the
  // caller in the error.
  void ChangeKeyEntry(const char* operation, const std::string& action, int32_t index,
                      const std::function<void(CInputKeyEntry&)>& change);
  // Throws as ChangeKeyEntry does, and refuses a description holding "|".
  void SetKeyDescription(const std::string& action, int32_t index, const std::string& description);
  bool IsActionOn(const std::string& action);
  void SetActionOn(const std::string& action, bool on);
  bool IsActionToggled(const std::string& action);
  void SetActionToggled(const std::string& action, bool toggled);
  // Whether a press and release completed since the last reset.
  bool IsActionClicked(const std::string& action, bool reset);
  int32_t GetActionCount();
  // The action names in ascending byte order.
  std::vector<std::string> GetActionNames();

  // Appends what the file holds; the number of actions afterwards. A file
  // that cannot be read whole (cut short included) is the archive's read
  // error, and adds nothing.
  int32_t Load(const std::string& fileName);
  // The number of actions; throws when the file cannot be written, or would
  // not read back (a description holding "|", which only a load can give).
  int32_t Save(const std::string& fileName, bool text);

  bool OnEvent(const CKeyEvent& event) override;

  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47KEYMAP"; }

  // A binding's text in a saved value, without the closing "|".
  static std::string FormatEntry(const CInputKeyEntry& entry);
  // "0x%02X".
  static std::string FormatCode(int32_t code);
  // Reads one saved value into bindings appended to the action.
  void ParseValue(const std::string& action, const std::string& value);

 private:
  typedef std::map<std::string, std::vector<CInputKeyEntry>> Actions;
  // Whether any binding of the action has the flag set; false when absent.
  bool AnyBindingHas(const std::string& action, bool CInputKeyEntry::*flag);
  // Sets the flag in every binding of the action; nothing when absent.
  void SetEveryBinding(const std::string& action, bool CInputKeyEntry::*flag, bool value);

  Actions m_actions;
};
