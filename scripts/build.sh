#!/usr/bin/env bash
# Configures and builds one flavour: `plain` (build/) or `sanitize` (build-sanitize/).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-plain}
case "$flavour" in
  plain)    dir=build;          extra=() ;;
  sanitize) dir=build-sanitize; extra=(-DTESSARY_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  *) echo "usage: $0 [plain|sanitize]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir"
