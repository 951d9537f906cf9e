#!/usr/bin/env bash
# Checks that programs of the suite other than the workstation carry none of
# its model and need no Tamvek:
#
#   CheckProgramLinks.sh <core folder> <libTamvek.so> <program or library>...
#
# For each file (and each library of its NEEDED list that lies in the same
# staged tree) it fails on
#   - a defined symbol of the workstation's model: a member function of the
#     core's state objects (Method, Measurement, Session), the start-up and
#     shutdown of that state, the settings file's load and save, and
#     FitCalibration;
#   - a symbol, defined or not, that libTamvek.so exports, or any symbol
#     whose name holds "Tamvek";
#   - a NEEDED entry naming libTamvek.
# Each fault is listed as "<file>: <what>: <symbol>", then one line per file:
#   "<file>: <g> workstation model symbol(s), <t> Tamvek symbol(s), <n> NEEDED libTamvek"
set -u
NM=${NM:-nm}
READELF=${READELF:-readelf}

if [ $# -lt 3 ] || [ ! -d "$1" ] || [ ! -f "$2" ]; then
  echo "usage: CheckProgramLinks.sh <core folder> <libTamvek.so> <file>..." >&2
  exit 2
fi
core=$1
tamvek=$2
shift 2

# The model's symbols, by their demangled names without arguments: a
# `Class::` prefix stands for every member function of the class.
model_prefixes="Method::
Measurement::
Session::"
model_names="StartWorkstation
EndWorkstation
LoadSettings
SaveSettings
FitCalibration"
for class in Method Measurement Session; do
  if ! grep -q "^class $class\b" "$core/$class.h" 2>/dev/null; then
    echo "CheckProgramLinks: no class $class in $core" >&2
    exit 2
  fi
done
exports=$("$NM" -D --defined-only "$tamvek" | awk 'NF == 3 && $3 !~ /^_/ { print $3 }' | sort -u)
if [ -z "$exports" ]; then
  echo "CheckProgramLinks: no exported symbol read from $tamvek" >&2
  exit 2
fi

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
  dynamic=$("$READELF" -d "$file") && defined=$("$NM" -C --defined-only "$file") && [ -n "$defined" ] || {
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
  bad_needed=$(printf '%s\n' "$needed" | grep -i 'tamvek')
  # Defined globals: "<address> <type> <name>", plain or as a function.
  names=$(printf '%s\n' "$defined" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sed 's/(.*$//')
  bad_globals=$( { printf '%s\n' "$names" | grep -xF -f <(printf '%s\n' "$model_names");
                   printf '%s\n' "$names" | grep -F -f <(printf '%s\n' "$model_prefixes") |
                     grep -E '^(Method|Measurement|Session)::'; } | sort -u)
  # Tamvek symbols, defined or wanted: the exports (C names) by their exact
  # name, anything else by "Tamvek" in its name.
  bad_tamvek=$( { "$NM" "$file" | awk '{ print $NF }' | grep -xF -f <(printf '%s\n' "$exports");
                  "$NM" -C "$file" | grep -i 'tamvek' | sed -E 's/^[ 0-9a-f]* [A-Za-z] //'; } | sort -u)
  count() { printf '%s' "$1" | grep -c . ; }
  while IFS= read -r s; do [ -n "$s" ] && echo "$file: NEEDED: $s"; done <<< "$bad_needed"
  while IFS= read -r s; do [ -n "$s" ] && echo "$file: workstation model: $s"; done <<< "$bad_globals"
  while IFS= read -r s; do [ -n "$s" ] && echo "$file: Tamvek symbol: $s"; done <<< "$bad_tamvek"
  g=$(count "$bad_globals"); t=$(count "$bad_tamvek"); n=$(count "$bad_needed")
  echo "$(basename "$file"): $g workstation model symbol(s), $t Tamvek symbol(s), $n NEEDED libTamvek"
  [ "$g" -eq 0 ] && [ "$t" -eq 0 ] && [ "$n" -eq 0 ] || status=1
done
exit $status
