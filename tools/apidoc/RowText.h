#pragma once

#include <string>
#include <vector>

// One row's text of a script module's function table, as the reference reads
// it. The text is one line with three or four fields, split by "|":
//
//   "ARGUMENTS | RESULT | DESCRIPTION"
//   "ARGUMENTS | RESULT | DESCRIPTION | ERRORS"
//
//   ARGUMENTS    one "name: meaning" per parameter of the member function, in
//                its order, separated by "; " (an argument starts at each
//                "; name:"); empty when the function takes none.
//   RESULT       what the result means; empty exactly when the function
//                returns nothing.
//   DESCRIPTION  what the function does, in a sentence ending in a full stop.
//   ERRORS       the errors the function raises itself, beyond the argument
//                errors every function shares: each briefly, with its own
//                text in double quotes where it has a fixed one.
//
// The script types come from the member function's signature, never from the
// text: say what a value means (units, ranges, what nil or false stands for).
// An argument of type any that the function does not take as nil, though it
// stands at the end of the list, starts its meaning with "required: " (which
// the page leaves out): the page then does not offer to leave it out.
//
// For example:
//
//   {"setGravity", &q47physics::setGravity, "gravity: \"x y z\" in m/s² | | Sets the world's gravity."},
//   {"getName", &q47state::getName, " | the state's name | Returns the running state's name."},
//
// A text holds no "|" but its separators.
struct RowArgument {
  std::string name;
  std::string meaning;
  bool required = false;  // the meaning began with "required: "
};

struct RowText {
  std::vector<RowArgument> arguments;
  std::string result;
  std::string description;
  std::string errors;
};

// Reads the text of a function taking argumentCount parameters that returns a
// value or not; false with the reason in `problem` when the text does not
// follow the format or does not fit the signature.
bool ParseRowText(const char* text, size_t argumentCount, bool returnsValue, RowText& row, std::string& problem);
