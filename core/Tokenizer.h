#pragma once

#include <string>

// A cursor over a text that hands out the pieces between delimiters
// (translation keys, key-map bindings).
class CTokenizer {
 public:
  explicit CTokenizer(const std::string& text = std::string());
  virtual ~CTokenizer();

  void SetText(const std::string& text);
  // The text up to the next delimiter (or the rest), and the cursor moves
  // past it; empty once the text is used up.
  std::string NextToken(char delimiter);
  // The next token without surrounding white space, read as "0x"
  // hexadecimal or as atoi reads it (IntegerStringToInt).
  int NextInt(char delimiter);

 private:
  std::string m_text;
  size_t m_position;
};
