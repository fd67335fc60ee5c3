#pragma once

#include <string>

namespace Platform {

// A move to another file system, where no rename reaches: what `from` names
// (a file, a link as a link, or a folder with everything in it) is copied to
// `to`, which must not exist, and then what was copied is removed from
// `from`.
//
// The copy keeps the permissions, the access and modification times, the
// owner where the system lets it and the extended attributes of
// CopyKeptAttributes; entries are copied in the byte order of their names.
// Refused before the copy ends, as a failure: anything in the tree other than
// files, folders and links (devices, pipes, sockets), anything mounted inside
// it (a file system, or a folder or file of the same one mounted there
// again), and anything the removal could not remove afterwards (a folder the
// caller may not take entries out of, an entry of a sticky folder that is
// neither the caller's nor in a folder of the caller's, an immutable or
// append-only entry). A copy that fails removes everything it made and
// leaves `from` as it was.
//
// The removal takes out only the entries it copied, each as it was copied
// (the same file, its size and modification time as they were): what
// another program added to the tree or put in place of an entry meanwhile
// stays, and so does a file written meanwhile as far as its size and
// modification time tell, and what could not be removed then. Each entry is
// first renamed aside (".moving-PID-N" in its folder) and looked at there, so
// what was renamed over it up to that moment is never removed: it goes back
// to its name, or stays under the aside name should something have taken
// its name meanwhile. A file
// with several names in the tree is copied once for each. The move is whole
// (true) only when all of the source went; when the
// removal took out nothing the copy is removed too, and `from` stays as it
// was; otherwise the answer is false and the copy stays whole at `to`, with
// what remains at `from`: nothing is lost, but part of it is in both places.
// Two processes moving one folder go one at a time (a lock on the folder):
// the later finds it gone and answers false.
bool MoveAcrossFileSystems(const std::string& from, const std::string& to);

}  // namespace Platform
