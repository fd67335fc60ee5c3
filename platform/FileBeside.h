#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Platform {

// The extended attribute that marks a new file as a file beside while it is
// written: never copied with a file, never left on one that took its place.
inline constexpr char kFileBesideMark[] = "user.q47.saving";

// The one way the host replaces a file: the new contents are written whole to
// a new file beside it and renamed into place, so that a write that fails
// leaves the old file as it was. The file replaced is the one a write in
// place would write: the file a link leads to, never the link. It keeps what
// a write in place keeps: its owner and group, its permissions (access
// control list included) and its user extended attributes (hidden, system).
// Refused, with nothing made, is what a write in place would refuse or this
// way would change: anything but a plain file (a folder, a pipe, a device), a
// link that leads nowhere or round in a loop, a file the caller may not
// write, a folder it may not add the new file to or that lets nothing in it
// be renamed over (append-only), and a file whose owner the caller could not
// give the new file (another user's, for a writer other than root). A file
// with other names (hard links) becomes a new file under the name written;
// the other names keep the old one.
//
// The new file is "NAME.saving", else "NAME.saving2", "NAME.saving3" ... up
// to "NAME.saving100" (NAME the file replaced), a name that nothing held or
// that a save which died left its file at: a save holds (locks) its new file
// from its making to its end, and marks it until just before it takes the
// file's place, so a marked file that no save holds, of the caller's own, is
// taken over. No other file is ever marked: the file replaced never is, and
// the new file bears no mark at the file's name. Whatever else stands beside the
// file is left alone. It is born readable and
// writable by its writer only, and takes the old file's owner and
// permissions (a new file's: the mode given, less the umask) just before the
// rename. It is written through the descriptor it was made with, never
// opened again by its name: another program that may add files to the folder
// may have put a pipe (which an open for writing waits on) or a link there
// meanwhile. What stands at either name is looked at again as the new file
// takes its place, and what is no longer the new file there, or no plain file
// at the file's name, is never renamed over nor removed.
class CFileBeside {
 public:
  CFileBeside() = default;
  // Removes the new file unless it took its place.
  ~CFileBeside();
  CFileBeside(const CFileBeside&) = delete;
  CFileBeside& operator=(const CFileBeside&) = delete;

  // Makes the new file for `name`; `newFileMode` is the permissions a file
  // made where none was gets, as given to open (the umask is taken off).
  bool Open(const std::string& name, uint32_t newFileMode = 0666);
  // The new file's name, for messages: never to be opened (see above).
  const std::string& Path() const { return m_written; }
  // A descriptor open on the new file for writing.
  int Descriptor() const { return m_descriptor; }
  // A stream that writes the new file from its start (what was written to it
  // before is dropped), as an open of it by name for writing would; the
  // caller closes it, and checks that close, before Commit. nullptr when
  // none could be made.
  std::FILE* OpenStream();
  // The file the new one replaces: the name given, or the file a link there
  // leads to.
  const std::string& Target() const { return m_target; }
  // Renames the new file into place once it takes what the file there has
  // then (a file made or replaced meanwhile counts, as a rename would replace
  // it; something else there meanwhile is refused, up to the moment of the
  // rename). With keepExisting, a file there
  // by then is left alone and the answer is false. False leaves the old file
  // as it was and removes the new one.
  bool Commit(bool keepExisting = false);
  // Removes the new file.
  void Discard();

 private:
  // Whether the new file's name still leads to the file made.
  bool HoldsItsName() const;

  std::string m_target, m_written;
  int m_descriptor = -1;
  uint32_t m_newFileMode = 0666;
  // The new file's identity, as made.
  uint64_t m_device = 0, m_inode = 0;
};

}  // namespace Platform
