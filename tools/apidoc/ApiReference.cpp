/*
 * Turns the function tables of script modules into Markdown reference pages and a list of faults
 * in their texts. AddModule copies each table into plain strings under the module's name, so it
 * has to run for all modules before Problems or Pages is asked. Both of those read only the copies
 * and parse a row's text afresh on each use. A text that does not parse is a fault in the one and
 * shows as not described in the other, so pages can still be written while texts are incomplete.
 */
#include "tools/apidoc/ApiReference.h"

#include <cctype>
#include <set>

#include "tools/apidoc/RowText.h"

namespace {

// Trailing arguments that take any value may be left out: the binding passes
// nil for a missing one. One whose row says the function refuses nil there
// ("required: ") ends the run.
size_t FirstOptional(const std::vector<std::string>& types, const std::vector<RowArgument>& arguments) {
  size_t first = types.size();
  // Walks back from the end, as only a trailing run can be left out. Types string, any, any give
  // 1, so the last two are optional; if the second argument is marked required, the result is 2.
  // Without parsed arguments the size check lets the types alone decide.
  while (first > 0 && types[first - 1] == "any" &&
         !(first - 1 < arguments.size() && arguments[first - 1].required))
    --first;
  return first;
}

// Markdown renderers commonly build a heading's link target in lower case, so the table's links
// must do the same. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF.
std::string Anchor(const std::string& name) {
  std::string anchor;
  for (char c : name) anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return anchor;
}


// The argument count and the presence of a result come from the signature, so a text is also
// refused when it does not fit its function.
bool Parse(const CApiReference::Function& function, RowText& row, std::string& problem) {
  return ParseRowText(function.text.c_str(), function.argumentTypes.size(), !function.resultType.empty(), row,
                      problem);
}

}  // namespace

void CApiReference::AddModule(const char* globalName, const ScriptModuleText& text,
                              const ScriptFunctionRow* const* rows, size_t count) {
  Module module;
  module.name = globalName;
  if (text.paragraph != nullptr) module.paragraph = text.paragraph;
  module.rowTextsPending = text.rowTextsPending;
  for (size_t i = 0; i < count; ++i) {
    Function function;
    function.name = rows[i]->name;
    // Kept apart from the text itself so that a row without text differs from one with an empty
    // text, which is still parsed and checked.
    function.hasText = rows[i]->text != nullptr;
    if (function.hasText) function.text = rows[i]->text;
    // The list of types has no count and ends at a null pointer.
    for (const char* const* type = rows[i]->argumentTypes; *type != nullptr; ++type)
      function.argumentTypes.push_back(*type);
    if (rows[i]->resultType != nullptr) function.resultType = rows[i]->resultType;
    module.functions.push_back(function);
  }
  // Adding a module under a name already present replaces the earlier one.
  m_modules[module.name] = module;
}

std::vector<std::string> CApiReference::Problems() const {
  std::vector<std::string> problems;
  for (const auto& [name, module] : m_modules) {
    if (module.paragraph.empty() && !module.rowTextsPending)
      problems.push_back(name + ": the module has no paragraph of text");
    std::set<std::string> seen;
    for (const Function& function : module.functions) {
      const std::string where = name + ":" + function.name;
      // A second row of the same name replaces the first one's closure.
      if (!seen.insert(function.name).second) problems.push_back(where + ": bound by more than one row");
      if (!function.hasText) {
        // A pending module is excused only for absent texts; any text it does have is still
        // checked below.
        if (!module.rowTextsPending) problems.push_back(where + ": the row has no text");
        continue;
      }
      RowText row;
      std::string problem;
      if (!Parse(function, row, problem)) problems.push_back(where + ": the row's text " + problem);
    }
  }
  return problems;
}

std::map<std::string, std::string> CApiReference::Pages() const {
  std::map<std::string, std::string> pages;
  pages["README.md"] = Readme();
  for (const auto& [name, module] : m_modules) pages[name + ".md"] = ModulePage(module);
  return pages;
}

std::string CApiReference::ModulePage(const Module& module) const {
  std::string page = "# " + module.name + "\n\n";
  page += "<!-- Written by tools/apidoc from the module's function table; edit the rows, not this page. -->\n\n";
  if (!module.paragraph.empty()) page += module.paragraph + "\n\n";
  if (module.rowTextsPending)
    page += "The descriptions of this module are still being written: a function marked *not described yet* "
            "shows its script types only.\n\n";
  page += "See [the README](README.md) for the types and for the errors every function shares.\n\n";

  page += "| Function | What it does |\n|---|---|\n";
  for (const Function& function : module.functions) {
    RowText row;
    std::string problem;
    const bool described = function.hasText && Parse(function, row, problem);
    page += "| [" + function.name + "](#" + Anchor(function.name) + ") | " +
            (described ? row.description : std::string("*not described yet*")) + " |\n";
  }

  for (const Function& function : module.functions) {
    RowText row;
    std::string problem;
    const bool described = function.hasText && Parse(function, row, problem);
    const size_t optional = FirstOptional(function.argumentTypes, row.arguments);
    std::string call = module.name + ":" + function.name + "(";
    std::string arguments;
    for (size_t i = 0; i < function.argumentTypes.size(); ++i) {
      // Names and meanings are read from the row only after a successful parse, since otherwise it
      // need not hold an entry for each argument. Placeholders count from 1: arg1, arg2.
      const std::string name = described ? row.arguments[i].name : "arg" + std::to_string(i + 1);
      // Each optional argument opens a bracket before its comma, and all are closed together after
      // the loop. Arguments a, b, c with the last two optional give (a[, b[, c]]).
      if (i >= optional) call += "[";
      call += (i > 0 ? ", " : "") + name;
      const std::string type = function.argumentTypes[i] + (i >= optional ? ", may be left out" : "");
      arguments += "- `" + name + "` (" + type + ")" + (described ? ": " + row.arguments[i].meaning : "") + "\n";
    }
    call += std::string(function.argumentTypes.size() - optional, ']') + ")";

    page += "\n## " + function.name + "\n\n`" + call + "`\n\n";
    page += (described ? row.description : std::string("*Not described yet.*")) + "\n\n";
    page += arguments;
    if (function.resultType.empty())
      page += "- Returns nothing.\n";
    else
      page += "- Returns (" + function.resultType + ")" + (described ? ": " + row.result : std::string()) + "\n";
    if (described && !row.errors.empty()) page += "- Errors: " + row.errors + "\n";
  }
  return page;
}
