#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a part of the build needs.
#
#   install-deps.sh [SET...]     (default: base)
#
# Sets:
#   base      compiler, CMake, Ninja, TinyXML, GoogleTest, Google Benchmark,
#             CLI11, nlohmann/json, valgrind, locales, man-db (the man page test),
#             Python (the ctypes client)
#   windows   MinGW-w64 cross compiler, Wine, dpkg-dev
#   fuzz      clang with its libFuzzer runtime, dpkg-dev
#   analysis  clang-format, clang-tidy, cppcheck, Doxygen
#   package   the Debian packages: dpkg-dev, file, lintian, Doxygen
#   msvc-abi  clang, lld and llvm: the C interface's client for Microsoft's
#             ABI (clang for x86_64-pc-windows-msvc, lld-link, llvm-dlltool)
#   tinyxml-src  dpkg-dev, to build TinyXML from Debian's source package
#                (instrumented builds)
#
# Only packages that are not installed yet are fetched; with nothing missing
# the script changes nothing and returns at once. Uses sudo when not root.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

packages_of() {
    case $1 in
        base) echo cmake ninja-build g++ pkg-config libtinyxml-dev libgtest-dev libgmock-dev googletest \
                   libbenchmark-dev libcli11-dev nlohmann-json3-dev valgrind locales man-db python3 strace ;;
        windows) echo g++-mingw-w64-x86-64 wine wine64 dpkg-dev ;;
        fuzz) echo clang libclang-rt-14-dev dpkg-dev ;;
        analysis) echo clang-format clang-tidy cppcheck doxygen ;;
        package) echo dpkg-dev file lintian doxygen ;;
        msvc-abi) echo clang lld llvm ;;
        tinyxml-src) echo dpkg-dev ;;
        *) echo "$prog: unknown set '$1' (base, windows, fuzz, analysis, package, msvc-abi, tinyxml-src)" >&2; return 1 ;;
    esac
}

sets=()
add_set() {
    sets+=("$1")
    used=1
}
parse_args add_set "$@"
[ ${#sets[@]} -gt 0 ] || sets=(base)

wanted=()
for set_name in "${sets[@]}"; do
    list=$(packages_of "$set_name") || exit 2
    read -r -a names <<<"$list"
    wanted+=("${names[@]}")
done

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    if [ "$status" != "install ok installed" ]; then
        case " ${missing[*]-} " in *" $pkg "*) ;; *) missing+=("$pkg") ;; esac
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "$prog: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "$prog: not root and no sudo; install: ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
