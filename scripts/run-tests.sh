#!/usr/bin/env bash
# Sets up this machine (Debian) and runs the whole test suite with the dev
# preset: installs missing packages, configures, builds, runs ctest.
# Works from any directory; exits non-zero when anything fails.
#
#   run-tests.sh [extra ctest arguments...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh base
cmake --preset dev
cmake --build --preset dev
ctest --preset dev --parallel "$jobs" "$@"
