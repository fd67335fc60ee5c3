#!/usr/bin/env bash
# Runs one script test: PROGRAM SCRIPT. Compares standard output with
# SCRIPT-without-extension.expected (when present) and the exit code with
# .exitcode (0 when absent). The script runs in its own folder.
set -u
prog=$1
script=$2
dir=$(dirname "$script")
base=${script%.q47script}
name=$(basename "$script")
expected_code=0
[ -f "$base.exitcode" ] && expected_code=$(tr -d ' \r\n' < "$base.exitcode")
out=$(mktemp)
trap 'rm -f "$out"' EXIT
(cd "$dir" && "$prog" "$name") >"$out"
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
if [ $status -ne 0 ]; then
  echo "--- output ---"; cat "$out"
fi
exit $status
