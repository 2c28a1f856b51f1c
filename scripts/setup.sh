#!/usr/bin/env bash
# Installs the Debian 12 packages Velmar builds and tests with, if any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev
  # Qt's platform layer, for the tests that switch the platform's accessibility on
  qt6-base-private-dev
  libemf-dev
  # the beeps through the desktop's sound theme, and the theme's freedesktop sounds
  libcanberra-dev sound-theme-freedesktop
  libgtest-dev libgmock-dev libbenchmark-dev
  libqcustomplot-dev
  xvfb xauth x11-utils xdotool openbox fonts-liberation fonts-dejavu-core
  # the Debian package (debian/, scripts/package.sh) and the tools that check it (tests/package)
  dpkg-dev debhelper git lintian desktop-file-utils appstream file devscripts
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
