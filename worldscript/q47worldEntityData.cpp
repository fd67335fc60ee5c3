#include <cstdio>
#include <cstdlib>

#include "host/script/ScriptManager.h"
#include "core/threads/CriticalSection.h"
#include "core/DataBag.h"
#include "core/Entity.h"
#include "core/Utilities.h"
#include "world/WorldLock.h"
#include "worldscript/WorldScriptSupport.h"
#include "worldscript/q47world.h"

// An entity's script name and data bag. Unlike the world's bag, the entity's
// reads integers as decimal only and writes floats with "%f".

namespace {

CDataBag& Data(const std::string& id) { return GetEntityForScript(id).GetData(); }

std::string EntityValue(const std::string& id, const std::string& key) {
  std::string value;
  Data(id).Get(key, value);
  return value;
}

// Decimal text only: the C library would also take "0x" hexadecimal, which
// the entity bag reads as the 0 before the x.
double DecimalNumber(const std::string& text) {
  size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at != std::string::npos && (text[at] == '+' || text[at] == '-')) ++at;
  if (at != std::string::npos && text.compare(at, 2, "0x") == 0) return 0;
  if (at != std::string::npos && text.compare(at, 2, "0X") == 0) return 0;
  return std::strtod(text.c_str(), nullptr);
}

// "<script name>_<suffix>" of the entity, read under the world lock.
std::string EntityFunctionName(const std::string& id, const std::string& suffix) {
  CScopedLock lock(GetWorldLock());
  return GetEntityForScript(id).GetScript() + "_" + suffix;
}

}  // namespace

namespace Q47 {

std::string q47world::getEntityScript(std::string id) { return GetEntityForScript(id).GetScript(); }

void q47world::setEntityScript(std::string id, std::string script) { GetEntityForScript(id).SetScript(script); }

// The entity's functions live in the process-wide script state, whichever
// state asks for the call. The script name is read under the world lock; the
// call runs without it.
bool q47world::callEntityScript(std::string id, std::string suffix) {
  const std::string name = EntityFunctionName(id, suffix);
  CScriptManager* manager = GetScriptManagerInstance();
  const CScriptManager::CEntry entry(*manager);
  manager->CallFunction(name, id);
  return true;
}

bool q47world::callEntityScript1(std::string id, std::string suffix, LuaHandle argument) {
  const std::string name = EntityFunctionName(id, suffix);
  CScriptManager* manager = GetScriptManagerInstance();
  const CScriptManager::CEntry entry(*manager);
  if (argument.GetState() == manager->GetLuaState())
    manager->CallFunction(name, id, argument);
  else  // a script thread's value lives in another state
    WithPlainCopy(argument, [&](const auto& plain) { manager->CallFunction(name, id, plain); });
  return true;
}

bool q47world::dataExistsEntity(std::string id, std::string key) { return Data(id).Has(key); }

std::string q47world::getEntityData(std::string id, std::string key) { return EntityValue(id, key); }

int q47world::getEntityDataInt(std::string id, std::string key) { return DecimalStringToInt(EntityValue(id, key)); }

float q47world::getEntityDataFloat(std::string id, std::string key) {
  return static_cast<float>(DecimalNumber(EntityValue(id, key)));
}

bool q47world::getEntityDataBool(std::string id, std::string key) {
  return DecimalStringToInt(EntityValue(id, key)) != 0;
}

void q47world::setEntityData(std::string id, std::string key, std::string value) { Data(id).Set(key, value); }

void q47world::setEntityDataInt(std::string id, std::string key, int value) {
  Data(id).Set(key, std::to_string(value));
}

void q47world::setEntityDataFloat(std::string id, std::string key, float value) {
  char text[512];
  snprintf(text, sizeof(text), "%f", static_cast<double>(value));
  Data(id).Set(key, text);
}

void q47world::setEntityDataBool(std::string id, std::string key, bool value) {
  Data(id).Set(key, value ? "1" : "0");
}

void q47world::deleteEntityData(std::string id, std::string key) { Data(id).Remove(key); }

void q47world::clearEntityData(std::string id) { Data(id).Clear(); }

int q47world::getEntityDataCount(std::string id) { return static_cast<int>(Data(id).GetEntries().size()); }

// Over a copy of the bag: the called function may delete the entry, clear the
// bag or delete the entity.
void q47world::forEachEntityData(std::string id, std::string functionName) {
  CDataBag::Entries entries;
  {
    CScopedLock lock(GetWorldLock());
    entries = Data(id).GetEntries();
  }
  for (const auto& entry : entries) {
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(functionName, id, entry.first, entry.second);
  }
}

}  // namespace Q47
