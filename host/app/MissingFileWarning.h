#pragma once

#include <string>

// Tells the script writer on standard error that a file a script named was
// not found on the search paths: "[WARNING] <what> not found: <name>", once per
// kind of file and name for the whole run, so that a name drawn every frame
// says it once. Standard output stays the script's. An empty name is no file
// and says nothing.
void WarnFileNotFound(const char* what, const std::string& name);
