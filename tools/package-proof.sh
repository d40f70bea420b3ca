#!/usr/bin/env bash
# The release check of the Debian package: installs it with apt-get into a clean Debian 12 root,
# starts the installed app there under Xvfb and waits for the sign-in gate's window.
#
# The clean root is made once with debootstrap and kept outside the clone, in
# ${VEK_PROOF_CACHE:-~/.cache/varnholt-vek}, together with the packages apt downloads into it; each
# run installs into a fresh copy of it, made in memory (about 1 GB while the run lasts), so only
# the first run waits for debootstrap and the downloads. The package is installed without its
# Recommends, so that its Depends alone are shown to be enough.
#   tools/package-proof.sh                  builds the package (tools/package.sh) and checks it
#   tools/package-proof.sh PACKAGE.deb      checks that package
#   VEK_DEBIAN_MIRROR=http://…/debian …     another mirror (default deb.debian.org)
# Needs root (it runs itself with sudo otherwise): debootstrap, chroot and mounts.
set -euo pipefail
cd "$(dirname "$0")/.."

cache="${VEK_PROOF_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varnholt-vek}"
mirror="${VEK_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
started=$SECONDS
phase_start=$SECONDS
phase() {
  echo "[proof] $1 ($((SECONDS - phase_start)) s)"
  phase_start=$SECONDS
}

deb="${1:-}"
if [[ -z "$deb" ]]; then
  deb=$(./tools/package.sh | tail -n1)
  phase "package built: $deb"
fi
[[ -f "$deb" ]] || { echo "error: no such package: $deb" >&2; exit 1; }
deb=$(realpath "$deb")

if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null 2>&1 || { echo "error: needs root or sudo (debootstrap, chroot, mount)" >&2; exit 1; }
  exec sudo VEK_PROOF_CACHE="$cache" VEK_DEBIAN_MIRROR="$mirror" "$0" "$deb"
fi
./tools/ensure-deps.sh

base="$cache/bookworm-base"
archives="$cache/apt-archives"
root="$cache/proof-root"
mkdir -p "$cache" "$archives/partial"

# Everything mounted below the root, deepest first.
mounts_below_root() {
  awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

# The processes still running inside the root (the app and Xvfb when a run is cut short),
# stopped by their ids.
stop_processes_in_root() {
  local link pid
  for link in /proc/[0-9]*/root; do
    pid="${link#/proc/}"
    pid="${pid%/root}"
    [[ "$(readlink "$link" 2>/dev/null)" == "$root" ]] && kill -KILL "$pid" 2>/dev/null || true
  done
}

# Unmounts everything below the root (and the root itself) and removes what is left. Refuses to
# remove a root that still has something mounted in it: that could reach outside the copy.
remove_root() {
  [[ -e "$root" ]] || return 0
  stop_processes_in_root
  local mount
  for mount in $(mounts_below_root); do
    umount "$mount" 2>/dev/null || umount -l "$mount"
  done
  if [[ -n "$(mounts_below_root)" ]]; then
    echo "error: still mounted below $root, not removing it:" >&2
    mounts_below_root >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}
trap 'remove_root' EXIT
trap 'exit 130' INT TERM

# The clean root: made once, kept for later runs.
if [[ ! -f "$base/.complete" ]]; then
  echo "[proof] making a clean Debian 12 root in $base (once)"
  rm -rf --one-file-system "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 30 "$cache/debootstrap.log" >&2; echo "error: debootstrap failed (log: $cache/debootstrap.log)" >&2; exit 1; }
  cat >"$base/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
  touch "$base/.complete"
  phase "clean root made"
fi

remove_root
# The copy lives in memory: installing into it costs no disk syncs, and unmounting removes it.
mkdir -p "$root"
mount -t tmpfs -o size=4g,mode=755 tmpfs "$root"
cp -a "$base/." "$root/"
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount --bind "$archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
package="/tmp/$(basename "$deb")"
install -m 644 "$deb" "$root$package"
phase "copy of the clean root ready"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

in_root apt-get update -q >"$cache/apt.log" 2>&1 || { cat "$cache/apt.log" >&2; exit 1; }
# Exactly as a user would install it, from the file.
in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$(basename "$deb")" >>"$cache/apt.log" 2>&1 \
  || { tail -n 40 "$cache/apt.log" >&2; echo "error: apt-get could not install the package" >&2; exit 1; }
phase "package installed with apt-get"

# What the check itself needs, installed after the package so that it cannot stand in for a
# missing dependency of the package.
in_root apt-get install -y -q --no-install-recommends xvfb x11-utils >>"$cache/apt.log" 2>&1 ||
  { tail -n 40 "$cache/apt.log" >&2; exit 1; }
in_root useradd --create-home vek
phase "Xvfb installed"

# The installed executable carries the package's version.
version=$(dpkg-deb --field "$deb" Version)
answer=$(in_root varnholt-vek --version)
[[ "$answer" == "varnholt-vek $version" ]] ||
  { echo "error: the installed varnholt-vek --version says \"$answer\", the package is $version" >&2; exit 1; }

# The installed app as a user starts it, on its own X display: the gate's window (titled
# "Varnholt Vek") must show, with the app still running and no QML error in its output, and the
# fonts the theme names must be there.
cat >"$root/tmp/start-app.sh" <<'EOF'
#!/bin/sh
export DISPLAY=:7 HOME=/home/vek
cd "$HOME"
Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb=$!
for _ in $(seq 1 300); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
xwininfo -root >/dev/null || { echo "Xvfb did not start:"; cat /tmp/xvfb.log; exit 1; }
status=1
varnholt-vek >/tmp/app.log 2>&1 &
app=$!
for _ in $(seq 1 600); do
  if ! kill -0 "$app" 2>/dev/null; then
    echo "the app ended before its window showed"
    break
  fi
  if xwininfo -root -tree 2>/dev/null | grep -q '"Varnholt Vek"'; then
    sleep 2 # the first page loads with the window; give a late QML error the time to show
    if ! kill -0 "$app" 2>/dev/null; then
      echo "the app ended right after its window showed"
    elif grep -E 'qrc:|\.qml|is not installed|module .* not found|Could not' /tmp/app.log; then
      echo "the app reported errors"
    else
      xwininfo -root -tree | grep '"Varnholt Vek"'
      status=0
    fi
    break
  fi
  sleep 0.1
done
[ $status -eq 0 ] || { echo "--- the app's output:"; cat /tmp/app.log; }
for family in "Roboto" "Noto Color Emoji"; do
  fc-list : family | grep -qx "$family" || { echo "font missing: $family"; status=1; }
done
kill "$app" "$xvfb" 2>/dev/null
wait
exit $status
EOF
chmod 755 "$root/tmp/start-app.sh"
if ! chroot --userspec=vek:vek "$root" /usr/bin/env -i PATH=/usr/bin:/bin /tmp/start-app.sh; then
  echo "[proof] FAILED: the installed app did not show its sign-in window" >&2
  exit 1
fi
phase "the installed app shows its sign-in window"
echo "[proof] passed in $((SECONDS - started)) s: $(basename "$deb") installs with apt-get on Debian 12 and starts"
