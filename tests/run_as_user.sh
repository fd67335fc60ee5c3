#!/usr/bin/env bash
# Runs COMMAND [ARGUMENT...] as an unprivileged user (uid and gid 65534, no
# other groups) when run as root, where permissions would mean nothing, and
# as it is otherwise. Where that user cannot reach the program or the files
# named (a build tree inside a private folder), it says so and exits 77, for
# the test to count as skipped.
set -u
if [ "$(id -u)" != 0 ]; then exec "$@"; fi
as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
for path in "$@"; do
  if [ -e "$path" ] && ! "${as_user[@]}" test -r "$path"; then
    echo "the unprivileged user cannot read $path: skipped"
    exit 77
  fi
done
exec "${as_user[@]}" "$@"
