#!/usr/bin/env bash
# Configures a build directory with Ninja, once: later builds rerun CMake by themselves when a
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
if [[ ! -f "$cache" ]]; then
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
