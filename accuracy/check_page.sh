#!/bin/sh
# Runs the accuracy program into a scratch directory and compares every file
# it writes with the copy in docs/. Usage: check_page.sh <program> <docs dir>
set -eu
program=$1
docs=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$program" "$out"
status=0
for f in "$out"/*; do
  name=$(basename "$f")
  if ! cmp -s "$f" "$docs/$name"; then
    echo "docs/$name is stale: run ./dev accuracy and commit the result" >&2
    diff -u "$docs/$name" "$f" | head -n 40 >&2 || true
    status=1
  fi
done
exit $status
