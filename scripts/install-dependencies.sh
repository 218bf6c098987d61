#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need, when any is missing.
# Idempotent: with everything installed it only asks dpkg and returns.
set -eu

packages="cmake ninja-build g++ make pkg-config xvfb xauth libgl-dev libgl1-mesa-dri libglx-mesa0 \
libsdl2-dev libglbinding-dev libimgui-dev libbullet-dev libtinygltf-dev libstb-dev nlohmann-json3-dev \
libspdlog-dev libfmt-dev libglm-dev libx11-dev libgtest-dev libgmock-dev googletest libbenchmark-dev python3"

missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
  esac
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
else
  sudo="sudo"
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
