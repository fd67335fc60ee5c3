# What the out-of-memory tests of q47host share, sourced with the host's path
# as the first argument: a scratch folder to work in, removed at the end, and
# a run of the host under an address-space limit.
set -u
host=$(realpath "$1")
status=0
source "$(dirname "${BASH_SOURCE[0]}")/scratch_folder.sh"

# run INDEX SCRIPT LIMIT: the host runs SCRIPT with LIMIT KiB of address
# space; its standard output goes to outINDEX, its standard error to
# errINDEX and its exit code to codeINDEX (124 where it hung for 300 s). The
# bound catches hangs only: a healthy run that fills memory takes a few
# seconds alone, and up to two minutes on a machine busy with twice the
# processors' jobs; the tests' own time limits leave room for 300 s a run.
run() {
  (ulimit -v "$3" && exec timeout 300 "$host" "$2") >"out$1" 2>"err$1"
  echo $? >"code$1"
}

# expect_run INDEX LAST WHAT: the run INDEX ended with exit code 0 and LAST
# as its last line of standard output; otherwise says so for WHAT, with the
# end of its standard error, and the test fails.
expect_run() {
  local code last
  code=$(cat "code$1")
  last=$(tail -n 1 "out$1")
  if [ "$code" != 0 ] || [ "$last" != "$2" ]; then
    echo "FAIL $3: exit code $code, ended with: $last"
    grep -v '^-' "err$1" | tail -n 3
    status=1
  fi
}
