#!/bin/sh
# Runs the accuracy program into a scratch directory and compares every file
# it writes (the page and its plots under docs/, the checked-ranges table
# under humidgas/api/) with the copy in the repository.
# Usage: check_page.sh <program> <repository root>
set -eu
program=$1
root=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$program" "$out"
status=0
for f in $(cd "$out" && find . -type f | sort); do
  name=${f#./}
  if ! cmp -s "$out/$name" "$root/$name"; then
    echo "$name is stale: run ./dev accuracy and commit the result" >&2
    diff -u "$root/$name" "$out/$name" | head -n 40 >&2 || true
    status=1
  fi
done
exit $status
