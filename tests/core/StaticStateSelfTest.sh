#!/usr/bin/env bash
# Runs scripts/static-state on the library of planted statics
# (data/static-state/Planted.cpp): it must fail and name each of them.
set -uo pipefail
check=$1 planted=$2
out=$(bash "$check" "$planted")
status=$?
printf '%s\n' "$out"
[ "$status" -eq 1 ] || { echo "FAIL: the check exited $status, not 1"; exit 1; }
missed=0
for name in 'counter' 'lastname' 'kRetries' 'lastError' '(anonymous namespace)::planted_in_anonymous' \
            'n::_Counter' 'planted::Shared' 'planted::g_presenter' 'planted::Holder::count' 'planted::depth' \
            'PlantedTouch(char const*)::calls'; do
  if ! grep -qxF "NOT LISTED                 $name" <<< "$out"; then
    echo "FAIL: the planted object $name is not named"
    missed=1
  fi
done
exit $missed
