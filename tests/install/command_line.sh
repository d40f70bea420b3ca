#!/usr/bin/env bash
# The executable's command line as a terminal sees it: --version and --help print and exit 0
# without any display (they are answered before a window system is reached, Qt's own options
# next to them or not), and a mistake exits 2 with a message on stderr.
#   command_line.sh EXECUTABLE VERSION
set -euo pipefail
exe="$1"
version="$2"

fail() { echo "FAIL: $*" >&2; exit 1; }
# No display of any kind: a window system here would abort the process.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@"; }

out=$(headless --version) || fail "--version exited with $?"
[[ "$out" == "varnholt-vek $version" ]] || fail "--version printed: $out"

for args in "--help" "-platform offscreen -h"; do
  # shellcheck disable=SC2086 # the words are meant to split
  out=$(headless $args) || fail "$args exited with $?"
  [[ "$out" == *"--url <URL>"* && "$out" == *"--version"* ]] || fail "$args printed: $out"
done

# A mistake is told once Qt has taken its own options out, which needs a window system: the one
# that needs no display.
set +e
err=$(QT_QPA_PLATFORM=offscreen "$exe" --nope 2>&1 >/dev/null)
code=$?
set -e
[[ $code -eq 2 ]] || fail "--nope exited with $code"
[[ "$err" == *"nope"* && "$err" == *"--help"* ]] || fail "--nope printed on stderr: $err"
echo "ok"
