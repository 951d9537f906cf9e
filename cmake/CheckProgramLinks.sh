#!/usr/bin/env bash
# Checks that programs of the suite other than the workstation carry none of
# its code and map none of the libraries it alone needs:
#
#   CheckProgramLinks.sh [--forbid <library>]... <libraries list> <libTamvek.so> <program or library>...
#
# <libraries list> is a file naming the workstation's libraries, one path a
# line: its static libraries (the platform pieces, the model, the link, the
# pages, the shell) and its shared ones (libTamvek.so, the chart and export
# libraries).  --forbid names a library (e.g. libQt6Sql) that no checked
# file may need.
#
# For each file (and each library of its NEEDED list that lies in the same
# staged tree) it fails on
#   - a symbol, defined or wanted, that one of the workstation's libraries
#     defines as its own: a global (not weak) function or variable of a
#     static library, an export of a shared one (a "workstation model
#     symbol" below);
#   - a symbol, defined or wanted, that libTamvek.so exports, or any symbol
#     whose name holds "Tamvek";
#   - a NEEDED entry naming libTamvek, one of the workstation's shared
#     libraries, or a library given with --forbid.
# Each fault is listed as "<file>: <what>: <symbol>", then one line per file:
#   "<file>: <g> workstation model symbol(s), <t> Tamvek symbol(s), <n> NEEDED libTamvek,
#    <w> NEEDED workstation librar(y/ies), <f> NEEDED forbidden librar(y/ies)"
set -u
NM=${NM:-nm}
READELF=${READELF:-readelf}
CXXFILT=${CXXFILT:-c++filt}

usage() {
  echo "usage: CheckProgramLinks.sh [--forbid <library>]... <libraries list> <libTamvek.so> <file>..." >&2
  exit 2
}
forbidden=()
while [ $# -gt 0 ] && [ "$1" = --forbid ]; do
  [ $# -ge 2 ] || usage
  forbidden+=("$2")
  shift 2
done
if [ $# -lt 3 ] || [ ! -f "$1" ] || [ ! -f "$2" ]; then
  usage
fi
list=$1
tamvek=$2
shift 2

# A library's own symbols, by their linker names: the global definitions
# that are not weak (a weak one, an inline function or a template's
# instance, is anyone's), and no name of the toolchain's own (a leading "_"
# that is not C++'s "_Z": the sanitizers', the linker's section marks).
own_symbols() {
  local flags=(-g --defined-only)
  case "$1" in
    *.so|*.so.*) flags+=(-D) ;;
  esac
  "$NM" "${flags[@]}" "$1" | awk 'NF == 3 && $2 ~ /^[BDGRST]$/ && ($3 ~ /^_Z/ || $3 !~ /^_/) { print $3 }'
}

libraries=()
shared_names=()
while IFS= read -r lib; do
  [ -n "$lib" ] || continue
  libraries+=("$lib")
  case "$lib" in
    *.so|*.so.*) shared_names+=("$(basename "$lib")") ;;
  esac
done < "$list"
shared_names+=("$(basename "$tamvek")")

# A library that gives no symbol would pass everything it should catch.
own=$(mktemp)
exports=$(mktemp)
trap 'rm -f "$own" "$exports"' EXIT
own_symbols "$tamvek" > "$exports" && [ -s "$exports" ] || {
  echo "CheckProgramLinks: no exported symbol read from $tamvek" >&2
  exit 2
}
for lib in "${libraries[@]}"; do
  symbols=$(own_symbols "$lib") && [ -n "$symbols" ] || {
    echo "CheckProgramLinks: no symbol of its own read from $lib" >&2
    exit 2
  }
  printf '%s\n' "$symbols" >> "$own"
done
sort -u -o "$own" "$own"

# The staged tree: the folder of the first file and everything under it.
files=("$@")
stage=$(dirname "$1")
declare -A seen=()
status=0
i=0
while [ $i -lt ${#files[@]} ]; do
  file=${files[$i]}
  i=$((i + 1))
  [ -n "${seen[$file]:-}" ] && continue
  seen[$file]=1
  if [ ! -f "$file" ]; then
    echo "$file: missing"
    status=1
    continue
  fi
  # A file the tools cannot read fails: an empty list would pass it.
  dynamic=$("$READELF" -d "$file") && symbols=$("$NM" "$file") && [ -n "$symbols" ] || {
    echo "$file: its dynamic section or symbols cannot be read"
    status=1
    continue
  }
  needed=$(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')
  # A library of the staged tree that the file needs is checked as well.
  for lib in $needed; do
    found=$(find "$stage" -name "$lib" -print -quit 2>/dev/null)
    [ -n "$found" ] && files+=("$found")
  done
  # The NEEDED names without their version: libQt6Sql.so.6 is libQt6Sql.
  bases=$(printf '%s\n' "$needed" | sed 's/\.so\(\.[0-9.]*\)\{0,1\}$//')
  bad_needed=$(printf '%s\n' "$needed" | grep -i 'tamvek')
  bad_station=$(printf '%s\n' "$needed" | grep -xF -f <(printf '%s\n' "${shared_names[@]}") | grep -vi 'tamvek')
  bad_forbidden=""
  if [ ${#forbidden[@]} -gt 0 ]; then
    bad_forbidden=$(paste <(printf '%s\n' "$bases") <(printf '%s\n' "$needed") |
                    awk -F '\t' 'NR == FNR { want[$0] = 1; next } ($1 in want) { print $2 }' \
                      <(printf '%s\n' "${forbidden[@]}") -)
  fi
  # Every symbol the file defines or wants, by its linker name.
  names=$(printf '%s\n' "$symbols" | awk '{ print $NF }' | sort -u)
  # Tamvek's exports (C names) by their exact name, anything else of Tamvek
  # by "Tamvek" in its name.
  bad_globals=$(printf '%s\n' "$names" | grep -xF -f "$own" | grep -vxF -f "$exports" | "$CXXFILT" |
                grep -vi 'tamvek' | sort -u)
  bad_tamvek=$( { printf '%s\n' "$names" | grep -xF -f "$exports";
                  printf '%s\n' "$names" | "$CXXFILT" | grep -i 'tamvek'; } | sort -u)
  count() { printf '%s' "$1" | grep -c . ; }
  while IFS= read -r s; do [ -n "$s" ] && echo "$file: NEEDED: $s"; done <<< "$bad_needed"
  while IFS= read -r s; do [ -n "$s" ] && echo "$file: NEEDED workstation library: $s"; done <<< "$bad_station"
  while IFS= read -r s; do [ -n "$s" ] && echo "$file: NEEDED forbidden library: $s"; done <<< "$bad_forbidden"
  while IFS= read -r s; do [ -n "$s" ] && echo "$file: workstation model: $s"; done <<< "$bad_globals"
  while IFS= read -r s; do [ -n "$s" ] && echo "$file: Tamvek symbol: $s"; done <<< "$bad_tamvek"
  g=$(count "$bad_globals"); t=$(count "$bad_tamvek"); n=$(count "$bad_needed")
  w=$(count "$bad_station"); f=$(count "$bad_forbidden")
  echo "$(basename "$file"): $g workstation model symbol(s), $t Tamvek symbol(s), $n NEEDED libTamvek," \
       "$w NEEDED workstation librar(y/ies), $f NEEDED forbidden librar(y/ies)"
  [ "$g" -eq 0 ] && [ "$t" -eq 0 ] && [ "$n" -eq 0 ] && [ "$w" -eq 0 ] && [ "$f" -eq 0 ] || status=1
done
exit $status
