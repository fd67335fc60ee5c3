/*
 * Lets scripts load, save and unload the world, ask for its names, and keep their own values in
 * its data bag. The world functions go to the world manager, while the bag functions pass a lambda
 * to WithWorldData, which runs it under the world lock. Values are stored and read by key as text,
 * whole number, float or boolean. The walk over the bag copies the entries under that lock and
 * calls the script function with the lock released.
 */
#include <string>

#include "host/script/SaveMode.h"
#include "host/script/ScriptManager.h"
#include "core/Utilities.h"
#include "core/DataBag.h"
#include "physics/PhysicsEngine.h"
#include "world/WorldLock.h"
#include "world/WorldManager.h"
#include "worldscript/q47world.h"

namespace {

CWorldData& WorldData() { return GetWorldManagerInstance()->GetData(); }

// Runs `action` on the world's data bag with the world lock held: script
// threads may read while another writes. The action must not call scripts.
template <class Action>
auto WithWorldData(Action&& action) {
  CScopedLock lock(GetWorldLock());
  return action(WorldData().GetData());
}

}  // namespace

namespace Q47 {

bool q47world::load(const char* directory, const char* name, const char* fileName) {
  return GetWorldManagerInstance()->Load(directory, name, fileName);
}

bool q47world::save(const char* directory, const char* name, const char* fileName, LuaHandle mode) {
  return GetWorldManagerInstance()->Save(directory, name, fileName, IsTextSaveMode(mode));
}

void q47world::unload() {
  GetWorldManagerInstance()->Unload();
  GetPhysicsEngineInstance()->DeleteAllTypes(true);
}

bool q47world::exists(const char* directory, const char* name) {
  // The two are joined as they stand, so the directory must end in its separator: "worlds/" and
  // "a" give "worlds/a", but "worlds" gives "worldsa".
  return FileExists(std::string(directory) + name);
}

std::string q47world::getName() { return WorldData().GetName(); }

// The script names and the data's do not match: this one gives GetPath, and getPath below gives
// GetDirectory.
std::string q47world::getNameLong() { return WorldData().GetPath(); }

std::string q47world::getPath() { return WorldData().GetDirectory(); }

std::string q47world::getDataFilename() { return WorldData().GetFileName(); }

std::string q47world::getScriptName() { return WorldData().GetScriptName(); }

void q47world::setScriptName(const char* name) { WorldData().SetScriptName(name); }

bool q47world::dataExists(std::string key) {
  return WithWorldData([&](CDataBag& data) { return data.Has(key); });
}

std::string q47world::getData(std::string key) {
  return WithWorldData([&](CDataBag& data) {
    // Nothing is checked after Get: the empty text is what a script receives when Get writes
    // nothing. The typed getters below do the same with 0, 0.0 and false, and dataExists tells
    // such a stored value from a missing key.
    std::string value;
    data.Get(key, value);
    return value;
  });
}

int q47world::getDataInt(std::string key) {
  return WithWorldData([&](CDataBag& data) {
    int value = 0;
    data.GetInt(key, value);
    return value;
  });
}

double q47world::getDataFloat(std::string key) {
  return WithWorldData([&](CDataBag& data) {
    double value = 0.0;
    data.GetDouble(key, value);
    return value;
  });
}

bool q47world::getDataBool(std::string key) {
  return WithWorldData([&](CDataBag& data) {
    bool value = false;
    data.GetBool(key, value);
    return value;
  });
}

void q47world::setData(std::string key, std::string value) {
  WithWorldData([&](CDataBag& data) { data.Set(key, value); });
}

void q47world::setDataInt(std::string key, int value) {
  WithWorldData([&](CDataBag& data) { data.SetInt(key, value, false); });
}

void q47world::setDataFloat(std::string key, float value) {
  // The float is widened to a double here, so 0.1 is passed to the bag as about 0.1000000015.
  WithWorldData([&](CDataBag& data) { data.SetDouble(key, value); });
}

void q47world::setDataBool(std::string key, bool value) {
  WithWorldData([&](CDataBag& data) { data.SetBool(key, value); });
}

void q47world::deleteData(std::string key) {
  WithWorldData([&](CDataBag& data) { data.Remove(key); });
}

void q47world::clearData() {
  WithWorldData([](CDataBag& data) { data.Clear(); });
}

int q47world::getDataCount() {
  return WithWorldData([](CDataBag& data) { return static_cast<int>(data.GetEntries().size()); });
}

// The walk goes over a copy: the called functions may change the bag, and no
// world lock may be held while a script runs.
void q47world::forEachData(const char* functionName) {
  const CDataBag::Entries entries = WithWorldData([](CDataBag& data) { return data.GetEntries(); });
  // Copied before the first call, so the loop does not depend on the caller's buffer while scripts
  // run.
  const std::string name = functionName;
  // An entry removed or changed during the walk is still passed with its old value, and one added
  // is not visited.
  for (const auto& entry : entries) {
    const CScriptManager::CEntry inside(*m_scriptManager);
    m_scriptManager->CallFunction(name, entry.first, entry.second);
  }
}

}  // namespace Q47
