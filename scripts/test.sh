#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test: the plain build
# and the build with AddressSanitizer and UndefinedBehaviorSanitizer.
# `scripts/test.sh plain` or `scripts/test.sh sanitize` runs one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

flavours=("$@")
[ ${#flavours[@]} -eq 0 ] && flavours=(plain sanitize)
for flavour in "${flavours[@]}"; do
  echo "== $flavour build"
  scripts/build.sh "$flavour"
  dir=build; [ "$flavour" = sanitize ] && dir=build-sanitize
  ctest --test-dir "$dir" --output-on-failure -j2
done
