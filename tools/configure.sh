#!/usr/bin/env bash
# Configures a build directory with Ninja: later builds rerun CMake by themselves when a
# CMakeLists.txt changes, so configuring again on every call would only cost time. A directory
# made earlier with another generator is wiped first, since CMake cannot switch generators in place.
#   tools/configure.sh BUILD_DIR [cmake -D options...]
set -euo pipefail
cd "$(dirname "$0")/.."

build="$1"
shift
cache="$build/CMakeCache.txt"
if [[ -f "$cache" ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
  echo "Reconfiguring $build with Ninja (it was made with another generator)"
  rm -rf "$build"
fi
# Configured again only when a given -DNAME=VALUE is not what the cache holds (a directory made
# before with other options); configuring again rebuilds nothing that did not change.
stale=
[[ -f "$cache" ]] || stale=1
for arg in "$@"; do
  if [[ "$arg" =~ ^-D([A-Za-z0-9_]+)(:[A-Z]+)?=(.*)$ ]]; then
    current=$(sed -n "s/^${BASH_REMATCH[1]}:[A-Z]*=//p" "$cache" 2>/dev/null | head -n1 || true)
    [[ -f "$cache" && "$current" == "${BASH_REMATCH[3]}" ]] || stale=1
  fi
done
if [[ -n "$stale" ]]; then
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
