#!/bin/sh
# Installs the Debian packages Rolvan needs to build and test, when missing.
# Needs root, or sudo for apt-get; says so plainly otherwise.
# Usage: sh scripts/deps.sh [test | package | arm64]
#   test     adds what the fuzz targets, the man-page check, the web
#            bulletin tests and the league's mailers (binkd) need
#   package  adds what builds and checks the Debian package (debhelper, lintian)
#   arm64    adds to that the arm64 cross build: Debian's cross toolchain, the
#            arm64 libraries through multiarch (dpkg --add-architecture arm64
#            first) and qemu-user-static to run the arm64 unit tests
set -eu

packages="cmake ninja-build g++ pkg-config libncurses-dev libsodium-dev libgtest-dev libgmock-dev googletest libvterm-dev faketime telnet"
foreign=""
case ${1:-} in
  test) packages="$packages clang libclang-rt-14-dev man-db groff-base tidy chromium binkd" ;;
  package) packages="$packages dpkg-dev debhelper lintian" ;;
  arm64)
    packages="$packages dpkg-dev debhelper lintian crossbuild-essential-arm64 qemu-user-static"
    packages="$packages libstdc++6:arm64 pkgconf:arm64 libncurses-dev:arm64 libsodium-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64"
    foreign=arm64
    ;;
esac

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "Rolvan needs these Debian packages:$missing"
if ! command -v apt-get >/dev/null 2>&1; then
  echo "ERROR: no apt-get here (not Debian?). Install the packages above, then run this again." >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1; then
  if [ -n "${CI:-}" ] || [ ! -t 0 ]; then
    # Nobody is there to type a password.
    run="sudo -n"
  else
    echo "Installing them with sudo apt-get (you may be asked for your password)."
    run="sudo"
  fi
else
  echo "ERROR: installing packages needs root or sudo. Run this as root, or install:$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
fail () {
  echo "ERROR: apt-get could not install:$missing" >&2
  exit 1
}
if [ -n "$foreign" ] && ! dpkg --print-foreign-architectures | grep -qx "$foreign"; then
  echo "Adding the $foreign architecture to dpkg (dpkg --add-architecture $foreign) for its libraries."
  $run dpkg --add-architecture "$foreign" || fail
fi
$run apt-get update -q || fail
# shellcheck disable=SC2086
$run apt-get install -y -q --no-install-recommends $missing || fail
