#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows CI: cross-builds the library, its tests and chtypes for 64-bit
# Windows with MinGW-w64 (the windows preset), runs the test suite under Wine,
# checks that chtypes.exe prints the same catalogue as the Linux chtypes, and
# builds and checks the release ZIP (the windows-release preset), its
# README.txt among its files.
#
#   bash scripts/ci-windows.sh
#
# Installs what is missing first (scripts/install-deps.sh base windows lsp).
# Exits non-zero on any failure.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
parse_args no_args "$@"
cd "$root"
started=$SECONDS
say() { echo "== $prog: $*"; }

# --- Tools ---------------------------------------------------------------------

# The native tool chain (the native chtypes for the comparison, GoogleTest's
# sources for the cross build), the cross tool chain with Wine, and Node.js
# for the language server's client test against chtypes.exe.
scripts/install-deps.sh base windows lsp

# --- Cross build and the suite under Wine ---------------------------------------

# The C interface's client for Microsoft's ABI (tests/c/MsvcAbiClient.cmake)
# is built with LLVM's clang, lld-link and llvm-dlltool.
scripts/install-deps.sh msvc-abi

say "configure (windows preset)"
cmake --preset windows
say "build"
cmake --build --preset windows

winbuild=build/windows
wine_run() { cmake/wine-run.sh "$PWD/$winbuild/_wine" "$@"; }

say "test under Wine"
log=$winbuild/ci-ctest.log
set +e
# CTEST_PARALLEL_LEVEL, when set, caps the preset's parallel tests.
ctest --preset windows ${CTEST_PARALLEL_LEVEL:+--parallel "$CTEST_PARALLEL_LEVEL"} >"$log" 2>&1
ctest_rc=$?
set -e
# The summary: counts, skipped and failed tests, and the output of failures.
sed -n '/tests passed/,$p' "$log"
if [ $ctest_rc -ne 0 ]; then
    echo "--- failed test output:"
    grep -n -B2 -A40 '\*\*\*Failed\|\*\*\*Exception\|\*\*\*Timeout' "$log" | head -400 || true
    say "ctest failed ($ctest_rc); full log in $log"
    exit 1
fi

# --- chtypes.exe against the Linux chtypes --------------------------------------

# The same document must print byte for byte the same, as text and as JSON.
nativebuild=build/windows-native
say "native chtypes for comparison"
cmake --preset dev -B "$nativebuild" >/dev/null
cmake --build "$nativebuild" --target chtypes >/dev/null

compare_dir=$(mktemp -d)
trap 'rm -rf "$compare_dir"' EXIT
# Also a document whose folder and name lie outside every ANSI code page,
# named from the root with '/' (which must not start an option).
unicode_doc="$compare_dir/目录Ünïcödé/频道.xml"
mkdir -p "${unicode_doc%/*}"
cp data/channeltype.xml "$unicode_doc"
compared=0
for args in "--file data/channeltype.xml" "--json --file data/channeltype.xml" \
    "--file $unicode_doc list" "check $unicode_doc" "--file $unicode_doc name 10"; do
    read -r -a argv <<<"$args"
    "$nativebuild/bin/chtypes" "${argv[@]}" >"$compare_dir/linux.out"
    wine_run "$winbuild/bin/chtypes.exe" "${argv[@]}" >"$compare_dir/windows.out"
    if ! cmp -s "$compare_dir/linux.out" "$compare_dir/windows.out"; then
        echo "$prog: chtypes $args differs between Linux (-) and Windows (+):" >&2
        diff -u "$compare_dir/linux.out" "$compare_dir/windows.out" | head -60 >&2 || true
        exit 1
    fi
    [ -s "$compare_dir/linux.out" ] || { echo "$prog: chtypes $args printed nothing" >&2; exit 1; }
    compared=$((compared + 1))
done
say "chtypes.exe prints what chtypes prints ($compared outputs compared)"

# --- The release ZIP -------------------------------------------------------------

# The windows-release preset builds channeltype-<version>-win64.zip; the
# check unpacks it into a fresh folder, compares its files with the list,
# builds a MinGW client against it with find_package as the README tells,
# and runs that client and the package's chtypes.exe under Wine.
releasebuild=build/windows-release
say "release ZIP: configure and build (windows-release preset)"
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release
say "release ZIP: unpack, check, MinGW client with find_package, run under Wine"
cmake "-DSOURCE_DIR=$PWD" "-DBUILD_DIR=$PWD/$releasebuild" "-DWORK_DIR=$PWD/$releasebuild/package-test" \
    "-DWINE_PREFIX=$PWD/$winbuild/_wine" -P tests/windows/PackageZip.cmake
say "release ZIP passed"

# Let Wine's server go so nothing outlives the run.
WINEPREFIX="$PWD/$winbuild/_wine" wineserver -k 2>/dev/null || true

say "passed in $((SECONDS - started)) s"
