#!/usr/bin/env bash
# run_without_errors.sh COMMAND...: runs COMMAND on a fresh data folder of its own; passes when it
# exits 0 and writes no error line.
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
out=$("$@" --data-dir "$dir" 2>&1); got=$?
if [ "$got" -ne 0 ]; then printf '%s\n' "$out"; echo "exit $got" >&2; exit 1; fi
if grep -E '^\[error\] ' <<<"$out"; then exit 1; fi
exit 0
