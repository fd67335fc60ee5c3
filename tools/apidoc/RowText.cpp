/*
 * Splits a row's text at its bars, takes the first field apart into named arguments and holds the
 * outcome against the function's signature. ParseRowText drives the helpers and stops at the first
 * fault, so a text with several faults reports one at a time. The problem texts are worded to
 * follow the name of the row, which the caller has to supply.
 */
#include "tools/apidoc/RowText.h"

#include <cctype>

namespace {

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Gives one field more than there are bars, so an empty text still yields one empty field.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    fields.push_back(Trimmed(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) return fields;
    start = bar + 1;
  }
}

// The cast is needed because isalpha is undefined for negative values, which a plain char can hold
// in UTF-8 text.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The length of "name:" at that position, or 0 when none starts there.
size_t NameLength(const std::string& text, size_t at) {
  if (at >= text.size() || !IsNameStart(text[at])) return 0;
  size_t end = at + 1;
  while (end < text.size() && IsNameChar(text[end])) ++end;
  // The colon must follow the name directly: "key :" starts no argument.
  return end < text.size() && text[end] == ':' ? end - at : 0;
}

bool ParseArguments(const std::string& field, std::vector<RowArgument>& arguments, std::string& problem) {
  if (field.empty()) return true;
  size_t start = 0;
  while (start < field.size()) {
    size_t nameLength = NameLength(field, start);
    // Only the first argument can fail here, since later starts were tested by the search below.
    if (nameLength == 0) {
      problem = "an argument does not start with \"name:\": \"" + field.substr(start) + "\"";
      return false;
    }
    // The meaning runs to the next "; name:" or to the end.
    size_t next = start + nameLength + 1;
    for (;;) {
      next = field.find("; ", next);
      // A semicolon without a name behind it stays in the meaning: "a: one; or two; b: three"
      // gives a "one; or two" and b "three".
      if (next == std::string::npos || NameLength(field, next + 2) != 0) break;
      // Without this step the search would find the same semicolon forever.
      next += 2;
    }
    RowArgument argument;
    argument.name = field.substr(start, nameLength);
    size_t meaningStart = start + nameLength + 1;
    argument.meaning =
        Trimmed(field.substr(meaningStart, next == std::string::npos ? std::string::npos : next - meaningStart));
    static const std::string kRequired = "required:";
    // The space is required, so "required:yes" remains an ordinary meaning.
    if (argument.meaning.compare(0, kRequired.size(), kRequired) == 0 &&
        (argument.meaning.size() == kRequired.size() || argument.meaning[kRequired.size()] == ' ')) {
      argument.required = true;
      argument.meaning = Trimmed(argument.meaning.substr(kRequired.size()));
    }
    // Checked after the mark is cut off, so "required:" alone is refused too.
    if (argument.meaning.empty()) {
      problem = "the argument " + argument.name + " has no meaning";
      return false;
    }
    arguments.push_back(argument);
    if (next == std::string::npos) break;
    start = next + 2;
  }
  return true;
}

}  // namespace

bool ParseRowText(const char* text, size_t argumentCount, bool returnsValue, RowText& row, std::string& problem) {
  // Clears what an earlier call left; after a failure the row may be partly filled.
  row = RowText();
  // The text must not be null, as it becomes a std::string here.
  std::vector<std::string> fields = Fields(text);
  if (fields.size() != 3 && fields.size() != 4) {
    problem = "has " + std::to_string(fields.size()) + " fields; a text has \"arguments | result | description\"" +
              " and optionally \"| errors\"";
    return false;
  }
  if (!ParseArguments(fields[0], row.arguments, problem)) return false;
  if (row.arguments.size() != argumentCount) {
    problem = "names " + std::to_string(row.arguments.size()) + " argument(s); the function takes " +
              std::to_string(argumentCount);
    return false;
  }
  row.result = fields[1];
  if (returnsValue && row.result.empty()) {
    problem = "says nothing of the result the function returns";
    return false;
  }
  if (!returnsValue && !row.result.empty()) {
    problem = "describes a result, but the function returns nothing";
    return false;
  }
  row.description = fields[2];
  if (row.description.empty() || row.description.back() != '.') {
    problem = "has no description ending in a full stop";
    return false;
  }
  // With three fields errors stays empty, which stands for none.
  if (fields.size() == 4) {
    row.errors = fields[3];
    if (row.errors.empty()) {
      problem = "has an empty errors field";
      return false;
    }
  }
  return true;
}
