#!/usr/bin/env bash
# Runs one script test: PROGRAM SCRIPT [ARGUMENT...], the arguments going to
# the program after the script's name. Compares standard output with
# SCRIPT-without-extension.expected (when present), standard error beside the
# banner with .stderr (when present) and the exit code with .exitcode (0 when
# absent). The script runs in its own folder.
set -u
prog=$1
script=$2
shift 2
dir=$(dirname "$script")
base=${script%.q47script}
name=$(basename "$script")
expected_code=0
[ -f "$base.exitcode" ] && expected_code=$(tr -d ' \r\n' < "$base.exitcode")
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
if [ -f "$base.stderr" ]; then
  (cd "$dir" && "$prog" "$name" "$@") >"$out" 2>"$err"
else
  (cd "$dir" && "$prog" "$name" "$@") >"$out"
fi
code=$?
status=0
if [ "$code" != "$expected_code" ]; then
  echo "exit code $code, expected $expected_code"
  status=1
fi
if [ -f "$base.expected" ] && ! diff -u "$base.expected" "$out"; then
  echo "standard output differs from $base.expected"
  status=1
fi
# The banner's lines all begin with "-".
if [ -f "$base.stderr" ] && ! grep -v '^-' "$err" | diff -u "$base.stderr" -; then
  echo "standard error differs from $base.stderr"
  status=1
fi
if [ $status -ne 0 ]; then
  echo "--- output ---"; cat "$out"
fi
exit $status
