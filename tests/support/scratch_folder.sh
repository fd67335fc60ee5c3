# Sourced by a shell test: a new folder of its own as the working folder,
# removed with its contents when the test ends.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
