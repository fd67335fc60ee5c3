#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

// A file in the temporary folder that a fuzz target stores its input in for
// readers that take a file name; named uniquely per process and removed when
// the process ends.
struct CFuzzScratchFile {
  explicit CFuzzScratchFile(const std::string& prefix)
      : path((std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(std::random_device()())))
                 .string()) {}
  ~CFuzzScratchFile() { std::remove(path.c_str()); }
  CFuzzScratchFile(const CFuzzScratchFile&) = delete;
  CFuzzScratchFile& operator=(const CFuzzScratchFile&) = delete;

  std::string path;
};
