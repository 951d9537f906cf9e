#!/usr/bin/env bash
# Checks that the workstation program does not map at start the libraries
# it loads only on demand (through libQeltoCharts.so and libQeltoExport.so):
#
#   CheckNeededLibraries.sh <program or library>...
#
# Fails on a NEEDED entry naming Qt Charts, Qt OpenGL (or OpenGL Widgets),
# libxlsxwriter or libzip, listed as "<file>: NEEDED: <library>", then one
# line per file: "<file>: <n> NEEDED on-demand librar(y/ies)".
set -u
READELF=${READELF:-readelf}
if [ $# -lt 1 ]; then
  echo "usage: CheckNeededLibraries.sh <file>..." >&2
  exit 2
fi
status=0
for file in "$@"; do
  # A file readelf cannot read fails: an empty list would pass it.
  dynamic=$("$READELF" -d "$file") && printf '%s\n' "$dynamic" | grep -q '(NEEDED)' || {
    echo "$file: its dynamic section cannot be read"
    status=1
    continue
  }
  bad=$(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p' |
        grep -E '^lib(Qt6Charts|Qt6OpenGL|xlsxwriter|zip)[.a-zA-Z]*\.so')
  while IFS= read -r s; do [ -n "$s" ] && echo "$file: NEEDED: $s"; done <<< "$bad"
  n=$(printf '%s' "$bad" | grep -c .)
  echo "$(basename "$file"): $n NEEDED on-demand librar(y/ies)"
  [ "$n" -eq 0 ] || status=1
done
exit $status
