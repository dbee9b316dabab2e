#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages end to end: builds libchanneltype1, libchanneltype-dev
# and chtypes with the package preset (CPack), runs lintian on them (any
# error fails; warnings are listed), installs them with apt-get, builds the
# client against /usr with find_package and with pkg-config and runs it,
# runs the installed chtypes on the installed sample, then purges the
# packages and checks that nothing of them is left in /usr.
#
#   ci-package.sh
#
# Installs into this machine's /usr: run it as root (or with sudo), on a
# machine where these packages may come and go. Packages of the same names
# that are installed already are purged first.
set -euo pipefail

prog=${0##*/}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

case ${1-} in
    -h|--help) sed -n '3,14s/^# \{0,1\}//p' "$0"; exit 0 ;;
    "") ;;
    *) echo "$prog: unknown argument: $1" >&2; exit 2 ;;
esac

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "$prog: installing packages needs root or sudo" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

build=build/package
work=$build/ci
packages=(libchanneltype1 libchanneltype-dev chtypes)
started=$SECONDS
# step TEXT: what comes next, with the seconds since the start.
step() {
    echo "$prog: [$((SECONDS - started)) s] $*"
}

installed_ours() {
    local p
    for p in "${packages[@]}"; do
        if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ]; then
            echo "$p"
        fi
    done
}
purge_ours() {
    local present
    present=$(installed_ours)
    if [ -n "$present" ]; then
        # shellcheck disable=SC2086
        "${as_root[@]}" apt-get purge -y -qq $present >/dev/null
    fi
}

# --- Build -------------------------------------------------------------------

step "dependencies"
scripts/install-deps.sh base package
step "building the packages (package preset)"
rm -rf "$build/packages"
cmake --preset package >/dev/null
cmake --build --preset package
debs=()
for p in "${packages[@]}"; do
    f=$(find "$build/packages" -maxdepth 1 -name "${p}_*.deb" | head -n 1)
    [ -n "$f" ] || { echo "$prog: no ${p}_*.deb in $build/packages" >&2; exit 1; }
    debs+=("$root/$f")
done
for f in "${debs[@]}"; do
    echo "--- ${f##*/}"
    dpkg-deb --field "$f" Package Version Depends
done

# --- lintian -------------------------------------------------------------------

step "lintian"
lintian_rc=0
lintian --fail-on error --display-info "${debs[@]}" >"$build/lintian.log" 2>&1 || lintian_rc=$?
grep -v '^running with root privileges' "$build/lintian.log" || true
lintian_errors=$(grep -c '^E: ' "$build/lintian.log" || true)
lintian_warnings=$(grep -c '^W: ' "$build/lintian.log" || true)
echo "$prog: lintian: $lintian_errors errors, $lintian_warnings warnings (exit $lintian_rc)"
if [ "$lintian_rc" -ne 0 ] || [ "$lintian_errors" -ne 0 ]; then
    echo "$prog: lintian reports errors" >&2
    exit 1
fi

# --- Install -------------------------------------------------------------------

step "installing with apt-get"
purge_ours
rm -rf "$work"
mkdir -p "$work"
# What /usr holds without the packages, to compare with after the purge.
find /usr -xdev | LC_ALL=C sort >"$work/usr-before.txt"
trap 'purge_ours' EXIT
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${debs[@]}" >"$work/apt-install.log" 2>&1 \
    || { cat "$work/apt-install.log"; exit 1; }
for p in "${packages[@]}"; do
    [ "$(dpkg-query -W -f='${Status}' "$p")" = "install ok installed" ] || { echo "$prog: $p is not installed" >&2; exit 1; }
done

# Nothing under /usr carries a RUNPATH or RPATH.
step "checking RUNPATH"
for p in "${packages[@]}"; do
    while read -r f; do
        [ -f "$f" ] && [ ! -L "$f" ] || continue
        if [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ]; then
            if readelf -d "$f" | grep -qE '\((RUNPATH|RPATH)\)'; then
                echo "$prog: $f has a RUNPATH: $(readelf -d "$f" | grep -E '\((RUNPATH|RPATH)\)')" >&2
                exit 1
            fi
            echo "$prog: no RUNPATH: $f"
        fi
    done < <(dpkg -L "$p")
done

# --- Use -----------------------------------------------------------------------

clean_env=(env -u CHANNELTYPE_DATA_FILE -u LD_LIBRARY_PATH -u PKG_CONFIG_PATH -u CMAKE_PREFIX_PATH)

step "client with find_package against /usr"
"${clean_env[@]}" cmake -S tests/install/client -B "$work/client-cmake" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON >"$work/client-cmake.log" \
    || { cat "$work/client-cmake.log"; exit 1; }
grep -F 'ChannelType 1' "$work/client-cmake.log"
grep -qF "from /usr/lib/" "$work/client-cmake.log" || { echo "$prog: find_package did not find the package in /usr/lib" >&2; exit 1; }
cmake --build "$work/client-cmake" >/dev/null
"${clean_env[@]}" "$work/client-cmake/channeltype_client" /usr

step "client with pkg-config against /usr"
read -r -a pc_flags <<<"$("${clean_env[@]}" pkg-config --cflags --libs channeltype)"
echo "pkg-config --cflags --libs channeltype: ${pc_flags[*]}"
c++ -std=c++17 tests/install/client/main.cpp -o "$work/client-pkgconfig" "${pc_flags[@]}"
"${clean_env[@]}" "$work/client-pkgconfig" /usr

step "installed chtypes on the installed sample"
"${clean_env[@]}" chtypes >"$work/list.txt"
diff -u tests/tool/golden/sample-list.txt "$work/list.txt"
"${clean_env[@]}" chtypes --json >"$work/list.json"
diff -u tests/tool/golden/sample-list.json "$work/list.json"
"${clean_env[@]}" chtypes check --strict /usr/share/channeltype/channeltype.xml
echo "chtypes: the tree and the JSON match tests/tool/golden/"
man -w chtypes
bash -c 'source /usr/share/bash-completion/completions/chtypes && complete -p chtypes'

# --- Remove --------------------------------------------------------------------

step "purging the packages"
trap - EXIT
"${as_root[@]}" apt-get purge -y -qq "${packages[@]}" >"$work/apt-purge.log" 2>&1 \
    || { cat "$work/apt-purge.log"; exit 1; }
[ -z "$(installed_ours)" ] || { echo "$prog: still installed: $(installed_ours)" >&2; exit 1; }
find /usr -xdev | LC_ALL=C sort >"$work/usr-after.txt"
if ! diff -u "$work/usr-before.txt" "$work/usr-after.txt" >"$work/usr.diff"; then
    echo "$prog: /usr differs after the purge:" >&2
    cat "$work/usr.diff" >&2
    exit 1
fi
echo "$prog: nothing of the packages is left in /usr ($(wc -l <"$work/usr-before.txt") paths compared)"
step "done"
