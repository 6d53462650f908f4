#!/usr/bin/env bash
# Checks, from g++'s own class dump, that every exported class has exactly the
# virtual table of CGas: the sixteen operations in their binary order (the
# destructor takes two slots), none added.
# usage: vtable_layout_test.sh <g++> <class list> <include dir>...
# The class list is generated from the substance table ("class family" a line).
set -euo pipefail
cxx=$1; class_list=$2; shift 2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
echo '#include "humidgas/humidgas.h"' > layout.cpp
includes=(); for dir in "$@"; do includes+=("-I$dir"); done
"$cxx" -std=c++17 -fdump-lang-class -c -o /dev/null "${includes[@]}" layout.cpp

expected="PesoMolecolare ~ ~ Conducivita CaloreSpecifico Densita Viscosita ClEntalpia1 ClPresSat
ClTempSat ClUmAss ClTRug CaloreLatenteEvap ClUm TempBoll ClRappPesi Proprieta"
expected=$(echo $expected)

classes="$(cut -d' ' -f1 "$class_list" | tr '\n' ' ')CGenGas CMiscela"
status=0
for class in $classes; do
  # Slot names without their class, the destructor as "~"; the first two
  # entries are the offset-to-top and the typeinfo.
  slots=$(awk -v c="Vtable for $class" '$0 == c {on = 1; next} on && /^$/ {exit} on' layout.cpp.*.class |
    sed -n 's/.*(int (\*)(...))\(.*\)$/\1/p' | tail -n +3 |
    sed -E 's/^[A-Za-z_0-9]+::~.*/~/; s/^[A-Za-z_0-9]+:://' | tr '\n' ' ' | sed 's/ $//')
  if [ "$slots" != "$expected" ]; then
    echo "FAIL: $class has virtual table [$slots]"; status=1
  fi
done
[ $status -eq 0 ] && echo "every class has the CGas virtual table"
exit $status
