#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>

#include "SoundFixtures.h"

// A scratch folder per test program for the generated sound files.
inline std::string SoundTempPath(const std::string& name) {
  struct Folder {
    Folder() {
      std::random_device random;
      do path = std::filesystem::temp_directory_path() / ("q47sound_" + std::to_string(random()));
      while (!std::filesystem::create_directory(path));
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const Folder folder;
  return (folder.path / name).string();
}

// Writes the bytes under the name in the scratch folder; answers the path.
inline std::string SoundFile(const std::string& name, const std::string& bytes) {
  const std::string path = SoundTempPath(name);
  SoundFixtures::WriteFile(path, bytes);
  return path;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
