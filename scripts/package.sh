#!/usr/bin/env bash
# Builds the Debian package the way Debian builds its own: release build
# with dpkg-buildflags' hardening flags, installed under /usr, stripped.
# Leaves the package in build-package/ and prints its path.
# BUILD_DIR chooses the build folder (default build-package).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-package}

scripts/install-deps.sh
if ! command -v dpkg-shlibdeps >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends dpkg-dev
fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS: the preprocessor's flags (fortify) go with the compiler's.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DTESSARY_TESTS=OFF -DTESSARY_TEST_KNOBS=OFF >/dev/null
cmake --build "$BUILD_DIR"
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
ls "$BUILD_DIR"/tessary_*.deb
