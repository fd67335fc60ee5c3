#!/usr/bin/env bash
# Runs the scene generator's seeds against a q47host and prints (or, with -o,
# writes) the table of rule breaks:
#   run.sh Q47HOST FIRST COUNT [--rates 30,60,100,1000] [-j N] [--fixed] [-o TABLE]
exec python3 "$(dirname "$0")/generator.py" run "$@"
