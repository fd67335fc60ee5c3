/*
 * Cuts a stored text at delimiters with one cursor, shared by the string and integer readers, that
 * moves forward until a new text resets it.
 */
#include "core/Tokenizer.h"

#include "core/Utilities.h"

CTokenizer::CTokenizer(const std::string& text) : m_text(text), m_position(0) {}

CTokenizer::~CTokenizer() = default;

void CTokenizer::SetText(const std::string& text) {
  m_text = text;
  m_position = 0;
}

std::string CTokenizer::NextToken(char delimiter) {
  if (m_position >= m_text.size()) return std::string();
  size_t found = m_text.find(delimiter, m_position);
  if (found == std::string::npos) found = m_text.size();
  std::string token = m_text.substr(m_position, found - m_position);
  // With "a,,b" the cursor goes 0, 2, 3, 4, and the second token is empty.
  m_position = found < m_text.size() ? found + 1 : found;
  return token;
}

int CTokenizer::NextInt(char delimiter) {
  std::string token = NextToken(delimiter);
  const char* blanks = " \t\r\n\v\f";
  // Trimmed because the "0x" test looks at the first two characters: " 0x10" would otherwise be
  // read as decimal and give 0.
  size_t first = token.find_first_not_of(blanks);
  token = first == std::string::npos ? std::string()
                                     : token.substr(first, token.find_last_not_of(blanks) - first + 1);
  return IntegerStringToInt(token);
}
