#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a part of the build needs.
#
#   install-deps.sh [SET...]     (default: base)
#
# Sets:
#   base      compiler, CMake, Ninja, TinyXML, GoogleTest, Google Benchmark,
#             CLI11, nlohmann/json, valgrind, locales, man-db (the man page test),
#             bash-completion (the completion test with its helpers),
#             Python (the ctypes client)
#   windows   MinGW-w64 cross compiler, Wine, dpkg-dev
#   fuzz      clang with its libFuzzer runtime, dpkg-dev
#   analysis  clang-format, clang-tidy, cppcheck, Doxygen
#   package   the Debian packages: dpkg-dev, file, lintian, Doxygen
#   msvc-abi  clang, lld and llvm: the C interface's client for Microsoft's
#             ABI (clang for x86_64-pc-windows-msvc, lld-link, llvm-dlltool)
#   tinyxml-src  dpkg-dev, to build TinyXML from Debian's source package
#                (instrumented builds)
#   lsp       Neovim, Node.js and npm: the language server's client tests
#             (npm only where no npm came with Node.js)
#
# Only packages that are not installed yet are fetched; with nothing missing
# the script changes nothing and returns at once. A package left unpacked or
# half-configured (an install that was cut short) is configured with dpkg
# --configure, not fetched again. apt-get and dpkg wait up to ten minutes for
# the package lock that another install holds. Uses sudo when not root.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

packages_of() {
    case $1 in
        base) echo cmake ninja-build g++ pkg-config libtinyxml-dev libgtest-dev libgmock-dev googletest \
                   libbenchmark-dev libcli11-dev nlohmann-json3-dev valgrind locales man-db bash-completion python3 strace ;;
        windows) echo g++-mingw-w64-x86-64 wine wine64 dpkg-dev ;;
        fuzz) echo clang libclang-rt-14-dev dpkg-dev ;;
        analysis) echo clang-format clang-tidy cppcheck doxygen ;;
        package) echo dpkg-dev file lintian doxygen ;;
        msvc-abi) echo clang lld llvm ;;
        tinyxml-src) echo dpkg-dev ;;
        # A Node.js from outside Debian carries its own npm, which Debian's
        # npm package would conflict with.
        lsp) echo neovim nodejs "$(command -v npm >/dev/null 2>&1 || echo npm)" ;;
        *) echo "$prog: unknown set '$1' (base, windows, fuzz, analysis, package, msvc-abi, tinyxml-src, lsp)" >&2; return 1 ;;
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

# The package lock may be held by another install for a while: wait for it
# this many seconds.
lock_wait=600

# Each wanted package once: installed, only to be configured (unpacked or
# half-configured, triggers pending), or missing (not installed, only its
# configuration files left, or an unpack cut short, which needs the package
# again).
missing=()
unconfigured=()
for pkg in "${wanted[@]}"; do
    case " ${missing[*]-} ${unconfigured[*]-} " in *" $pkg "*) continue ;; esac
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    case $status in
        "install ok installed") ;;
        *" ok unpacked" | *" ok half-configured" | *" ok triggers-awaiting" | *" ok triggers-pending")
            unconfigured+=("$pkg") ;;
        *) missing+=("$pkg") ;;
    esac
done

[ ${#missing[@]} -eq 0 ] && [ ${#unconfigured[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "not root and no sudo; install: ${missing[*]-} ${unconfigured[*]-}"
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# dpkg has no lock timeout of its own: it is retried while its error names
# the lock, until lock_wait seconds have passed.
configure() {
    local deadline=$((SECONDS + lock_wait)) log rc
    log=$(mktemp)
    while :; do
        rc=0
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive dpkg --configure "$@" 2>"$log" || rc=$?
        if [ "$rc" -eq 0 ]; then
            rm -f "$log"
            return 0
        fi
        if ! grep -qi 'lock' "$log" || [ "$SECONDS" -ge "$deadline" ]; then
            cat "$log" >&2
            rm -f "$log"
            return "$rc"
        fi
        sleep 5
    done
}

if [ ${#unconfigured[@]} -gt 0 ]; then
    echo "$prog: configuring ${unconfigured[*]}"
    configure "${unconfigured[@]}"
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "$prog: installing ${missing[*]}"
    apt_opts=(-o "DPkg::Lock::Timeout=$lock_wait")
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" install -y -qq \
        --no-install-recommends "${missing[@]}"
fi
