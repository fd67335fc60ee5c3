#pragma once

#include <string>

class CSerializable;

// Loads an object from a file of either format: the default extension is
// added when the name has none. Format errors throw CQ47Error.
bool LoadSerializableFile(CSerializable& object, std::string name, const char* defaultExtension);
// Saves an object under exactly the given name, as text or binary. Why a
// save failed goes to the log, or to `problem` when the caller tells it in
// its own line.
bool SaveSerializableFile(CSerializable& object, const std::string& name, bool text,
                          std::string* problem = nullptr);
