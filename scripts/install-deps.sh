#!/bin/sh
# Installs the Debian packages the runtime, the toolkit and the tests need.
# With --check it only says (by its exit status) whether something is missing.
set -e

PACKAGES="cmake ninja-build g++ clang pkg-config make
  libsdl2-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libogg-dev libvorbis-dev
  libwebp-dev libtheora-dev libsnappy-dev libfreetype-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core xvfb xauth xfonts-base
  libgl1-mesa-dri libegl-mesa0 libegl-dev libgles-dev libpixman-1-dev lua5.4
  libgtest-dev libgmock-dev libbenchmark-dev libswscale-dev
  libx11-dev libxext-dev x11-apps x11-utils openbox xdotool
  xdg-utils xclip"

missing=""
for p in $PACKAGES; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done

if [ "$1" = "--check" ]; then
  [ -z "$missing" ]
  exit $?
fi
[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
