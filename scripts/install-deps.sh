#!/bin/sh
# Install the Debian packages needed to build and test the suite.
# Packages already present are skipped; without root, the command to run is printed.
set -e
PKGS="build-essential cmake ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
 libnifti2-dev libnifticdf-dev libgiftiio-dev libexpat1-dev zlib1g-dev libf2c2-dev
 libmotif-dev libxmu-dev libxpm-dev libxext-dev libxt-dev libx11-dev
 libgl-dev libglu1-mesa-dev libglw1-mesa-dev freeglut3-dev
 qhull-bin gzip bzip2 pigz ncompress python3 python3-numpy python3-scipy python3-nibabel python3-pydicom python3-pil
 xvfb xauth xfonts-base libxtst-dev xdotool libgl1-mesa-dri ghostscript netpbm hershey-fonts-data
 libjpeg-turbo-progs acl"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -z "$missing" ]; then
  echo "++ all required packages are installed"
  exit 0
fi
echo "++ installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "** ERROR: not root and no sudo; run as root:" >&2
  echo "   apt-get update && apt-get install -y$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
