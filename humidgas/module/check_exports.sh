#!/bin/sh
# Reads the dynamic symbol table of the built library and checks the host's
# whole view of it: every exported class with its constructors, destructor,
# vtable, typeinfo and exactly the members it declares (a class exports the
# virtual operations it overrides, no others), the engineering API in
# namespace humidgas, and nothing else of ours. No
# internal helper (namespace humidgas::internal, anonymous namespaces) and no
# member of the liq record may appear.
#
# usage: check_exports.sh <nm> <shared library> <class list>
# The class list is generated from the substance table: one "class family" a
# line, the family naming the virtual operations the class overrides.
set -eu
nm_tool=$1
library=$2
class_list=$3
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$nm_tool" -DC --defined-only "$library" >"$work/nm"
# Keep the names; the cxx11 ABI tag of string results is not ours to check.
sed -e 's/^[0-9a-fA-F]* [A-Za-z] //' -e 's/\[abi:cxx11\]//g' "$work/nm" | sort -u >"$work/actual"
if [ ! -s "$work/actual" ]; then
  echo "no defined dynamic symbols in $library" >&2
  exit 1
fi

PM='PesoMolecolare()'
K='Conducivita(double)'
CP='CaloreSpecifico(double, double, double)'
RHO='Densita(double, double, double)'
MU='Viscosita(double, double)'
H1='ClEntalpia1(double, double, double)'
PS='ClPresSat(double)'
TS='ClTempSat(double)'
X='ClUmAss(double, double, double)'
TD='ClTRug(double, double, double)'
R='CaloreLatenteEvap()'
UM='ClUm(double, double, double)'
TB='TempBoll()'
RP='ClRappPesi()'
PROP='Proprieta(double, double, double)'
NONVIRTUAL='ClEntalpia(double, double, double)
ClEntalpia2(double, double, double)
ClTRug1(double, double, double)
ClUmSpec(double, double, double)
ClUmRel(double, double, double)
ClTEnt(double, double, double, double, double, double)
ClTEntUm(double, double, double, double, double)
ClTBulboUmido(double, double, double)'

failed=0
classes=''

# expect <class> <copyable|nocopy> <member>...: the class's complete export.
expect() {
  c=$1
  copy=$2
  shift 2
  classes="$classes $c"
  {
    printf '%s\n' "$c::$c()" "$c::~$c()" "vtable for $c" "typeinfo for $c" "typeinfo name for $c"
    if [ "$copy" = copyable ]; then
      printf '%s\n' "$c::$c($c const&)" "$c::operator=($c const&)"
    fi
    for member in "$@"; do
      printf '%s\n' "$member" | sed "s/^/$c::/"
    done
  } | sort -u >"$work/expected"
  grep -e "^$c::" -e " for $c\$" "$work/actual" | sort -u >"$work/got" || true
  comm -23 "$work/expected" "$work/got" | sed "s/^/missing:    /" >"$work/report"
  comm -13 "$work/expected" "$work/got" | sed "s/^/unexpected: /" >>"$work/report"
  if [ -s "$work/report" ]; then
    echo "$c:"
    cat "$work/report"
    failed=1
  fi
}

while read -r c family; do
  case $family in
    Base)
      expect "$c" copyable "$PM" "$K" "$CP" "$RHO" "$MU" "$H1" "$PS" "$TS" "$X" "$TD" "$R" "$UM" "$TB" \
        "$RP" "$PROP" "$NONVIRTUAL" ;;
    CarrierWithHumidity) expect "$c" copyable "$PM" "$K" "$CP" "$RHO" "$MU" "$X" "$RP" ;;
    Carrier) expect "$c" copyable "$PM" "$K" "$CP" "$RHO" "$MU" "$RP" ;;
    Steam) expect "$c" copyable "$PM" "$K" "$CP" "$RHO" "$MU" "$PS" "$TS" "$R" "$TB" ;;
    Solvent) expect "$c" copyable "$PM" "$CP" "$PS" "$TS" "$R" "$TB" ;;
    *)
      echo "$c: unknown export family \"$family\" in $class_list"
      failed=1 ;;
  esac
done <"$class_list"
case " $classes " in
  *" CGas "*) ;;
  *) echo "CGas missing from $class_list"; failed=1 ;;
esac
expect CGenGas copyable 'SetProperty(liq)' "$PM" "$K" "$CP" "$RHO" "$MU" "$PS" "$TS" "$R" "$TB" "$PROP"
expect CMiscela nocopy 'AddComponent(int, double)' 'GetComponentIDDescr(int)' 'GetComponentName(int)' \
  'ClPesoTotale()' 'ClMoliTotali()' 'CalcolaFrazioniMolari()' \
  "$PM" "$K" "$CP" "$RHO" "$MU" "$H1" "$PS" "$X" "$TD" "$UM" "$TB" "$RP"

if grep -e 'humidgas::internal' -e '(anonymous namespace)' "$work/actual" >"$work/internal"; then
  echo "internal helpers exported:"
  sed 's/^/  /' "$work/internal"
  failed=1
fi

# Whatever belongs to no exported class must be the engineering API (namespace
# humidgas, never humidgas::internal, checked above), the standard library's
# instantiations or the linker's own markers.
cp "$work/actual" "$work/rest"
for c in $classes; do
  grep -v -e "^$c::" -e " for $c\$" "$work/rest" >"$work/next" || true
  mv "$work/next" "$work/rest"
done
# (A function template's instantiation is printed after its return type.)
grep -v -E -e '^(std|__gnu_cxx|humidgas)::' -e '^[^(]* (std|__gnu_cxx)::' \
  -e '^(vtable|typeinfo|typeinfo name|VTT) for (std|__gnu_cxx|humidgas)::' \
  -e '^(_init|_fini|_edata|_end|__bss_start)$' "$work/rest" >"$work/stray" || true
if [ -s "$work/stray" ]; then
  echo "exported but belonging to no exported class:"
  sed 's/^/  /' "$work/stray"
  failed=1
fi

if [ "$failed" -ne 0 ]; then
  echo "export check of $library failed" >&2
  exit 1
fi
echo "exports of $library: $(wc -l <"$work/actual") symbols, all as declared"
