#!/usr/bin/env bash
# The executable's command line as a terminal sees it, without any display: every answer is given
# before a window system is reached. --version and --help print and exit 0 (Qt's own options next
# to them or not), the help in Portuguese only; a mistake in the options, or an unknown command,
# exits 2 with a message on stderr.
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
  [[ "$out" == "Uso: varnholt-vek"* && "$out" == *"Opções:"* ]] || fail "$args printed: $out"
  [[ "$out" != *"Usage:"* && "$out" != *"Options:"* ]] || fail "$args printed English: $out"
done

for args in "--nope" "exportar" "--url"; do
  set +e
  # shellcheck disable=SC2086 # the words are meant to split
  err=$(headless $args 2>&1 >/dev/null)
  code=$?
  set -e
  [[ $code -eq 2 ]] || fail "$args exited with $code: $err"
  word=${args#--}
  [[ "$err" == *"$word"* && "$err" == *"--help"* ]] || fail "$args printed on stderr: $err"
done
echo "ok"
