#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up this machine (Debian) and runs the whole test suite with the dev
# preset: installs missing packages, configures, builds, runs ctest.
# Works from any directory; exits non-zero when anything fails.
#
#   run-tests.sh [extra ctest arguments...]
#
# -h, --help: this text (nothing is installed or built).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ctest_args=()
ctest_arg() {
    ctest_args+=("$1")
    used=1
}
parse_args ctest_arg "$@"
cd "$root"

scripts/install-deps.sh base lsp
cmake --preset dev
cmake --build --preset dev
ctest --preset dev --parallel "$jobs" "${ctest_args[@]}"
