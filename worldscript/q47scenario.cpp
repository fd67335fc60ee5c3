#include "worldscript/q47scenario.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptManager.h"
#include "host/Utilities.h"
#include "host/values/DataBag.h"
#include "world/ScenarioManager.h"

namespace {

CScenarioData& Scenario() { return GetScenarioManagerInstance()->GetData(); }

}  // namespace

namespace Q47 {

bool q47scenario::load(const char* directory, const char* name, const char* fileName) {
  return GetScenarioManagerInstance()->Load(directory, name, fileName);
}

bool q47scenario::save(const char* directory, const char* name, const char* fileName, LuaHandle mode) {
  return GetScenarioManagerInstance()->Save(directory, name, fileName, IsTextSaveMode(mode));
}

void q47scenario::unload() { GetScenarioManagerInstance()->Unload(); }

bool q47scenario::exists(const char* directory, const char* name) {
  return FileExists(std::string(directory) + name);
}

std::string q47scenario::getName() { return Scenario().GetName(); }

std::string q47scenario::getNameLong() { return Scenario().GetPath(); }

std::string q47scenario::getPath() { return Scenario().GetDirectory(); }

std::string q47scenario::getDataFilename() { return Scenario().GetFileName(); }

std::string q47scenario::getScriptName() { return Scenario().GetScriptName(); }

void q47scenario::setScriptName(const char* name) { Scenario().SetScriptName(name); }

bool q47scenario::dataExists(std::string key) {
  return Scenario().WithData([&](CDataBag& data) { return data.Has(key); });
}

std::string q47scenario::getData(std::string key) {
  return Scenario().WithData([&](CDataBag& data) {
    std::string value;
    data.Get(key, value);
    return value;
  });
}

int q47scenario::getDataInt(std::string key) {
  return Scenario().WithData([&](CDataBag& data) {
    int value = 0;
    data.GetInt(key, value);
    return value;
  });
}

double q47scenario::getDataFloat(std::string key) {
  return Scenario().WithData([&](CDataBag& data) {
    double value = 0.0;
    data.GetDouble(key, value);
    return value;
  });
}

bool q47scenario::getDataBool(std::string key) {
  return Scenario().WithData([&](CDataBag& data) {
    bool value = false;
    data.GetBool(key, value);
    return value;
  });
}

void q47scenario::setData(std::string key, std::string value) {
  Scenario().WithData([&](CDataBag& data) { data.Set(key, value); });
}

void q47scenario::setDataInt(std::string key, int value) {
  Scenario().WithData([&](CDataBag& data) { data.SetInt(key, value, false); });
}

void q47scenario::setDataFloat(std::string key, float value) {
  Scenario().WithData([&](CDataBag& data) { data.SetDouble(key, value); });
}

void q47scenario::setDataBool(std::string key, bool value) {
  Scenario().WithData([&](CDataBag& data) { data.SetBool(key, value); });
}

void q47scenario::deleteData(std::string key) {
  Scenario().WithData([&](CDataBag& data) { data.Remove(key); });
}

void q47scenario::clearData() {
  Scenario().WithData([](CDataBag& data) { data.Clear(); });
}

int q47scenario::getDataCount() {
  return Scenario().WithData([](CDataBag& data) { return static_cast<int>(data.GetEntries().size()); });
}

// The walk goes over a copy: the called functions may change the bag, and no
// scenario lock may be held while a script runs.
void q47scenario::forEachData(const char* functionName) {
  const CDataBag::Entries entries = Scenario().WithData([](CDataBag& data) { return data.GetEntries(); });
  const std::string name = functionName;
  for (const auto& entry : entries) {
    CScopedLock lock(m_scriptManager->GetLock());
    m_scriptManager->CallFunction(name, entry.first, entry.second);
  }
}

}  // namespace Q47

void RegisterScenarioModule(CScriptManager* manager) {
  using Q47::q47scenario;
  static const ScriptFunction<q47scenario> functions[] = {
      {"load", &q47scenario::load},
      {"save", &q47scenario::save},
      {"unload", &q47scenario::unload},
      {"exists", &q47scenario::exists},
      {"getName", &q47scenario::getName},
      {"getNameLong", &q47scenario::getNameLong},
      {"getPath", &q47scenario::getPath},
      {"getDataFilename", &q47scenario::getDataFilename},
      {"getScriptName", &q47scenario::getScriptName},
      {"setScriptName", &q47scenario::setScriptName},
      {"dataExists", &q47scenario::dataExists},
      {"getData", &q47scenario::getData},
      {"getDataInt", &q47scenario::getDataInt},
      {"getDataFloat", &q47scenario::getDataFloat},
      {"getDataBool", &q47scenario::getDataBool},
      {"setData", &q47scenario::setData},
      {"setDataInt", &q47scenario::setDataInt},
      {"setDataFloat", &q47scenario::setDataFloat},
      {"setDataBool", &q47scenario::setDataBool},
      {"deleteData", &q47scenario::deleteData},
      {"clearData", &q47scenario::clearData},
      {"getDataCount", &q47scenario::getDataCount},
      {"forEachData", &q47scenario::forEachData},
  };
  BindScriptModule(manager->GetLuaState(), manager->GetScenarioModule(), "Q47::q47scenario", "q47scenario",
                   functions);
}
