#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/script/ScriptClassBinder.h"

// The reference in docs/api/: collects the modules bound into a script state
// (as that state's module catalogue), checks their rows' texts and writes one
// Markdown page per module and the README that indexes them.
class CApiReference : public ScriptModuleCatalog {
 public:
  struct Function {
    std::string name;
    std::string text;  // empty while unwritten
    bool hasText = false;
    std::vector<std::string> argumentTypes;
    std::string resultType;  // empty for none
  };
  struct Module {
    std::string name;
    std::string paragraph;
    bool rowTextsPending = false;
    std::vector<Function> functions;  // in the table's order
  };

  void AddModule(const char* globalName, const ScriptModuleText& text, const ScriptFunctionRow* const* rows,
                 size_t count) override;

  // One line per fault, naming the module and function: a text that breaks
  // the format or does not fit the signature, a function without text in a
  // module not marked pending, a name bound twice, a module without its
  // paragraph.
  std::vector<std::string> Problems() const;
  // Page file name -> its Markdown: "README.md" and "<module>.md".
  std::map<std::string, std::string> Pages() const;

 private:
  std::string ModulePage(const Module& module) const;
  std::string Readme() const;

  std::map<std::string, Module> m_modules;  // by name, the pages' order
};
