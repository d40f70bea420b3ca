#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the app.
# Idempotent: asks dpkg first and calls apt-get only for packages that are missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-qpa-plugins qt6-httpserver-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qttest qml6-module-qtqml
  # The file dialog of the OpenAPI export and import.
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  libfyaml-dev nlohmann-json3-dev libsimdjson-dev
  # The mock server's HTTP (mock/): Boost.Beast and Asio, header-only.
  libboost-dev
  dbus-daemon dbus-bin dbus-x11 gnome-keyring libsecret-tools
  xvfb xauth libgl1-mesa-dri curl
  # The fuzzers (build-fuzz): clang, its libFuzzer and sanitizer runtimes (only recommended by
  # clang, so named here), and llvm-symbolizer for readable stacks in sanitizer reports.
  clang libclang-rt-14-dev llvm
  fontconfig fonts-roboto fonts-material-design-icons-iconfont fonts-noto-color-emoji
  # pyftsubset, which cuts the embedded icon font down to the icons the views use (ui/icon_font).
  fonttools
  # The accessibility check (tests/a11y): the AT-SPI bus and registry, and Debian's Python with
  # the Atspi bindings to read the running app's tree over it.
  at-spi2-core gir1.2-atspi-2.0 python3-gi python3
  # The Debian package (tools/package.sh): the 256 px icon drawn from the SVG, the validators of
  # the launcher entry and the AppStream metadata, dpkg-shlibdeps (and file, which cpack runs to
  # find the executables) for its dependencies; and debootstrap for its check in a clean root
  # (tools/package-proof.sh).
  librsvg2-bin desktop-file-utils appstream dpkg-dev file debootstrap
)
# The local backend needs Node (Debian 12 ships 18, which is enough) and npm.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [[ "$status" == ii* ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "error: these Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
  fi
  "${sudo[@]}" apt-get update -q || { echo "error: apt-get update failed; cannot install: ${missing[*]}" >&2; exit 1; }
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    { echo "error: apt-get could not install: ${missing[*]}" >&2; exit 1; }
fi

# The local backend's npm packages, pinned by its package-lock.json.
backend="$(dirname "$0")/dev-backend"
if [[ -f "$backend/package-lock.json" ]]; then
  stamp="$backend/node_modules/.installed-lock"
  if ! cmp -s "$backend/package-lock.json" "$stamp" 2>/dev/null; then
    echo "Installing the local backend's npm packages"
    (cd "$backend" && npm ci --no-audit --no-fund --loglevel=error) ||
      { echo "error: npm ci failed in tools/dev-backend" >&2; exit 1; }
    cp "$backend/package-lock.json" "$stamp"
  fi
fi

# The OpenAPI validator the export tests run (tests/openapi/validator), pinned the same way.
validator="$(dirname "$0")/../tests/openapi/validator"
if [[ -f "$validator/package-lock.json" ]]; then
  stamp="$validator/node_modules/.installed-lock"
  if ! cmp -s "$validator/package-lock.json" "$stamp" 2>/dev/null; then
    echo "Installing the OpenAPI validator's npm packages"
    (cd "$validator" && npm ci --no-audit --no-fund --loglevel=error) ||
      { echo "error: npm ci failed in tests/openapi/validator" >&2; exit 1; }
    cp "$validator/package-lock.json" "$stamp"
  fi
fi
