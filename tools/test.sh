#!/usr/bin/env bash
# Set-up, build, then every test: host units, the test PC runs, DOSBox end-to-end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" test
"$top/tools/build.sh"
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" "$@"
