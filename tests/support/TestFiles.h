#pragma once

#include <string>

// Files as the tests see them: whole contents in and out, and the test data
// of the source tree.
namespace TestSupport {

// The whole contents of the file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);

// Replaces the file with these bytes; a write that fails fails the test.
void WriteFile(const std::string& path, const std::string& bytes);

// A path below tests/ of the source tree, which Q47_TEST_DATA names (ctest
// sets it); a program run by hand from the source root finds "tests".
std::string DataPath(const std::string& relative);

// The whole contents of a file of the test data; a missing one fails the test.
std::string ReadData(const std::string& relative);

}  // namespace TestSupport
