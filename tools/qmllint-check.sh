#!/usr/bin/env bash
# Lints every QML module with qmllint and fails on any finding, warnings and notes alike.
# Usage: tools/qmllint-check.sh [build directory, default: build]
#
# The modules are built first: qmllint reads the type information that the build generates for
# the C++ types, and without it every property of a C++ state would be reported as unknown.
set -euo pipefail

build="${1:-build}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  echo "error: $build is not a configured build directory" >&2
  exit 2
fi

cmake --build "$build" --target app
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# -k 0: every module is linted even after one fails, so one run lists every finding.
status=0
cmake --build "$build" --target all_qmllint -- -k 0 >"$log" 2>&1 || status=$?
findings=$(grep -cE '^(Warning|Info|Error):' "$log" || true)
if ((status != 0 || findings != 0)); then
  grep -vE '^\[[0-9]+/[0-9]+\]|^FAILED:|^ninja:|/qmllint --bare ' "$log" >&2 || true
  echo "qmllint: $findings finding(s)" >&2
  exit 1
fi
echo "qmllint: no findings"
