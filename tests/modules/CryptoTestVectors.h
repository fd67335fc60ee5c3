#pragma once

#include <map>
#include <string>
#include <vector>

// Reads Crypto++'s test-vector files (the library's TestVectors folder, from
// the libcrypto++-utils package). A file is a list of "Field: value" lines; a
// value goes on over lines that end with "\", and "#" starts a comment. Fields
// keep their values until set again or until the next "AlgorithmType"; each
// "Test" line is one case holding the fields as they are then.
class CCryptoTestVectors {
 public:
  typedef std::map<std::string, std::string> Case;

  // The folder of the library's test data, holding TestVectors/ and TestData/.
  static std::string DataFolder();

  // False (and no cases) when the file cannot be read.
  bool Load(const std::string& path);
  const std::vector<Case>& Cases() const { return m_cases; }

  // The bytes a data field's value stands for: "quoted text", 0x-prefixed or
  // bare hex digits (spaces between pairs allowed), and "rN" repeating the
  // next item N times.
  static std::string Data(const std::string& value);

 private:
  std::vector<Case> m_cases;
};
