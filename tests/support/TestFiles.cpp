/*
 * Reads and writes whole files in binary mode, so bytes pass through unchanged, and reports a
 * failed write or missing test data as a failure that lets the test run on.
 */
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace TestSupport {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffer, so an error that shows only then is still seen by the check below.
  out.close();
  if (!out) ADD_FAILURE() << "could not write " << path;
}

std::string DataPath(const std::string& relative) {
  const char* root = std::getenv("Q47_TEST_DATA");
  return std::string(root != nullptr ? root : "tests") + "/" + relative;
}

std::string ReadData(const std::string& relative) {
  const std::string path = DataPath(relative);
  if (!std::ifstream(path)) ADD_FAILURE() << "no test data at " << path;
  return ReadFile(path);
}

}  // namespace TestSupport
