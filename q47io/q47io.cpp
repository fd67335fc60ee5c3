/*
 * Scripts reach the file system through the methods here, which are thin layers over Platform
 * calls. RegisterIoModule binds them to their script names, and from then on a script call lands
 * on a q47io method, whose result goes back through the ScriptResult types in the header.
 * pathCreate, pathRemove and setCurrentPath first bring their path into one form with
 * NormaliseIoPath; the other methods hand the script's text on as it came. The object holds no
 * state, so calls depend on each other only through the file system and the process's working
 * directory, which setCurrentPath changes. Failure is mostly told by the result: false, nil, 0 or
 * -1.
 */
#include "q47io/q47io.h"

#include <cstdio>

#include "platform/DirectoryTree.h"
#include "platform/FileProperties.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

namespace Q47 {

namespace {

// The attribute bit that setSystem stores and isSystem tests; both must use the same one, or a
// path marked system would not be reported as such.
const uint32_t kSystem = 0x04;

// One row of the text that help() prints. The members point at string literals, which live as long
// as the program, so nothing here is owned or freed.
struct HelpLine {
  // Padded to 7 columns by help(), so a type name of up to 6 letters keeps a space before the
  // signature.
  const char* result;
  // Padded to 30 columns. A longer signature is not cut, but it pushes its description out of line
  // with the others.
  const char* signature;
  // Printed between square brackets, at whatever length it has.
  const char* description;
};

// One line per function, in the order they are registered; the descriptions
// are the ones scripts have always been shown, spelling included.
const HelpLine kHelp[] = {
    {"string", "help()", "Display this help information"},
    {"bool", "pathCreate(pathName)", "Create a path/folder"},
    {"bool", "pathRemove(pathName)", "Recursively remove a path/folder and all files"},
    {"string", "getCurrentPath()", "Return the current path/folder name"},
    {"nil", "setCurrentPath()", "Set the current path/folder"},
    {"bool", "fileExists(filename)", "Returns true if the given file/folder exists"},
    {"string", "extractExtension(path)",
     "Returns a string containing the extension in the given path if one exists, otherwise nil"},
    {"string", "extractFilename(path)",
     "Returns a string containing the filename in the given path if one exists, otherwise nil"},
    {"string", "findOnPath(filename)",
     "Returns a string containing the relative filename if it exists in the current folder or sub-folders, "
     "otherwise nil"},
    {"int", "getDriveNumber(path)", "Return the number of the computer drive in the specified path"},
    {"bool", "isDirectory(path)", "Returns 'true' if path is a directory, 'false' otherwise"},
    {"bool", "isRelative(path)", "Returns 'true' if path is relative, 'false' if it is absolute"},
    {"bool", "isUNC(path)", "Returns 'true' if a UNC path, 'false' otherwise"},
    {"bool", "isURL(path)", "Returns 'true' if a URL, 'false' otherwise"},
    {"int", "getFileSize(path)", "Returns the size of the file"},
    {"bool", "deleteFile(path)", "Delete the specified file"},
    {"bool", "copyFile(pathFrom, pathTo)", "Copy a file, overwrites old file if one exists"},
    {"bool", "moveFile(pathFrom, pathTo)", "Move a file or path (including its children) to the new location"},
    {"bool", "setNormal(path)", "Set file atttribute to normal"},
    {"bool", "isNormal(path)", "Is the file attribute normal? No other file attributes exist"},
    {"bool", "setHidden(path)", "Set file atttribute to hidden, cannot be seen from Explorer"},
    {"bool", "isHidden(path)", "Is the file attribute hidden?"},
    {"bool", "setReadOnly(path)", "Set file atttribute to readonly, cannot be modified or deleted"},
    {"bool", "isReadOnly(path)", "Is the file attribute readonly?"},
    {"bool", "setSystem(path)", "Set file atttribute to system"},
    {"bool", "isSystem(path)", "Is the file attribute system?"},
    {"table", "getDriveNames()", "Returns a string-table containing the drive names on success, otherwise nil"},
    {"ulong", "getFreeSpace(path, divisor)",
     "Returns the free space on the given path of drive divided by divisor (eg. for kilobytes use divisor = 1024)"},
    {"ulong", "getTotalSpace(path, divisor)",
     "Returns the total space on the given path of drive divided by divisor (eg. for kilobytes use divisor = "
     "1024)"},
};

// Replaces in place, from left to right. `from` must not be empty and `to` must not contain it,
// since the loop ends only when `from` is no longer found.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on at the start of the text just put in, not after it, so a match formed by
  // the new text and what follows it is found too.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) text.replace(at, from.size(), to);
}

// A missing path has no attribute at all.
bool HasAttribute(const char* path, uint32_t bit) {
  // These are the attributes Platform reports for the path, or the kInvalidFileAttributes marker
  // in their place.
  const uint32_t attributes = Platform::GetStoredAttributes(path);
  // The marker is a value of its own and not a set of bits, so it has to be ruled out before the
  // mask is applied; otherwise a missing path could seem to have the attribute.
  return attributes != Platform::kInvalidFileAttributes && (attributes & bit) != 0;
}

// Being a folder is no attribute a script sets or clears: a folder is normal
// when setNormal would leave it as it is, as a file is.
bool IsNormal(const char* path) {
  // The raw value is needed here, not HasAttribute: the question is whether any bit beyond two is
  // set, and a missing path must be told apart from one with no bits.
  const uint32_t attributes = Platform::GetStoredAttributes(path);
  // A missing path is not normal, so false from isNormal does not prove that an attribute is set.
  if (attributes == Platform::kInvalidFileAttributes) return false;
  // The directory and normal bits are masked out and nothing may remain. A plain folder leaves 0
  // and is normal; a folder that is also hidden leaves the hidden bit and is not.
  return (attributes & ~(Platform::kFileAttributeDirectory | Platform::kFileAttributeNormal)) == 0;
}

// Whole units, rounded down: 1536 bytes with divisor 1024 give 1, and 500 bytes give 0. The
// divisor comes from the script, and an integer division by 0 is undefined, so 0 is answered
// instead.
uint64_t Quotient(uint64_t bytes, uint32_t divisor) { return divisor == 0 ? 0 : bytes / divisor; }

}  // namespace

// Takes the path by value and edits that copy, so the caller's text is untouched. Only the text is
// looked at: ".." stays, and so does a leading "./", because the "/./" pattern needs a slash on
// both sides of the dot.
std::string NormaliseIoPath(std::string path) {
  // This comes first because the two loops below look for "/" alone: "a\.\b" becomes "a/./b" here
  // and only then can be shortened to "a/b".
  ReplaceAll(path, "\\", "/");
  // Replacing from the first occurrence on again catches "/././".
  for (size_t at = path.find("/./"); at != std::string::npos; at = path.find("/./")) path.erase(at, 2);
  // One slash goes per pass, so "a///b" becomes "a//b" and then "a/b". Running after the dot loop
  // is enough: shortening a run of slashes leaves a slash beside each dot that had one, so no new
  // "/./" appears.
  for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//")) path.erase(at, 1);
  return path;
}

// Builds the whole text anew on each call from kHelp. It does not read the table in
// RegisterIoModule, so a new function needs a row in both.
std::string q47io::help() {
  std::string text;
  for (const HelpLine& line : kHelp) {
    // With no buffer, snprintf only measures. For the "help()" row that is 7 + 30 + 1 + 29 + 1 + 1
    // = 69 characters, the ending zero not counted.
    const int size = std::snprintf(nullptr, 0, "%-7s%-30s[%s]\n", line.result, line.signature, line.description);
    // One more character than measured, as snprintf also writes an ending zero: 70 for the 69
    // above.
    std::string formatted(static_cast<size_t>(size) + 1, '\0');
    // The format and arguments must stay the same as in the measuring call, or the line would be
    // cut short or leave zeros at its end.
    std::snprintf(&formatted[0], formatted.size(), "%-7s%-30s[%s]\n", line.result, line.signature, line.description);
    // Drops the ending zero, which would otherwise become part of the text between two lines.
    formatted.pop_back();
    text += formatted;
  }
  return text;
}

// Each folder from the first component on is made in turn; folders already
// there are accepted, anything else in the way is failure. The root of an
// absolute path is taken as there.
bool q47io::pathCreate(const char* path) {
  // The path must not be null, as its first character is read here. Without this check "" would
  // turn into "/", the loop would have nothing to make, and the answer would be true.
  if (*path == '\0') return false;
  // The added slash gives the last component a slash to end at, so the loop makes it like the
  // others: "a/b" becomes "a/b/". It also lets a final "/." be dropped, and one the script already
  // wrote collapses into it.
  const std::string normal = NormaliseIoPath(std::string(path) + "/");
  // For "a/b/" the slashes at 1 and 3 give the prefixes "a" and "a/b", parents before children, as
  // each folder needs its parent to be there.
  for (size_t slash = normal.find('/'); slash != std::string::npos; slash = normal.find('/', slash + 1)) {
    // In "/x/y/" the slash at 0 would give an empty prefix; the work starts with "/x".
    if (slash == 0) continue;
    const std::string prefix = normal.substr(0, slash);
    // Creating is tried first and the check comes second, so a folder that another program makes
    // in between is still accepted. Folders made before a failure stay; nothing is rolled back.
    if (!Platform::CreateDirectory(prefix) && !Platform::IsDirectory(prefix)) return false;
  }
  // Also reached for "/" itself, where no folder had to be made.
  return true;
}

// Removes the folder with all it holds. Which folders are refused is decided in
// Platform::RemoveDirectoryTree; only the empty path is dealt with here.
bool q47io::pathRemove(const char* path) {
  // With the slash added below, "" would become "/" and the removal would be asked for the root.
  if (*path == '\0') return false;
  // Whatever the script wrote at the end, the path arrives with one slash there: "a\b" and "a/b/"
  // both become "a/b/".
  return Platform::RemoveDirectoryTree(NormaliseIoPath(std::string(path) + "/"));
}

// An empty text from Platform stands for a directory that could not be read; `present` is then
// false and the script gets nil instead of "".
OptionalText q47io::getCurrentPath() {
  std::string current = Platform::GetCurrentDirectory();
  return OptionalText{!current.empty(), current};
}

// Has no result, so a script that must know whether the change worked has to ask getCurrentPath
// afterwards.
void q47io::setCurrentPath(const char* path) {
  // "" names no folder: with the separator added it would name the root.
  if (*path == '\0') return;
  // The working directory belongs to the whole process: relative paths used afterwards, by this
  // module or by the host, start from the new folder.
  Platform::SetCurrentDirectory(NormaliseIoPath(std::string(path) + "/"));
}

// The empty path is answered here without asking Platform. The first character is read, so the
// path must not be null.
bool q47io::fileExists(const char* path) { return *path != '\0' && Platform::PathExists(path); }
// The result is plain text with no "missing" state, unlike that of findOnPath: a name without an
// extension gives "".
std::string q47io::extractExtension(const char* path) { return Platform::FindExtension(path); }
std::string q47io::extractFilename(const char* path) { return Platform::FindFileName(path); }

// Searches the folders of the PATH environment variable, not the script search paths of the host.
OptionalText q47io::findOnPath(const char* name) {
  // Starts as "not found" with an empty text, which Platform::FindOnPath may fill.
  OptionalText found{false, std::string()};
  // The call's result alone decides between text and nil. When it is false, `text` is not looked
  // at, as ScriptResult pushes nil.
  found.present = Platform::FindOnPath(name, found.text);
  return found;
}

// Counts from 0, so "C:" gives 2. A path without a drive gives -1, because 0 already means "A:".
int q47io::getDriveNumber(const char* path) { return Platform::GetDriveNumber(path); }
bool q47io::isDirectory(const char* path) { return Platform::IsDirectory(path); }
// Judged by the text alone, so the path need not exist.
bool q47io::isRelative(const char* path) { return Platform::IsRelativePath(path); }
// Must get the path as the script wrote it: NormaliseIoPath would turn the two leading backslashes
// into a single "/", and no path would be a network path any more.
bool q47io::isUNC(const char* path) { return Platform::IsUncPath(path); }
bool q47io::isURL(const char* path) { return Platform::IsUrl(path); }
// The signed 64-bit result has room for files over 4 GB and for -1, which tells a missing path
// from an empty file of size 0.
int64_t q47io::getFileSize(const char* path) { return Platform::GetFileSize(path); }
bool q47io::deleteFile(const char* path) { return Platform::DeleteFileOrLink(path); }
// A file already at `to` may be written over, whereas moveFile wants a target that does not exist.
bool q47io::copyFile(const char* from, const char* to) { return Platform::CopyFile(from, to, false); }
// The names go on unchanged on purpose: a `from` that ends in "/." is refused, and adding a slash
// and normalising, as pathCreate does, would hide that ending.
bool q47io::moveFile(const char* from, const char* to) { return Platform::MovePath(from, to); }

// The setters store a whole set of attributes, not one more bit, so 0 clears them all. isNormal
// accepts the result, since no bit is left outside its mask.
bool q47io::setNormal(const char* path) { return Platform::SetStoredAttributes(path, 0); }
bool q47io::isNormal(const char* path) { return IsNormal(path); }
// Replaces what was set before: after setReadOnly and then setHidden a path is hidden but no
// longer read-only. The same holds for setReadOnly and setSystem, so two of these attributes
// cannot be combined through this module.
bool q47io::setHidden(const char* path) {
  return Platform::SetStoredAttributes(path, Platform::kFileAttributeHidden);
}
// Can be true without an earlier setHidden, as a name starting with "." counts as hidden too.
bool q47io::isHidden(const char* path) { return HasAttribute(path, Platform::kFileAttributeHidden); }
bool q47io::setReadOnly(const char* path) {
  return Platform::SetStoredAttributes(path, Platform::kFileAttributeReadOnly);
}
// Read-only is about the write permission, so a change of permissions by another program shows
// here as well.
bool q47io::isReadOnly(const char* path) { return HasAttribute(path, Platform::kFileAttributeReadOnly); }
bool q47io::setSystem(const char* path) { return Platform::SetStoredAttributes(path, kSystem); }
bool q47io::isSystem(const char* path) { return HasAttribute(path, kSystem); }

// The roots become a script table with keys from 1 in the order of the list; an empty list would
// give an empty table, not nil.
TextList q47io::getDriveNames() { return TextList{Platform::GetDriveRoots()}; }

// 0 has three meanings for the script: the space could not be read, the divisor was 0, or less
// than one whole unit is free.
uint64_t q47io::getFreeSpace(const char* path, uint32_t divisor) {
  // One Platform call fills both numbers; `total` is needed for the call but not used here.
  uint64_t freeToCaller = 0, total = 0;
  if (!Platform::GetDiskSpace(path, freeToCaller, total)) return 0;
  // Measures what this user may still fill, which can be less than all the free space on the
  // drive.
  return Quotient(freeToCaller, divisor);
}

// Works as getFreeSpace does, with the same meanings of 0, but divides the size of the whole
// drive.
uint64_t q47io::getTotalSpace(const char* path, uint32_t divisor) {
  uint64_t freeToCaller = 0, total = 0;
  if (!Platform::GetDiskSpace(path, freeToCaller, total)) return 0;
  return Quotient(total, divisor);
}

// Called by RegisterModule for each script state that loads the extension. The object is handed on
// by pointer and must outlive its use by the scripts; Exports.cpp passes one with static lifetime.
void RegisterIoModule(LuaState* state, q47io* object) {
  // Each row holds the script name, the method and a text in three parts divided by "|":
  // parameters, result and description. An empty part keeps its bar, as in the row of "help".
  // Being static, the table is built once and stays valid after this function returns, for every
  // state bound later.
  static const ScriptFunction<q47io> functions[] = {
      {"help", &q47io::help,
       " | the help text: one line per function, with its result type, call and description | Returns a summary of "
       "the module's functions."},
      {"pathCreate", &q47io::pathCreate,
       "path: the folder to make, with any missing parents | true when the folder exists afterwards; false for \"\" "
       "or when something else is in the way | Creates a folder and its parents."},
      {"pathRemove", &q47io::pathRemove,
       "path: the folder to remove with all it holds | true when everything was removed; false for \"\", for a "
       "link, or for the root, the working directory or a folder that holds it (nothing is touched then) | Removes "
       "a folder tree without following links."},
      {"getCurrentPath", &q47io::getCurrentPath,
       " | the working directory; nil when it cannot be read | Returns the process's working directory."},
      {"setCurrentPath", &q47io::setCurrentPath,
       "path: the new working directory | | Changes the process's working directory; a failure is silent, and so is "
       "\"\", which names no folder: nothing changes, as for a folder that does not exist."},
      {"fileExists", &q47io::fileExists,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when a file or folder exists there; false for "
       "\"\" | Tells whether the path exists."},
      {"extractExtension", &q47io::extractExtension,
       "path: a file or folder; \"/\" and \"\\\" both separate | the file name's extension from its last \".\" on "
       "(\".txt\"); \"\" when it has none | Returns a path's extension."},
      {"extractFilename", &q47io::extractFilename,
       "path: a file or folder; \"/\" and \"\\\" both separate | the part after the last separator, or the whole "
       "path when it has none | Returns a path's file name."},
      {"findOnPath", &q47io::findOnPath,
       "name: a file name | the first absolute folder of the PATH environment variable that holds it, joined with "
       "the name by \"/\"; nil when none does | Finds a file along the program search path."},
      {"getDriveNumber", &q47io::getDriveNumber,
       "path: a file or folder; \"/\" and \"\\\" both separate | 0 for \"A:\" to 25 for \"Z:\" (either case); -1 "
       "without a drive prefix | Returns the number of a path's drive letter."},
      {"isDirectory", &q47io::isDirectory,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when a folder exists there | Tells whether "
       "the path is a folder."},
      {"isRelative", &q47io::isRelative,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when it starts with neither a separator nor a "
       "drive prefix | Tells whether the path is relative, by its text."},
      {"isUNC", &q47io::isUNC,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when it starts with two backslashes | Tells "
       "whether the path is a network path, by its text."},
      {"isURL", &q47io::isURL,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when it starts with a scheme of two or more "
       "characters and \":\" (\"http:\", \"file:\") | Tells whether the path is a URL, by its text."},
      {"getFileSize", &q47io::getFileSize,
       "path: a file or folder; \"/\" and \"\\\" both separate | the size in bytes; 0 for a folder; -1 when nothing "
       "is there | Returns a file's size."},
      {"deleteFile", &q47io::deleteFile,
       "path: the file or link to delete (never what a link points to) | true when deleted; false for a folder or a "
       "missing path | Deletes a file."},
      {"copyFile", &q47io::copyFile,
       "from: the file to copy, a plain file (a pipe, a device or a folder is refused at once, never waited on); "
       "to: the copy, written beside and renamed into place as saves are (see [Writing beside a "
       "file](../guide/files.md#writing-beside-a-file)): a file there (or the file a link there leads to) keeps its "
       "owner, permissions and attributes, and a pipe, a device or a folder there, a file the user may not write "
       "(read-only) or whose owner it could not keep (another user's) is refused | true when copied; false when "
       "not, what was at `to` left as it was and no partly written copy left | Copies a file with its "
       "permissions."},
      {"moveFile", &q47io::moveFile,
       "from: the file, link or folder; a name ending in \"/.\" or \"/..\", or a link to a folder named with a "
       "\"/\" at its end, is refused; to: its new path, which must not exist | true when moved; false when not, "
       "with nothing changed but for a source another program changed during a move to another file system "
       "(below). To another file system the move copies it whole (permissions, times and attributes kept, the owner where the system lets it, "
       "links as links, a file with several names in the folder copied once for each name) and then removes what it copied. Before its copy ends it refuses a folder holding anything but "
       "files, folders and links or anything mounted inside it (another file system, or a folder or file mounted there "
       "again), and anything it could not remove afterwards: "
       "the current folder or one holding it, a folder the user may not take entries out of, another user's entry "
       "in a sticky folder (such as /tmp), an immutable file; a copy that fails part-way removes all it made. What "
       "another program adds to the folder, or puts in place of an entry, while the move runs is never removed "
       "(nor, as far as its size and modification time tell, a file written meanwhile; each entry is renamed aside, "
       "to \".moving-PID-N\" in its folder, before it is looked at and removed, so a new version renamed over it up "
       "to that moment is never what goes, and goes back to its name, or stays under that aside name should "
       "something have taken its name in that moment): the move then answers false, the copy whole at `to` and what was added or changed still at `from` with the "
       "folders holding it, so nothing is lost but part of it is in both places (where the removal could take "
       "nothing out, the copy is removed too and nothing is changed). A move ended by a kill leaves the source "
       "whole and a part of the copy, or the copy whole and a part of the source; killed while it removes, it may "
       "also leave the one entry it was taking out at that moment under its aside name \".moving-PID-N\" in its "
       "folder (for the source folder itself, emptied, beside the source's name), already copied whole to `to`: "
       "nothing takes such an entry back, a later move of the folder carries it along as any other entry, and it is "
       "the script's to remove. What another thread or program "
       "puts at `to` meanwhile is never replaced; the moves of one process go one at a time, and a folder another "
       "process is moving waits for that move, then answers false | Moves or renames a file, link or folder, "
       "copying it whole to another file system."},
      {"setNormal", &q47io::setNormal,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when set; false when the path does not exist "
       "or the attribute cannot be kept (a file system without user extended attributes keeps only read-only) | "
       "Clears the read-only, hidden, system and archive attributes."},
      {"isNormal", &q47io::isNormal,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when the path has none of the read-only, "
       "hidden, system and archive attributes (being a folder counts as none); false when it does not exist | Tells "
       "whether the path has only the normal attribute."},
      {"setHidden", &q47io::setHidden,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when set; false when the path does not exist "
       "or the attribute cannot be kept (a file system without user extended attributes keeps only read-only) | "
       "Makes hidden the path's only attribute."},
      {"isHidden", &q47io::isHidden,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when it is marked hidden or its name starts "
       "with \".\"; false when it does not exist | Tells whether the path is hidden."},
      {"setReadOnly", &q47io::setReadOnly,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when set; false when the path does not exist "
       "or the attribute cannot be kept (a file system without user extended attributes keeps only read-only) | "
       "Makes read-only (no write permission) the path's only attribute."},
      {"isReadOnly", &q47io::isReadOnly,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when nobody may write it; false when it does "
       "not exist | Tells whether the path is read-only."},
      {"setSystem", &q47io::setSystem,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when set; false when the path does not exist "
       "or the attribute cannot be kept (a file system without user extended attributes keeps only read-only) | "
       "Makes system the path's only attribute."},
      {"isSystem", &q47io::isSystem,
       "path: a file or folder; \"/\" and \"\\\" both separate | true when it is marked system; false when it does "
       "not exist | Tells whether the path has the system attribute."},
      {"getDriveNames", &q47io::getDriveNames,
       " | a table of the drive roots from 1: here the one root \"/\" | Lists the drives."},
      {"getFreeSpace", &q47io::getFreeSpace,
       "path: a file or folder on the drive to measure; divisor: the unit in bytes (1024 for kilobytes) | the space "
       "free to this user divided by the divisor; 0 for a divisor of 0 or when it cannot be read | Measures a "
       "drive's free space."},
      {"getTotalSpace", &q47io::getTotalSpace,
       "path: a file or folder on the drive to measure; divisor: the unit in bytes (1024 for kilobytes) | the "
       "drive's size divided by the divisor; 0 for a divisor of 0 or when it cannot be read | Measures a drive's "
       "size."},
  };
  // The name "q47io" given here is the global that scripts use, and UnregisterModule in
  // Exports.cpp clears that same name, so the two must change together.
  BindScriptModule(state, object, "CLASS_NAME", "q47io", functions,
                   ScriptModuleText("The file-system extension: folders, files and their attributes, path texts, "
                                    "drives and disk space. A script loads it with q47app:loadExtension(\"q47io\"), "
                                    "which makes the global q47io. Every call works on the file system as it is at "
                                    "that moment; paths are relative to the working directory, not found along "
                                    "the search paths. The only drive is \"/\"; the hidden, system and archive "
                                    "attributes live in the user extended attribute user.q47.attributes (a name "
                                    "starting with \".\" counts as hidden too), and read-only means no write "
                                    "permission bit. copyFile writes a copy over a file beside it, as saves are "
                                    "written ([Writing beside a file](../guide/files.md#writing-beside-a-file)): "
                                    "what cannot be written so is refused."));
}

}  // namespace Q47
