#!/usr/bin/env bash
# Runs a command under its own X server (Xvfb) with a fixed 24-bit screen, for
# tests that open real windows. The server is not reset when its last client
# leaves, so a test may close one window and open the next at once.
# Usage: run_xvfb.sh COMMAND [ARGUMENTS...]
set -u
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" "$@"
