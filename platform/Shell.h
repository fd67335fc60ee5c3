#pragma once

#include <string>
#include <vector>

namespace Platform {

// Our stand-in for the shell's "execute": with the operation "open" (or
// none), an executable file (a path, or a name found on PATH) is started
// with the parameters as its arguments; any other file, and the operation
// "explore", go to the desktop's opener (xdg-open). The process is started
// in `directory` when one is given and runs on by itself. True when it
// started.
bool ShellExecute(const std::string& operation, const std::string& file, const std::string& parameters,
                  const std::string& directory);

// Splits a parameter text into arguments: white space separates them, double
// quotes group, and \" stands for a quote.
std::vector<std::string> SplitParameters(const std::string& parameters);

}  // namespace Platform
