#!/usr/bin/env bash
# Builds the Debian package: varnholt-vek_<version>_<arch>.deb in BUILD_DIR/package, its version
# the project's (CMakeLists.txt). Checks the launcher entry, the AppStream metadata and the
# command line first. Prints the package's path on the last line.
#   tools/package.sh [BUILD_DIR]      (default build, the directory ./run and ./test use)
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/ensure-deps.sh
build="${1:-build}"
./tools/configure.sh "$build"
# Only what the package holds: installing does not build everything first
# (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY), so the tests and tools are left out.
cmake --build "$build" --parallel "$(nproc)" --target varnholt-vek varnholt-vek-icon
(cd "$build" && ctest -L install --output-on-failure >/dev/null) ||
  { echo "error: the package's metadata or command line does not pass its checks (ctest -L install)" >&2; exit 1; }
log="$build/package/cpack.log"
mkdir -p "$build/package"
(cd "$build" && cpack -G DEB >"package/cpack.log" 2>&1) || { cat "$log" >&2; exit 1; }
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log")
[[ -f "$deb" ]] || { echo "error: cpack named no package:" >&2; cat "$log" >&2; exit 1; }
echo "$deb"
