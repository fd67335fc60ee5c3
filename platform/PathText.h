#pragma once

#include <string>

// The shell's path tests and lookups with the meaning they had on the target:
// "/" and "\" both separate, "X:" names a drive. Apart from FindOnPath these
// look at the text only.
namespace Platform {

// From the last "." of the file name on; empty when the name has none.
std::string FindExtension(const std::string& path);
// The part after the last separator, or the whole path when there is none.
std::string FindFileName(const std::string& path);
// 0 for "A:" ... 25 for "Z:" (either case); -1 without a drive prefix.
int GetDriveNumber(const std::string& path);
// Not starting with "/", "\" or a drive prefix.
bool IsRelativePath(const std::string& path);
// Starting with two backslashes.
bool IsUncPath(const std::string& path);
// A scheme of two or more characters (a letter, then letters, digits, "+",
// "-" or ".") followed by ":".
bool IsUrl(const std::string& path);
// The first absolute entry of PATH under which `name` exists, joined with
// "/"; empty and relative entries are skipped, so the current folder never
// answers. False when none holds it.
bool FindOnPath(const std::string& name, std::string& found);

}  // namespace Platform
