#!/usr/bin/env bash
# Runs a command inside a private test session: a throw-away HOME and XDG directories, an
# unlocked gnome-keyring answering as the Secret Service on this (private) D-Bus session, and an
# Xvfb display (tools/own-display.sh). Meant to be started through dbus-run-session, so nothing here
# touches the user's own keyring, display or data directory.
set -uo pipefail

if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  echo "error: run me through dbus-run-session" >&2
  exit 2
fi

session_dir=$(mktemp -d "${TMPDIR:-/tmp}/vek-test-session.XXXXXX")
export HOME="$session_dir/home"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$session_dir/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset AT_SPI_BUS_ADDRESS

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$session_dir"
}
trap cleanup EXIT

# Start the keyring ourselves: D-Bus would otherwise auto-start one that asks for a password.
printf '%s' 'vek-test-keyring' |
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$session_dir/keyring.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    keyring_up=1
    break
  fi
  sleep 0.1
done
if [[ -z "${keyring_up:-}" ]]; then
  echo "error: gnome-keyring did not come up on the private D-Bus session:" >&2
  cat "$session_dir/keyring.log" >&2
  exit 2
fi

# A virtual display with real OpenGL (Mesa llvmpipe), the one the benchmarks and the screenshot
# walk draw on; each window test starts one of its own inside this session the same way.
"$(dirname "$0")/own-display.sh" "$@"
