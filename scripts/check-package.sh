#!/usr/bin/env bash
# Validates what gets installed (run by hand): builds the Debian package
# (scripts/package.sh), compares its files with what `cmake --install` puts
# into a scratch folder, and runs desktop-file-validate, appstreamcli
# validate, lintian and systemd-analyze security on the package's unit (the
# one the helper writes for a build installed elsewhere differs only in its
# ExecStart). Installs lintian when it is missing. Exits 1 when a validator
# reports an error.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-package}
export BUILD_DIR

scripts/package.sh >/dev/null
deb=$(ls "$BUILD_DIR"/tessary_*.deb)
if ! command -v lintian >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends lintian
fi

work=$(mktemp -d /tmp/tessary-check-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0

echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends | sed 's/^/  /'
dpkg-deb -x "$deb" "$work/deb"
DESTDIR="$work/install" cmake --install "$BUILD_DIR" >/dev/null
list() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./|/|' | sort); }
if diff <(list "$work/deb") <(list "$work/install") >"$work/diff"; then
  echo "  the package holds the same $(list "$work/deb" | wc -l) files as cmake --install:"
  list "$work/deb" | sed 's/^/    /'
else
  echo "  the package and cmake --install differ:"; sed 's/^/    /' "$work/diff"; status=1
fi

echo "== desktop-file-validate"
desktop-file-validate "$work"/deb/usr/share/applications/*.desktop && echo "  no findings" || status=1

echo "== appstreamcli validate --no-net --pedantic"
appstreamcli validate --no-net --pedantic "$work"/deb/usr/share/metainfo/*.xml | sed 's/^/  /' ||
  status=1

echo "== lintian --pedantic --display-info"
lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root' | sed 's/^/  /' ||
  true
lintian "$deb" >/dev/null 2>&1 || status=1 # errors fail lintian's own exit status

echo "== The package's unit: systemd-analyze security --offline=true"
packaged="$work/deb/usr/lib/systemd/system/Tessary.service"
grep '^ExecStart=' "$packaged" | sed 's/^/  /'
systemd-analyze security --offline=true "$packaged" 2>&1 | grep -v '✓' | sed 's/^/  /'
exit $status
