#!/usr/bin/env bash
# Runs a command on an Xvfb display of its own, then stops the display. The test session gets its
# display this way, and each window test one more inside it, so that two of them side by side
# never share a keyboard focus or a pointer: on one display without a window manager, a window
# that activates itself takes the keys another test is sending, and a window that comes up under
# the pointer clears the hover another waits on.
#   own-display.sh COMMAND [ARGUMENTS...]
set -uo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/vek-display.XXXXXX")
xvfb=
cleanup() {
  [[ -n "$xvfb" ]] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  rm -rf "$dir"
}
trap cleanup EXIT

# Real OpenGL (Mesa llvmpipe), as on the session's display; -displayfd picks a free number.
exec 5>"$dir/display"
Xvfb -displayfd 5 -screen 0 1400x900x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
xvfb=$!
exec 5>&-
for _ in $(seq 1 100); do
  [[ -s "$dir/display" ]] && break
  sleep 0.1
done
if [[ ! -s "$dir/display" ]]; then
  echo "error: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 2
fi
export DISPLAY=":$(head -n1 "$dir/display")"
export QT_QPA_PLATFORM=xcb

"$@"
