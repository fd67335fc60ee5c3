// The reference's index page: what holds for every module, the list of
// modules, and how the pages are made.
#include "tools/apidoc/ApiReference.h"

namespace {

// Raw literal: quotes and backslashes go to the page as typed, and a closing parenthesis directly
// followed by a double quote would end it. It stops right after the table's separator row, without
// a blank line, because Readme appends the module rows there and a blank line would cut them off
// from their heading. The number of modules in the text is typed by hand and does not follow
// m_modules. The page's note sends readers to the rows, but text outside the module rows is
// changed in these three constants.
const char kIntroduction[] = R"(# Script module reference

<!-- Written by tools/apidoc from the modules' function tables; edit the rows, not this page. -->

Scripts reach the host through module objects: fifteen that every script state has, and `q47io`, the
file-system extension that a script loads with `q47app:loadExtension("q47io")`. A module function is called
with the method syntax, the module object first:

<!-- checked: ../../tests/scripts/host/guide_reference.q47script -->
```lua
q47log:write("hello")
local name = q47state:getName()
```

Each page lists a module's functions in the order of its table: how the call looks, what it does, each
argument with its script type and meaning, the result, and the errors the function raises itself.

## Modules

| Module | What it is |
|---|---|
)";

// The line break after the opening parenthesis puts a blank line behind the last module row, which
// ends the Markdown table before the next heading. The limits and error texts here are copies that
// nothing computes, so a change in the binding has to be repeated here. As a worked number, 3e9
// becomes 2147483647 for a signed integer but stays 3000000000 for an unsigned one, since it lies
// between 2147483648 and 4294967295. Error texts that hold a backquote stand between double
// backquotes, as a single one would end the code span early.
const char kConventions[] = R"(
## Types

The types of arguments and results come from the functions' signatures in the host.

| Type | As an argument | As a result |
|---|---|---|
| number | a number; where the host takes an integer, the number is truncated toward zero and held at -2147483648 and 2147483647 beyond them (3e9 is 2147483647; an unsigned integer also takes 2147483648 to 4294967295 as they are, and holds at 4294967295 beyond), and not a number is refused ([Numbers taken as integers](../guide/language.md#numbers-taken-as-integers)) | a number |
| string | a string; a number is not turned into one | a string (nil only where the function says so) |
| boolean | `true` or `false`; nil and other values are refused | `true` or `false` |
| wide string | a wide string (an `L"..."` literal, the `wstring` library) | a wide string, or nil where the function says so |
| table | a table | a new table |
| any | any value; a missing argument counts as nil | whatever the function says |

An argument of type *any* at the end of the list that the page marks "may be left out" (shown in brackets
in the call) is taken as nil when it is missing; every other argument must be given. Arguments beyond those
listed are ignored.

## Errors every function shares

The binding checks every argument before the function runs. These errors are script errors: `pcall`
catches them, and they carry the position of the call.

| Error text | When |
|---|---|
| ``bad argument #N to `NAME' (bad argument)`` | argument N (counted after the module object) is missing or not of its listed type |
| ``bad argument #N to `NAME' (number has no integer representation)`` | argument N is not a number (0/0) where the host takes an integer |
| ``bad argument #1 to `NAME' (must be userdata or a table with a userdata member called __object)`` | the function was called with `.` in place of `:`, so the module object is missing |
| ``bad argument #1 to `NAME' (not the module object of this function)`` | the first argument is another module's object |
| `The table does not have a userdata member called __object.` | the first argument is a table without the module object in `__object` |
| `The module object of this function no longer exists.` | a call while the script state closes (a finalizer) |
| `not enough memory` | the host ran out of memory during the call |

The errors listed under a function are the host's own errors (engine errors). They are not caught by
`pcall`: they end the script function that the host called (an event handler, a state's run function, a
function started with `q47app:callScript`) and are offered to the handler named after that function with
`_OnError` appended, which receives the message and returns true when it has handled it. An error that no
handler takes ends the program with exit code 3.

## Numbers of live objects

Texture locks and videos (q47graphics), waypoint navigators (q47world) and message handles (q47net) are
numbers that the host gives, counting up and never given twice; 0 stands for none. A number that names no
live object (one never given, or one whose object is gone) is an engine error that names the function, such as
"[q47graphics::textureGetPixel] Not a live texture lock handle: N" or "Not a live waypoint navigator handle: N":
it reaches the caller's `_OnError` handler, and `pcall` does not catch it. So does a navigator's search whose
goal or waypoints are gone. The reads and writes of a message handle whose connection was destroyed fail as on a
closed connection instead.

## Rules told once

What many functions share is told once, in the guide:

- values as strings, and screen positions as fractions of the screen:
  [Values](../guide/values.md#values-as-strings);
- numbers taken as integers: [The script language](../guide/language.md#numbers-taken-as-integers);
- engine errors, `_OnError` handlers and `pcall`: [Errors](../guide/errors.md#pcall-does-not-catch-engine-errors);
- running out of memory: [Errors](../guide/errors.md#out-of-memory);
- files written beside the file they replace, and what a text file can hold:
  [Files](../guide/files.md#writing-beside-a-file);
- other threads' code inside a script state, and waiting to enter one:
  [How a script runs](../guide/running.md#sharing-data-between-threads).
)";

// Explains to authors of rows the format that ParseRowText enforces, so a change of the fields,
// the "; name:" separator or the "required: " mark belongs in both places. In the setGravity
// example the two bars with only a space between them give an empty result field, which is right
// only for a function that returns nothing. The backslashes before the quotes in the examples
// reach the page, since a raw literal keeps them, and so show the rows as they are typed in C++
// source.
const char kMaking[] = R"(
## How this reference is made

The pages are written by `q47apidoc` (in `tools/apidoc/`) from the rows of the modules' function tables, so
they list exactly the functions that are registered, with the script types of their C++ signatures. A row
is a script name, the member function and its text:

```cpp
{"getOption", &q47app::getOption,
 "section: the option's section; key: its name | the option's text; \"\" when absent | Reads an option as text."},
{"setGravity", &q47physics::setGravity, "gravity: \"x y z\" in m/s² | | Sets the world's gravity."},
{"forEachEntity", &q47world::forEachEntity, ScriptOwnLocking(),
 "functionName: the name of a global function, called with each id | | Calls the function once per entity."},
```

The text is one line of three or four fields split by `|`:

- **arguments**: one `name: meaning` per parameter of the member function, in its order, separated by `; `
  (each argument starts at `; name:`); empty when the function takes none. Say what the value means: units,
  ranges, the form of value strings (`"x y z"`), what nil or false stands for. The type is not written: it
  comes from the signature. Arguments of type *any* at the end of the list are offered as ones that may be
  left out; one that the function refuses as nil starts its meaning with `required: `, which the page leaves
  out; then neither it nor an argument before it is offered.
- **result**: what the result means; empty exactly when the function returns nothing.
- **description**: what the function does, in one sentence ending in a full stop.
- **errors** (optional): the errors the function raises itself, found in its implementation (its
  `CQ47Error` texts and those of the engine calls it makes), beyond the errors every function shares: each
  briefly, with its fixed text in double quotes. Leave the field out when there are none.

A text holds no `|` but its separators. It may hold Markdown links, written relative to `docs/api/` (a guide
section is `[Saves](../guide/files.md#writing-beside-a-file)`, another entry `[load](q47world.md#load)`):
a rule many functions share is told once, in the guide or above, and their rows link to it; the `docs/guide`
test checks that every link of these pages leads somewhere. Rows that a macro makes (q47world's per-kind functions, in
`worldscript/q47worldKindTable.h`) carry their text in the macro, with the kind pasted in by the
preprocessor (`"Counts the " #Stem " entities."`), so one text serves every kind.

Each module passes one paragraph beside its table, to
`BindScriptModule`: what the module is and its conventions (value strings, ids, units). The index above shows
its first sentence, up to the first full stop outside brackets and parentheses, so that a link stays whole;
keep that sentence a summary, and put links to shared rules in the sentences after it. A module whose rows
are still being described passes `ScriptRowTextsPending()` with its paragraph; remove it once every row has a
text.

`ctest -R docs/api` fails when a row of a module not marked pending has no text, when a text breaks the
format or does not fit its function's signature (a wrong number of arguments, a result for a function that
returns nothing), when a name is bound twice, or when these pages differ from what the rows give. After
changing rows, write the pages anew with `cmake --build build --target apidoc` and commit them.
)";

}  // namespace

namespace {

// The first sentence of a paragraph: up to the first ". " that stands outside
// brackets and parentheses, so that a link's text or address stays whole.
std::string FirstSentence(const std::string& paragraph) {
  // One counter serves square brackets and parentheses alike; it does not check that a closing one
  // matches the kind that was opened. In a link it falls to 0 between the text and the address and
  // rises again at once.
  int depth = 0;
  // Stops one character early so that the look at i + 1 stays inside the text. The sum stands on
  // the left because size() - 1 would wrap round for an empty paragraph.
  for (size_t i = 0; i + 1 < paragraph.size(); ++i) {
    const char c = paragraph[i];
    if (c == '[' || c == '(') ++depth;
    // A closing bracket without an opening one is ignored. If the depth fell below 0, the test for
    // 0 would fail at the full stops that follow: "a) Reads files. More." still gives "a) Reads
    // files."
    if ((c == ']' || c == ')') && depth > 0) --depth;
    // The space must follow, so the stops in "1.5" or "q47io.md" end nothing, while an
    // abbreviation does: "Reads e.g. maps. More." is cut to "Reads e.g." A line break after the
    // stop does not count as a space. The result keeps the stop and drops the space.
    if (c == '.' && paragraph[i + 1] == ' ' && depth == 0) return paragraph.substr(0, i + 1);
  }
  // Reached when the only full stop is the last character, when there is none, or when an unclosed
  // bracket holds the depth above 0 to the end. The whole paragraph then serves as the summary.
  return paragraph;
}

}  // namespace

// Builds the page in memory and writes no file. The order of the parts matters: the closing part
// speaks of the index and the shared rules as standing above it.
std::string CApiReference::Readme() const {
  std::string page = kIntroduction;
  // The rows follow the iteration order of m_modules. Without modules the table keeps its heading
  // and has no rows.
  for (const auto& [name, module] : m_modules) {
    // A module without a paragraph still gets its row, with a note in italics in place of an empty
    // cell.
    std::string summary =
        module.paragraph.empty() ? std::string("*not described yet*") : FirstSentence(module.paragraph);
    // The name serves as link text and, with ".md", as the address, so the module's page must lie
    // beside this one under that name. The summary goes in unescaped: the first sentence must hold
    // no vertical bar or line break, or the row falls apart. A module q47log with "Writes the log.
    // More." gives "| [q47log](q47log.md) | Writes the log. |".
    page += "| [" + name + "](" + name + ".md) | " + summary + " |\n";
  }
  page += kConventions;
  page += kMaking;
  return page;
}
