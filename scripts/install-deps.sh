#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail
packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
          libgl1-mesa-dev libsqlite3-dev libsodium-dev fonts-noto-cjk python3-fonttools qt6-translations-l10n poppler-utils
          libqt6sql6-odbc tdsodbc unixodbc libbenchmark-dev xvfb openbox dbus-daemon x11-utils xdotool qt6-gtk-platformtheme)
# The tests' screen that changes its size: a nested X server, resized with xrandr.
packages+=(xserver-xephyr x11-xserver-utils)
# The tests' FAT stick: a disk that keeps no permissions of its own.
packages+=(dosfstools fusefat)
# The tests' share of backups: a folder mounted read-only through FUSE.
packages+=(bindfs)
# One query for them all: a start on a built checkout should not wait on a process per package.
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
