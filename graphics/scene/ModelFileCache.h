#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

// Where the file of each model name lies and the folder its textures are
// looked for in, found once per name: finding a file through the search paths
// lists their folders, which an add per unit must not repeat. Everything is
// forgotten when the search paths change. A name whose file is not found is
// not remembered, so a model written later is found then. The caller holds
// the graphics lock.
class CModelFileCache {
 public:
  struct Model {
    std::string path;    // the file's own name when it exists, else the first found through the search paths
    std::string folder;  // the path's folder, ending in its separator ("./" for the working folder)
  };

  // Null when no file of that name is found.
  const Model* Find(const std::string& name);
  void Clear() { m_models.clear(); }

 private:
  std::unordered_map<std::string, Model> m_models;
  uint32_t m_searchPathsVersion = 0;
};
