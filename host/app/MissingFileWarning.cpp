/*
 * Writes one warning per pair of kind and name, remembering the pairs in a set whose mutex also
 * covers the printing.
 */
#include "host/app/MissingFileWarning.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

void WarnFileNotFound(const char* what, const std::string& name) {
  if (name.empty()) return;
  static std::mutex lock;
  static std::set<std::pair<std::string, std::string>> told;
  std::lock_guard<std::mutex> guard(lock);
  if (!told.emplace(what, name).second) return;
  std::fprintf(stderr, "[WARNING] %s not found: %s\n", what, name.c_str());
  std::fflush(stderr);
}
