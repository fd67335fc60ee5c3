#!/usr/bin/env bash
# Lists every (seed, rule) the NEW table breaks and the OLD one does not;
# exits 1 if there is any:  compare.sh OLD NEW
exec python3 "$(dirname "$0")/generator.py" compare "$@"
