#!/usr/bin/env bash
# Runs a script test in a network namespace of its own when the machine
# allows one (and can bring its loopback up), so that the fixed loopback
# ports of the test cannot meet another run's; otherwise runs it as it is.
set -u
here=$(dirname "$0")
if unshare -rn sh -c 'ip link set lo up' 2>/dev/null; then
  exec unshare -rn sh -c 'ip link set lo up && exec "$@"' run "$here/../run_script_test.sh" "$@"
fi
exec "$here/../run_script_test.sh" "$@"
