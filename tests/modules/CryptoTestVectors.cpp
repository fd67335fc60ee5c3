/*
 * Reads vector files in two stages. Load joins continued lines, drops comments and stores each
 * field as undecoded text; Data turns one such text into bytes when a test asks for it. One field
 * map runs through the whole file and is copied at each "Test" line, so the order of lines decides
 * what a case holds.
 */
#include "CryptoTestVectors.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

std::string CCryptoTestVectors::DataFolder() {
  const char* folder = std::getenv("Q47_CRYPTOPP_DATA");
  return folder != nullptr && *folder != '\0' ? folder : "/usr/share/crypto++";
}

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The line without its comment; a "#" inside quotes is text.
std::string WithoutComment(const std::string& line) {
  // The quote state starts afresh with each call, so a quote opened on one physical line is not
  // carried into its continuation.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

}  // namespace

bool CCryptoTestVectors::Load(const std::string& path) {
  m_cases.clear();
  std::ifstream file(path);
  if (!file) return false;
  Case fields;
  std::string line;
  while (std::getline(file, line)) {
    std::string logical;
    for (;;) {
      std::string trimmed = Trim(line);
      // The backslash is looked for before the comment is cut, so a comment ending in one also
      // joins the next line.
      const bool goesOn = !trimmed.empty() && trimmed.back() == '\\';
      if (goesOn) trimmed.pop_back();
      logical += WithoutComment(trimmed) + " ";
      if (!goesOn || !std::getline(file, line)) break;
    }
    const size_t colon = logical.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = Trim(logical.substr(0, colon));
    const std::string value = Trim(logical.substr(colon + 1));
    // Prose that happens to contain a colon has spaces before it and is dropped here.
    if (name.empty() || name.find(' ') != std::string::npos) continue;
    if (name == "AlgorithmType") fields.clear();
    fields[name] = value;
    // Fields written after "Test" reach only later cases.
    if (name == "Test") m_cases.push_back(fields);
  }
  return true;
}

std::string CCryptoTestVectors::Data(const std::string& value) {
  std::string bytes;
  size_t i = 0;
  size_t repeat = 1;
  while (i < value.size()) {
    if (std::isspace(static_cast<unsigned char>(value[i]))) {
      ++i;
      continue;
    }
    std::string item;
    if (value[i] == '"') {
      const size_t end = value.find('"', i + 1);
      item = value.substr(i + 1, end - i - 1);
      i = end == std::string::npos ? value.size() : end + 1;
    } else if (value[i] == 'r' && i + 1 < value.size() && std::isdigit(static_cast<unsigned char>(value[i + 1]))) {
      size_t end = i + 1;
      while (end < value.size() && std::isdigit(static_cast<unsigned char>(value[end]))) ++end;
      // The count waits for the next item: r3 "ab" sets repeat to 3, skips the space, appends "ab"
      // three times and resets to 1.
      repeat = std::strtoul(value.substr(i + 1, end - i - 1).c_str(), nullptr, 10);
      i = end;
      continue;
    } else {
      if (value.compare(i, 2, "0x") == 0) i += 2;
      std::string digits;
      // Bare hex runs on over spaces between digit pairs.
      while (i < value.size() && (std::isxdigit(static_cast<unsigned char>(value[i])) || value[i] == ' '))
        if (value[i++] != ' ') digits += value[i - 1];
      if (digits.empty()) ++i;  // no item starts here
      // An odd last digit is dropped: "616" yields only the byte 0x61.
      for (size_t d = 0; d + 1 < digits.size(); d += 2)
        item += static_cast<char>(std::stoi(digits.substr(d, 2), nullptr, 16));
    }
    for (size_t n = 0; n < repeat; ++n) bytes += item;
    repeat = 1;
  }
  return bytes;
}
