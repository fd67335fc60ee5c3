#include "gui/input/InputKeyMap.h"

#include <cstdio>
#include <mutex>

#include "gui/GuiHost.h"
#include "core/Q47Error.h"
#include "core/threads/CriticalSection.h"
#include "host/app/Application.h"
#include "core/Utilities.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/SerializableFile.h"
#include "core/archive/TextArchive.h"
#include "core/DataBag.h"

namespace {

const int32_t kMapShiftKey = 16;
const int32_t kMapControlKey = 17;

CCriticalSection& MapLock() { return GetGuiHostLock(); }

// A saved value ends every binding with "|" and has no escape, so a
// description holding one reads back as two bindings. An action's name
// holding one would do the same once a load makes it part of the description
// of a binding saved without one.
void RefuseBindingEnd(const char* operation, const char* what, const std::string& text) {
  if (text.find('|') != std::string::npos)
    throw CQ47Error("[CGuiManager::CInputKeyMap::%s] Key code %s cannot hold a vertical bar, which ends a binding "
                    "in key files:%s",
                    operation, what, text.c_str());
}

static_assert(CInputKeyMap::MaxActionNameSize + 3 == CTextArchive::MaxTokenSize &&
                  CInputKeyMap::MaxBindingsSize + 2 == CTextArchive::MaxTokenSize &&
                  CInputKeyMap::MaxBindingsSize <= CBinaryArchive::MaxStringSize,
              "a key file's longest name and bindings follow from its archives' longest strings");

// What one binding takes of its action's saved value.
size_t SavedSize(const CInputKeyEntry& entry) { return CInputKeyMap::FormatEntry(entry).size() + 1; }

size_t SavedSize(const std::vector<CInputKeyEntry>& bindings) {
  size_t size = 0;
  for (const CInputKeyEntry& entry : bindings) size += SavedSize(entry);
  return size;
}

// Every save would fail on such an action, in the text form at least; the
// texts themselves are not repeated in the message, as they may be long.
void RefuseLongName(const char* operation, const std::string& action) {
  if (action.size() > CInputKeyMap::MaxActionNameSize)
    throw CQ47Error("[CGuiManager::CInputKeyMap::%s] Key code action name of %zu bytes is longer than a key file "
                    "holds (%zu bytes)",
                    operation, action.size(), CInputKeyMap::MaxActionNameSize);
}

// A change that makes the bindings no longer is let through, so that an
// action a file made too long can still be mended.
void RefuseLongBindings(const char* operation, const std::string& action, size_t before, size_t after) {
  if (after > CInputKeyMap::MaxBindingsSize && after > before)
    throw CQ47Error("[CGuiManager::CInputKeyMap::%s] Key code bindings of action %s would take %zu bytes in a key "
                    "file, more than it holds (%zu bytes)",
                    operation, action.c_str(), after, CInputKeyMap::MaxBindingsSize);
}

std::string Trim(const std::string& text) {
  const char* space = " \t\r\n\f\v";
  size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// A binding matches a press of its own key with its own modifiers, any
// release of its key, and, when bound to shift or control itself, every
// event that carries that modifier.
bool Matches(const CInputKeyEntry& entry, const CKeyEvent& event) {
  if (entry.code == event.keyCode && entry.shift == event.shift && entry.control == event.control) return true;
  if (entry.code == event.keyCode && !event.pressed) return true;
  if (entry.code == kMapShiftKey && event.shift) return true;
  if (entry.code == kMapControlKey && event.control) return true;
  return false;
}

}  // namespace

// Joins the key events last, once all of the map stands: the frame on another
// thread may publish one at once.
CInputKeyMap::CInputKeyMap() { CEventPublisher<CKeyEvent>::Add(this, INT32_MIN); }

// Never makes the 3D engine for its lock (a world manager whose making failed
// takes its maps back, and the engine may have gone before the world at the
// end of the run): without the engine, nobody holds the lock or reaches the
// map but this thread.
CInputKeyMap::~CInputKeyMap() {
  Detach();
  std::unique_lock<CCriticalSection> lock;
  if (CCriticalSection* section = FindGuiHostLock()) lock = std::unique_lock<CCriticalSection>(*section);
  m_actions.clear();
}

void CInputKeyMap::Clear() {
  CScopedLock lock(MapLock());
  m_actions.clear();
}

void CInputKeyMap::Reset() {
  CScopedLock lock(MapLock());
  for (auto& action : m_actions) {
    for (auto& entry : action.second) {
      entry.on = false;
      entry.toggled = false;
    }
  }
}

bool CInputKeyMap::ActionExists(const std::string& action) {
  CScopedLock lock(MapLock());
  return m_actions.count(action) != 0;
}

void CInputKeyMap::AddActionKeyCode(const std::string& action, const std::string& description, int32_t code,
                                    bool shift, bool control) {
  RefuseBindingEnd("AddActionKeyCode", "action name", action);
  RefuseBindingEnd("AddActionKeyCode", "description", description);
  CInputKeyEntry entry;
  entry.description = description;
  entry.code = code;
  entry.shift = shift;
  entry.control = control;
  CScopedLock lock(MapLock());
  auto found = m_actions.find(action);
  if (found == m_actions.end()) RefuseLongName("AddActionKeyCode", action);
  const size_t before = found == m_actions.end() ? 0 : SavedSize(found->second);
  RefuseLongBindings("AddActionKeyCode", action, before, before + SavedSize(entry));
  AddKeyEntry(action, entry);
}

void CInputKeyMap::AddKeyEntry(const std::string& action, const CInputKeyEntry& entry) {
  CScopedLock lock(MapLock());
  m_actions[action].push_back(entry);
}

void CInputKeyMap::RemoveAction(const std::string& action) {
  CScopedLock lock(MapLock());
  m_actions.erase(action);
}

int32_t CInputKeyMap::GetOrCreateKeyCount(const std::string& action) {
  CScopedLock lock(MapLock());
  auto found = m_actions.find(action);
  if (found != m_actions.end()) return static_cast<int32_t>(found->second.size());
  RefuseLongName("GetOrCreateKeyCount", action);
  m_actions[action];
  return 0;
}

CInputKeyEntry& CInputKeyMap::GetKeyCode(const std::string& action, int32_t index) {
  CScopedLock lock(MapLock());
  auto found = m_actions.find(action);
  if (found == m_actions.end())
    throw CQ47Error("[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not set.", true);
  if (index < 0 || static_cast<size_t>(index) >= found->second.size())
    throw CQ47Error("[CGuiManager::CInputKeyMap::GetKeyCode] Key code index %i out of range for action %s (%i keys).",
                    index, action.c_str(), static_cast<int>(found->second.size()));
  return found->second[static_cast<size_t>(index)];
}

void CInputKeyMap::ChangeKeyEntry(const char* operation, const std::string& action, int32_t index,
                                  const std::function<void(CInputKeyEntry&)>& change) {
  CScopedLock lock(MapLock());
  CInputKeyEntry& entry = GetKeyCode(action, index);
  CInputKeyEntry changed = entry;
  change(changed);
  const size_t before = SavedSize(m_actions.at(action));
  RefuseLongBindings(operation, action, before, before - SavedSize(entry) + SavedSize(changed));
  entry = changed;
}

void CInputKeyMap::SetKeyDescription(const std::string& action, int32_t index, const std::string& description) {
  CScopedLock lock(MapLock());
  GetKeyCode(action, index);
  RefuseBindingEnd("SetKeyDescription", "description", description);
  ChangeKeyEntry("SetKeyDescription", action, index,
                 [&description](CInputKeyEntry& entry) { entry.description = description; });
}

bool CInputKeyMap::AnyBindingHas(const std::string& action, bool CInputKeyEntry::*flag) {
  CScopedLock lock(MapLock());
  auto found = m_actions.find(action);
  if (found == m_actions.end()) return false;
  for (const auto& entry : found->second)
    if (entry.*flag) return true;
  return false;
}

void CInputKeyMap::SetEveryBinding(const std::string& action, bool CInputKeyEntry::*flag, bool value) {
  CScopedLock lock(MapLock());
  auto found = m_actions.find(action);
  if (found == m_actions.end()) return;
  for (auto& entry : found->second) entry.*flag = value;
}

bool CInputKeyMap::IsActionOn(const std::string& action) { return AnyBindingHas(action, &CInputKeyEntry::on); }

void CInputKeyMap::SetActionOn(const std::string& action, bool on) { SetEveryBinding(action, &CInputKeyEntry::on, on); }

bool CInputKeyMap::IsActionToggled(const std::string& action) {
  return AnyBindingHas(action, &CInputKeyEntry::toggled);
}

void CInputKeyMap::SetActionToggled(const std::string& action, bool toggled) {
  SetEveryBinding(action, &CInputKeyEntry::toggled, toggled);
}

bool CInputKeyMap::IsActionClicked(const std::string& action, bool reset) {
  CScopedLock lock(MapLock());
  bool clicked = IsActionToggled(action);
  if (reset) SetActionToggled(action, false);
  return clicked;
}

int32_t CInputKeyMap::GetActionCount() {
  CScopedLock lock(MapLock());
  return static_cast<int32_t>(m_actions.size());
}

std::vector<std::string> CInputKeyMap::GetActionNames() {
  CScopedLock lock(MapLock());
  std::vector<std::string> names;
  names.reserve(m_actions.size());
  for (const auto& action : m_actions) names.push_back(action.first);
  return names;
}

bool CInputKeyMap::OnEvent(const CKeyEvent& event) {
  CScopedLock lock(MapLock());
  for (auto& action : m_actions) {
    for (auto& entry : action.second) {
      if (!Matches(entry, event)) continue;
      bool wasOn = entry.on;
      entry.on = event.pressed;
      if (wasOn && !event.pressed) entry.toggled = !entry.toggled;
    }
  }
  return false;
}

std::string CInputKeyMap::FormatCode(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%02X", static_cast<unsigned>(code));
  return text;
}

std::string CInputKeyMap::FormatEntry(const CInputKeyEntry& entry) {
  std::string text = FormatCode(entry.code);
  if (entry.shift) text += "+" + FormatCode(kMapShiftKey);
  if (entry.control) text += "+" + FormatCode(kMapControlKey);
  return text + ":" + entry.description;
}

bool CInputKeyMap::Write(CArchive& archive) {
  CDataBag bag;
  {
    CScopedLock lock(MapLock());
    for (const auto& action : m_actions) {
      std::string value;
      for (const auto& entry : action.second) {
        // Only a file can have given it: a load describes a binding saved
        // without a description by its action's name.
        RefuseBindingEnd("Save", ("description of action " + action.first).c_str(), entry.description);
        value += FormatEntry(entry) + "|";
      }
      bag.Set(action.first, value);
    }
  }
  return bag.Write(archive);
}

void CInputKeyMap::ParseValue(const std::string& action, const std::string& value) {
  size_t cursor = 0;
  while (cursor < value.size()) {
    size_t bar = value.find('|', cursor);
    std::string piece = value.substr(cursor, bar == std::string::npos ? std::string::npos : bar - cursor);
    cursor = bar == std::string::npos ? value.size() : bar + 1;

    CInputKeyEntry entry;
    size_t colon = piece.find(':');
    std::string codeText = piece.substr(0, colon);
    if (colon != std::string::npos) entry.description = piece.substr(colon + 1);
    if (codeText.find('+') == std::string::npos) {
      entry.code = HexStringToInt(codeText);
    } else {
      size_t start = 0;
      while (true) {
        size_t plus = codeText.find('+', start);
        int32_t part = HexStringToInt(Trim(codeText.substr(start, plus == std::string::npos ? std::string::npos : plus - start)));
        if (part == kMapShiftKey) entry.shift = true;
        else if (part == kMapControlKey) entry.control = true;
        else entry.code = part;
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
    }
    if (entry.description.empty()) entry.description = action + "[" + codeText + "]";
    AddKeyEntry(action, entry);
  }
}

// Taken whole or not at all: a file cut short, or broken anywhere, adds no
// binding.
bool CInputKeyMap::Read(CArchive& archive) {
  CDataBag bag;
  bag.ReadWhole(archive);
  CScopedLock lock(MapLock());
  for (const auto& entry : bag.GetEntries()) ParseValue(entry.first, entry.second);
  return true;
}

int32_t CInputKeyMap::Load(const std::string& fileName) {
  std::string name = fileName;
  if (!HasExtension(name)) name += ".q47key";
  std::string found = GetApplicationInstance()->FindFile(name);
  LoadSerializableFile(*this, found.empty() ? name : found, ".q47key");
  return GetActionCount();
}

int32_t CInputKeyMap::Save(const std::string& fileName, bool text) {
  std::string name = fileName;
  if (!HasExtension(name)) name += ".q47key";
  if (!SaveSerializableFile(*this, name, text))
    throw CQ47Error("[CGuiManager::CInputKeyMap::Save] Failed to write file:%s", name.c_str());
  return GetActionCount();
}
