/*
 * Checks the two steps that turn script function tables into reference pages: parsing one row's
 * text against its function's signature, and collecting whole modules into problems and pages. The
 * row tests call the parser directly. The reference tests build a Module of rows, pass its row
 * pointers to AddModule and then read Problems for complaints or Pages for Markdown keyed by file
 * name. Page checks search for fragments, so text around them may change without breaking a test,
 * while spacing and punctuation inside them are fixed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/apidoc/ApiReference.h"
#include "tools/apidoc/RowText.h"

namespace {

struct RowCase {
  const char* text;
  size_t argumentCount;
  bool returnsValue;
  bool valid;
};

TEST(RowTextTest, TextsAreCheckedAgainstTheFormatAndTheSignature) {
  // A text has the fields arguments | result | description, then optionally errors. A semicolon
  // starts a new argument only where a name and colon follow: in the third case "a semicolon" has
  // no colon, so it stays in b's meaning and the count is 2.
  const RowCase cases[] = {
      {"text: the line | | Writes the line.", 1, false, true},
      {" | the name | Returns the name.", 0, true, true},
      {"a: first; b: second, with; a semicolon | true | Joins them. | \"No such thing.\"", 2, true, true},
      {"a: first | | Does it.", 2, false, false},           // an argument missing
      {"a: first; b: second | | Does it.", 1, false, false}, // one too many
      {"a: first | | Does it.", 1, true, false},            // the result left out
      {"a: first | true | Does it.", 1, false, false},      // a result of nothing
      {"a: first | | Does it", 1, false, false},            // no full stop
      {"a: first | | ", 1, false, false},                   // no description
      {"a: first | Does it.", 1, false, false},             // a field missing
      {"a: first | | Does it. | ", 1, false, false},        // empty errors
      {"the first | | Does it.", 1, false, false},          // no name
      {"a: | | Does it.", 1, false, false},                 // no meaning
      {"a: x | | Does it. | one | two", 1, false, false},   // a "|" too many
  };
  for (const RowCase& c : cases) {
    RowText row;
    std::string problem;
    EXPECT_EQ(ParseRowText(c.text, c.argumentCount, c.returnsValue, row, problem), c.valid) << c.text;
    // The problem is filled exactly when the text is refused; it is a fresh string per case, so no
    // earlier message can leak in.
    EXPECT_EQ(problem.empty(), c.valid) << c.text;
  }
}

TEST(RowTextTest, FieldsAreSplitIntoTheirParts) {
  RowText row;
  std::string problem;
  ASSERT_TRUE(ParseRowText("first: a \"x y z\" vector; nil for none; second: a count | the sum | Adds. | \"Bad.\"",
                           2, true, row, problem))
      << problem;
  ASSERT_EQ(row.arguments.size(), 2u);
  EXPECT_EQ(row.arguments[0].name, "first");
  EXPECT_EQ(row.arguments[0].meaning, "a \"x y z\" vector; nil for none");
  EXPECT_EQ(row.arguments[1].name, "second");
  EXPECT_EQ(row.arguments[1].meaning, "a count");
  EXPECT_EQ(row.result, "the sum");
  EXPECT_EQ(row.description, "Adds.");
  EXPECT_EQ(row.errors, "\"Bad.\"");
  EXPECT_FALSE(row.arguments[0].required);

  // "required: " is taken off the meaning and marks the argument
  ASSERT_TRUE(ParseRowText("input: required: the bytes | the hash | Hashes.", 1, true, row, problem)) << problem;
  EXPECT_TRUE(row.arguments[0].required);
  EXPECT_EQ(row.arguments[0].meaning, "the bytes");
  // The mark alone leaves no meaning for the argument, so the text is refused.
  EXPECT_FALSE(ParseRowText("input: required: | the hash | Hashes.", 1, true, row, problem));
}

// A module class whose functions are only ever described, never called.
class Described {
 public:
  // Only the signatures count. The page tests expect const char* as string, double and int as
  // number, bool as boolean and LuaHandle as any; a trailing LuaHandle may also be left out of a
  // call unless its text says required.
  int count(const char* name, LuaHandle format) { return 0; }
  void set(double value, bool flag) {}
  std::string name() const { return std::string(); }
  int hash(LuaHandle input) { return 0; }
  bool pair(LuaHandle first, LuaHandle second, LuaHandle third) { return true; }
};

struct Module {
  std::vector<ScriptFunction<Described>> rows;
  // Points into this module's own vector, so a change to rows can leave the result dangling and
  // callers then have to ask again. The caller also keeps the returned vector, as AddModule is
  // passed its data().
  std::vector<const ScriptFunctionRow*> Pointers() const {
    std::vector<const ScriptFunctionRow*> pointers;
    for (const auto& row : rows) pointers.push_back(&row);
    return pointers;
  }
};

// Both variants bind the same three functions, so a difference in the outcome comes from the texts
// alone.
Module SampleModule(bool withTexts) {
  Module module;
  if (withTexts) {
    module.rows = {
        {"count", &Described::count, "name: what to count; format: a save mode | how many | Counts."},
        {"set", &Described::set, "value: the value; flag: whether | | Sets."},
        {"name", &Described::name, " | the name | Names it."},
    };
  } else {
    module.rows = {{"count", &Described::count}, {"set", &Described::set}, {"name", &Described::name}};
  }
  return module;
}

// Matches a part of a message, so a test can name just the row, such as "sample:count", or the
// complaint as well.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
  for (const std::string& problem : problems)
    if (problem.find(text) != std::string::npos) return true;
  return false;
}

TEST(ApiReferenceTest, RowsWithoutTextFailOnlyInModulesNotMarkedPending) {
  const Module module = SampleModule(false);
  const auto rows = module.Pointers();

  CApiReference complete;
  complete.AddModule("sample", ScriptModuleText("A sample."), rows.data(), rows.size());
  const auto problems = complete.Problems();
  EXPECT_TRUE(Mentions(problems, "sample:count"));
  EXPECT_TRUE(Mentions(problems, "sample:set"));
  EXPECT_TRUE(Mentions(problems, "sample:name"));

  // The same rows with only the pending mark added: the mark alone silences all three complaints.
  CApiReference pending;
  pending.AddModule("sample", ScriptModuleText("A sample.", ScriptRowTextsPending()), rows.data(), rows.size());
  EXPECT_TRUE(pending.Problems().empty());
}

TEST(ApiReferenceTest, ADescribedModuleHasNoProblemUnlessANameIsBoundTwiceOrTheParagraphIsMissing) {
  Module module = SampleModule(true);
  auto rows = module.Pointers();
  CApiReference reference;
  reference.AddModule("sample", ScriptModuleText("A sample."), rows.data(), rows.size());
  EXPECT_TRUE(reference.Problems().empty());

  module.rows.push_back({"set", &Described::set, "value: again; flag: again | | Sets again."});
  // The push_back above may have moved the rows, so the old pointers are not used again.
  rows = module.Pointers();
  // Added under the same name to the same reference, now with "set" twice and without a paragraph;
  // each is a problem of its own.
  reference.AddModule("sample", ScriptModuleText(), rows.data(), rows.size());
  const auto problems = reference.Problems();
  EXPECT_TRUE(Mentions(problems, "sample:set: bound by more than one row"));
  EXPECT_TRUE(Mentions(problems, "sample: the module has no paragraph"));
}

TEST(ApiReferenceTest, PagesGiveTheSignaturesTypesAndTheRowsTexts) {
  const Module module = SampleModule(true);
  const auto rows = module.Pointers();
  CApiReference reference;
  reference.AddModule("sample", ScriptModuleText("A sample. More of it."), rows.data(), rows.size());
  const auto pages = reference.Pages();
  ASSERT_EQ(pages.count("sample.md"), 1u);
  const std::string& page = pages.at("sample.md");
  // The last parameter is an unmarked LuaHandle, so it is bracketed; set's trailing flag is a bool
  // and stays plain.
  EXPECT_NE(page.find("`sample:count(name[, format])`"), std::string::npos) << page;
  EXPECT_NE(page.find("- `name` (string): what to count"), std::string::npos) << page;
  EXPECT_NE(page.find("- `format` (any, may be left out): a save mode"), std::string::npos) << page;
  EXPECT_NE(page.find("- Returns (number): how many"), std::string::npos) << page;
  EXPECT_NE(page.find("- `value` (number): the value"), std::string::npos) << page;
  EXPECT_NE(page.find("- `flag` (boolean): whether"), std::string::npos) << page;
  EXPECT_NE(page.find("`sample:set(value, flag)`\n\nSets.\n"), std::string::npos) << page;
  EXPECT_NE(page.find("- Returns (string): the name"), std::string::npos) << page;
  ASSERT_EQ(pages.count("README.md"), 1u);
  // The index row keeps the first sentence alone: "More of it." is dropped.
  EXPECT_NE(pages.at("README.md").find("| [sample](sample.md) | A sample. |"), std::string::npos);
}

// A row's text and a module's paragraph may link to the guide: the links come
// through whole, also where the index keeps a paragraph's first sentence only.
TEST(ApiReferenceTest, LinksInRowsAndParagraphsReachThePagesWhole) {
  Module module;
  module.rows = {
      {"count", &Described::count,
       "name: what to count ([Names. All of them](../guide/names.md#names)); format: a save mode | how many; see "
       "[saves](../guide/files.md#saves) | Counts ([how](../guide/count.md#a-count)). | raised as [errors. "
       "Are](../guide/errors.md) told"},
  };
  const auto rows = module.Pointers();
  CApiReference reference;
  // The paragraph's first ". " lies inside the link's label, so the sentence must end after the
  // closing bracket instead; cutting at the first full stop would leave "A sample (see [the
  // guide." and a broken link.
  reference.AddModule("sample", ScriptModuleText("A sample (see [the guide. Its start](../guide.md)). More of it."),
                      rows.data(), rows.size());
  EXPECT_TRUE(reference.Problems().empty());
  const auto pages = reference.Pages();
  const std::string& page = pages.at("sample.md");
  EXPECT_NE(page.find("| [count](#count) | Counts ([how](../guide/count.md#a-count)). |"), std::string::npos) << page;
  EXPECT_NE(page.find("- `name` (string): what to count ([Names. All of them](../guide/names.md#names))\n"),
            std::string::npos)
      << page;
  // The semicolon in the result field is plain text: only the argument field is split at
  // semicolons.
  EXPECT_NE(page.find("- Returns (number): how many; see [saves](../guide/files.md#saves)\n"), std::string::npos)
      << page;
  EXPECT_NE(page.find("- Errors: raised as [errors. Are](../guide/errors.md) told\n"), std::string::npos) << page;
  EXPECT_NE(pages.at("README.md").find("| [sample](sample.md) | A sample (see [the guide. Its start](../guide.md)). |"),
            std::string::npos)
      << pages.at("README.md");
}

TEST(ApiReferenceTest, ATrailingArgumentTheFunctionRefusesAsNilIsNotOfferedToBeLeftOut) {
  Module module;
  // pair shows where the brackets begin. second is marked required, so first, which comes before
  // it, cannot be left out either although it is unmarked; only third is optional, giving (first,
  // second[, third]).
  module.rows = {
      {"hash", &Described::hash, "input: required: the bytes | the hash | Hashes."},
      {"pair", &Described::pair, "first: a value; second: required: another; third: nil or a third | true | Pairs."},
  };
  const auto rows = module.Pointers();
  CApiReference reference;
  reference.AddModule("sample", ScriptModuleText("A sample."), rows.data(), rows.size());
  EXPECT_TRUE(reference.Problems().empty());
  const std::string page = reference.Pages().at("sample.md");
  EXPECT_NE(page.find("`sample:hash(input)`"), std::string::npos) << page;
  EXPECT_NE(page.find("- `input` (any): the bytes\n"), std::string::npos) << page;
  EXPECT_NE(page.find("`sample:pair(first, second[, third])`"), std::string::npos) << page;
  EXPECT_NE(page.find("- `first` (any): a value\n"), std::string::npos) << page;
  EXPECT_NE(page.find("- `second` (any): another\n"), std::string::npos) << page;
  EXPECT_NE(page.find("- `third` (any, may be left out): nil or a third\n"), std::string::npos) << page;
}

}  // namespace
