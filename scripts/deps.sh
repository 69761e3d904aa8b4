#!/bin/sh
# Installs the Debian packages Rolvan needs to build and test, when missing.
# Needs root, or sudo for apt-get; says so plainly otherwise.
set -eu

packages="cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libgmock-dev googletest libvterm-dev faketime telnet clang libclang-rt-14-dev"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "Rolvan needs these Debian packages:$missing"
if [ "$(id -u)" -eq 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1; then
  echo "Installing them with sudo apt-get (you may be asked for your password)."
  run="sudo"
else
  echo "ERROR: installing packages needs root or sudo. Run this as root, or install:$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$run apt-get update -q
# shellcheck disable=SC2086
$run apt-get install -y -q --no-install-recommends $missing
