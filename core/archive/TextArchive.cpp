/*
 * Stores values as text tokens on one FILE stream. Writes go out through Print; reads first call
 * SkipWhitespaceAndComments, which stops on a token's first character, then take the token with
 * ReadRun for strings or fscanf for the rest. The value writers add no separators, so callers must
 * put WriteSpaces or NewLine between values or two tokens run together. ReadsBackAs mirrors the
 * string reader's rules on the writing side, so the two must change together.
 */
#include "core/archive/TextArchive.h"

#include <cctype>
#include <cstdarg>

#include "core/Q47Error.h"

CTextArchive::CTextArchive(const std::string& fileName, bool write, const std::string& typeTag,
                           unsigned int version, CTranslationHook* hook)
    : CFileArchive(fileName, hook), m_iLine(1), m_iIndentation(0) {
  // The header steps run here and not in the base constructor, because virtual calls reach this
  // class's Write and Read only once the base part is built.
  if (write) {
    OpenFile("w");
    WriteHeader(typeTag, version);
  } else {
    OpenFile("r");
    ReadHeader(typeTag, version);
  }
}

CTextArchive::CTextArchive(std::FILE* file, const std::string& fileName, const std::string& typeTag,
                           unsigned int version, CTranslationHook* hook)
    : CFileArchive(fileName, hook), m_iLine(1), m_iIndentation(0) {
  // Must come before WriteHeader, since Print writes nothing while m_pFile is null.
  m_pFile = file;
  WriteHeader(typeTag, version);
}

CTextArchive::~CTextArchive() = default;

bool CTextArchive::Print(const char* format, ...) {
  if (!m_pFile) return false;
  va_list args;
  va_start(args, format);
  int written = vfprintf(m_pFile, format, args);
  va_end(args);
  // vfprintf gives a negative number on an error and 0 when nothing was printed; both count as
  // failure.
  return written > 0;
}

namespace {

// Plain char may be signed, and isspace is defined only for EOF and unsigned char values, hence
// the cast.
bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Whether the reader gives `value` back from exactly `written`, and nothing
// more: the format has no escapes, so a value that begins with white space
// inside its quotes, begins with a quote, or looks like a comment would come
// back changed and take the tokens after it along.
bool ReadsBackAs(const std::string& written, const std::string& value) {
  if (written.compare(0, 2, "//") == 0 || written.compare(0, 2, "/*") == 0) return false;
  size_t end = 0;
  while (end < written.size() && !IsSpace(written[end])) ++end;
  std::string token = written.substr(0, end);
  if (token.empty()) return false;
  std::string read = token;
  size_t consumed = end;
  // For the value a b, written as "a b" in quotes, the token is "a, the closing quote is at index
  // 4, read becomes a b and consumed is 5, the full length. With a blank right after the opening
  // quote the token is that quote alone, so consumed is 1 and the value is refused.
  if (token[0] == '"') {
    if (token.back() == '"') {
      read = token.size() > 1 ? token.substr(1, token.size() - 2) : std::string();
    } else {
      size_t close = written.find('"', end);
      if (close == std::string::npos) return false;
      read = token.substr(1) + written.substr(end, close - end);
      consumed = close + 1;
    }
  }
  return consumed == written.size() && read == value;
}

}  // namespace

bool CTextArchive::Write(const std::string& value) {
  if (!m_pFile) return false;
  if (value.empty()) return Print("\"\"");
  // Any white space would split the value into two tokens on reading.
  bool quoted = value[0] != '"' && value.find_first_of(" \t\r\n\v\f\"") != std::string::npos;
  std::string written = quoted ? "\"" + value + "\"" : value;
  CheckWritableString(value, written.size(), MaxTokenSize);
  if (!ReadsBackAs(written, value))
    throw CQ47Error("Error writing:%s, String cannot be read back", m_fileName.c_str());
  return Print("%s", written.c_str());
}

bool CTextArchive::Write(const double& value) { return Print("%g", value); }
bool CTextArchive::Write(const float& value) { return Print("%f", value); }
bool CTextArchive::Write(const int& value) { return Print("%i", value); }
bool CTextArchive::Write(const unsigned int& value) { return Print("%u", value); }
bool CTextArchive::Write(const long& value) { return Print("%li", value); }
bool CTextArchive::Write(const unsigned long& value) { return Print("%lu", value); }
bool CTextArchive::Write(const short& value) { return Print("%i", value); }
bool CTextArchive::Write(const unsigned short& value) { return Print("%u", value); }
bool CTextArchive::Write(const char& value) { return Print("%c", value); }
bool CTextArchive::Write(const unsigned char& value) { return Print("%u", value); }
bool CTextArchive::Write(const bool& value) { return Print("%i", value ? 1 : 0); }

bool CTextArchive::WriteComment(const std::string& text) {
  // A line comment ends at the first line break, so text that holds one needs the block form.
  if (text.find('\n') != std::string::npos)
    Print("/*%s*/", text.c_str());
  else
    Print("//%s", text.c_str());
  NewLine(0);
  return true;
}

bool CTextArchive::WriteSpaces(int count) {
  for (int i = 0; i < count; ++i) Print(" ");
  return true;
}

bool CTextArchive::NewLine(int indentationDelta) {
  Print("\n");
  ++m_iLine;
  // Changed before the tabs are printed, so the new line already has the new depth: NewLine(-1)
  // just before a closing brace puts the brace one level further out.
  m_iIndentation += indentationDelta;
  for (int i = 0; i < m_iIndentation; ++i) Print("\t");
  return true;
}

bool CTextArchive::SkipWhitespaceAndComments() {
  if (!m_pFile || feof(m_pFile)) return false;
  for (;;) {
    int c;
    while ((c = getc(m_pFile)) != EOF && isspace(c)) {
      if (c == '\n') ++m_iLine;
    }
    if (c == EOF) return false;
    if (c != '/') {
      ungetc(c, m_pFile);
      return true;
    }
    // Telling a plain slash from a comment takes two characters, and ungetc guarantees only one
    // pushed back, so the position of the slash is kept for a seek.
    long slash = ftell(m_pFile) - 1;
    int next = getc(m_pFile);
    if (next == '/') {
      while ((c = getc(m_pFile)) != EOF && c != '\n') {
      }
      ++m_iLine;
    } else if (next == '*') {
      c = getc(m_pFile);
      while (c != EOF) {
        if (c == '\n') ++m_iLine;
        if (c == '*') {
          c = getc(m_pFile);
          if (c == '/') break;
          // The character after a lone "*" may itself start the end.
          continue;
        }
        c = getc(m_pFile);
      }
    } else {
      // A plain "/" starts the next token (a path such as /tmp).
      fseek(m_pFile, slash, SEEK_SET);
      // A successful fseek clears the end-of-file mark, so a slash that is the file's last byte
      // still counts as a token.
      return !feof(m_pFile);
    }
  }
}

int CTextArchive::ReadRun(std::string& text, int stop) {
  int c;
  while ((c = getc(m_pFile)) != EOF) {
    if (stop ? c == stop : isspace(c) != 0) break;
    // Tested before the append: 4095 bytes fit, and one more throws.
    if (text.size() >= MaxTokenSize)
      throw CQ47Error("Error reading:%s, Line: %i, String size too large", m_fileName.c_str(), m_iLine);
    text.push_back(static_cast<char>(c));
  }
  return c;
}

// The skip guarantees a first character that is not white space, so token is never empty below.
// Quotes are taken off before Translate, which therefore sees the bare text.
bool CTextArchive::Read(std::string& value) {
  if (!SkipWhitespaceAndComments()) return false;
  std::string token;
  int end = ReadRun(token, 0);
  // The white space that ended the run goes back, as it may belong to a quoted value: for "a b"
  // the first run gives "a and the second gives the blank and b. Otherwise the next skip meets it
  // and counts a line break.
  if (end != EOF) ungetc(end, m_pFile);
  if (token[0] == '"') {
    if (token.back() == '"') {
      token = token.size() > 1 ? token.substr(1, token.size() - 2) : std::string();
    } else {
      // The value goes on past white space, up to the closing quote.
      std::string rest;
      if (ReadRun(rest, '"') == EOF) {
        value = token.substr(1);
        return false;
      }
      token = token.substr(1) + rest;
    }
  }
  Translate(token);
  value = token;
  // False when the first run reached the end of the file, even though value has been set by then.
  return !feof(m_pFile);
}

template <typename T>
bool CTextArchive::Scan(const char* format, T& value) {
  if (!SkipWhitespaceAndComments()) return false;
  // Scanned into a local so that a failed conversion leaves the caller's value as it was.
  T read;
  if (fscanf(m_pFile, format, &read) != 1) return false;
  value = read;
  return true;
}

bool CTextArchive::Read(double& value) { return Scan("%lf", value); }
bool CTextArchive::Read(float& value) { return Scan("%f", value); }
// "%i" takes the base from the prefix, so 010 reads as 8 and 0x10 as 16; "%u" below reads decimal
// only.
bool CTextArchive::Read(int& value) { return Scan("%i", value); }
bool CTextArchive::Read(unsigned int& value) { return Scan("%u", value); }
bool CTextArchive::Read(long& value) { return Scan("%li", value); }
bool CTextArchive::Read(unsigned long& value) { return Scan("%lu", value); }
bool CTextArchive::Read(short& value) { return Scan("%hi", value); }
bool CTextArchive::Read(unsigned short& value) { return Scan("%hu", value); }
bool CTextArchive::Read(char& value) { return Scan("%c", value); }

bool CTextArchive::Read(unsigned char& value) {
  unsigned int number;
  // Matches the writer, which prints the number and not the character. Only the low eight bits are
  // kept: 300 becomes 44.
  if (!Scan("%u", number)) return false;
  value = static_cast<unsigned char>(number);
  return true;
}

bool CTextArchive::Read(bool& value) {
  int number;
  if (!Scan("%i", number)) return false;
  value = number != 0;
  return true;
}

int CTextArchive::GetLine() const { return m_iLine; }

bool CTextArchive::TryExpect(const std::string& token) {
  if (!SkipWhitespaceAndComments()) return false;
  // Position and line are taken together after the skip, so a mismatch returns to the token's
  // start with a matching line count, and the blanks and comments before it stay skipped.
  long position = ftell(m_pFile);
  int line = m_iLine;
  if (ReadString() == token) return true;
  fseek(m_pFile, position, SEEK_SET);
  m_iLine = line;
  return false;
}
