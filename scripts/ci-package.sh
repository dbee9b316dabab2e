#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages end to end: builds libchanneltype1, channeltype-data,
# libchanneltype-dev and chtypes with the package preset (CPack), runs
# lintian on them (any error fails; warnings are listed), installs them with
# apt-get, builds the client against /usr with find_package and with
# pkg-config and runs it, runs the installed chtypes on the installed
# sample, then purges the packages and checks that /usr is as it was.
# Then the upgrade: builds the packages of release 1.0.0 (its commit, from
# this repository's history) in a temporary folder, installs them with
# dpkg -i, upgrades them to the new packages with dpkg -i (the sample moves
# from libchanneltype1 into channeltype-data), checks that the library loads
# the sample, removes and purges everything and compares /usr again.
#
#   ci-package.sh
#
# Installs into this machine's /usr: run it as root (or with sudo), on a
# machine where these packages may come and go. Packages of the same names
# that are installed already are purged first.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
parse_args no_args "$@"
cd "$root"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "installing packages needs root or sudo"
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# apt-get waits up to ten minutes for a package lock that another install holds.
apt_get=(apt-get -o DPkg::Lock::Timeout=600)

build=build/package
work=$build/ci
packages=(libchanneltype1 channeltype-data libchanneltype-dev chtypes)
# Release 1.0.0, whose libchanneltype1 held the sample, and its packages.
old_commit=73bd7ac3f36c914c6dbb12c5efcaaf6a30c5427b
old_version=1.0.0-1
old_packages=(libchanneltype1 libchanneltype-dev chtypes)
new_version=$(sed -n '1s/^channeltype (\([^)]*\)).*/\1/p' packaging/debian/changelog)
sample=/usr/share/channeltype/channeltype.xml
started=$SECONDS
# step TEXT: what comes next, with the seconds since the start.
step() {
    echo "$prog: [$((SECONDS - started)) s] $*"
}

# Our packages that dpkg knows in any state but "not installed" (config
# files left count as well).
installed_ours() {
    local p status
    for p in "${packages[@]}"; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        case $status in
            "" | *" not-installed") ;;
            *) echo "$p" ;;
        esac
    done
}
# expect_installed VERSION PACKAGE...: each is installed at VERSION.
expect_installed() {
    local version=$1 p
    shift
    for p in "$@"; do
        [ "$(dpkg-query -W -f='${Status} ${Version}' "$p" 2>/dev/null)" = "install ok installed $version" ] \
            || { echo "$prog: $p is not installed at $version: $(dpkg-query -W -f='${Status} ${Version}' "$p" 2>&1)" >&2; exit 1; }
    done
}
# find_debs DIR VERSION PACKAGE...: the absolute path of each package's
# .deb of VERSION in DIR, one a line, in the order given.
find_debs() {
    local dir=$1 version=$2 p f
    shift 2
    for p in "$@"; do
        f=$(find "$dir" -maxdepth 1 -name "${p}_${version}_*.deb" | head -n 1)
        [ -n "$f" ] || { echo "$prog: no ${p}_${version}_*.deb in $dir" >&2; return 1; }
        echo "$(cd "${f%/*}" && pwd)/${f##*/}"
    done
}
# ships DEB PATH: DEB holds the file PATH (the listing is read whole: grep
# -q would end dpkg-deb's output early).
ships() {
    local contents
    contents=$(dpkg-deb --contents "$1")
    grep -q " \.$2\$" <<<"$contents"
}
# compare_usr WHEN: /usr holds the same paths as before the install.
compare_usr() {
    find /usr -xdev | LC_ALL=C sort >"$work/usr-after.txt"
    if ! diff -u "$work/usr-before.txt" "$work/usr-after.txt" >"$work/usr.diff"; then
        echo "$prog: /usr differs $1:" >&2
        cat "$work/usr.diff" >&2
        exit 1
    fi
    echo "$prog: /usr is as it was $1 ($(wc -l <"$work/usr-before.txt") paths compared)"
}
purge_ours() {
    local present
    present=$(installed_ours)
    if [ -n "$present" ]; then
        # shellcheck disable=SC2086
        "${as_root[@]}" "${apt_get[@]}" purge -y -qq $present >/dev/null
    fi
}

# --- Build -------------------------------------------------------------------

step "dependencies"
scripts/install-deps.sh base package
step "building the packages (package preset)"
rm -rf "$build/packages"
cmake --preset package >/dev/null
cmake --build --preset package
list=$(find_debs "$build/packages" "$new_version" "${packages[@]}")
mapfile -t debs <<<"$list"
for f in "${debs[@]}"; do
    echo "--- ${f##*/}"
    dpkg-deb --field "$f" Package Version Architecture Depends Recommends Breaks Replaces
done
# Each package its own synopsis.
synopses=$(for f in "${debs[@]}"; do dpkg-deb --field "$f" Description | head -n 1; done)
[ "$(sort -u <<<"$synopses" | wc -l)" -eq ${#debs[@]} ] \
    || { echo "$prog: packages share a synopsis:" >&2; echo "$synopses" >&2; exit 1; }
# The sample is in channeltype-data, Architecture: all, and nowhere else.
data_deb=$(find_debs "$build/packages" "$new_version" channeltype-data)
[ "$(dpkg-deb --field "$data_deb" Architecture)" = all ] || die "channeltype-data is not Architecture: all"
for f in "${debs[@]}"; do
    if ships "$f" "$sample"; then
        [ "$f" = "$data_deb" ] || die "${f##*/} ships $sample"
    elif [ "$f" = "$data_deb" ]; then
        echo "$prog: channeltype-data lacks $sample" >&2
        exit 1
    fi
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
old_dir=""
cleanup() {
    purge_ours
    [ -z "$old_dir" ] || rm -rf "$old_dir"
}
trap cleanup EXIT
"${as_root[@]}" "${apt_get[@]}" install -y -qq --no-install-recommends "${debs[@]}" >"$work/apt-install.log" 2>&1 \
    || { cat "$work/apt-install.log"; exit 1; }
expect_installed "$new_version" "${packages[@]}"
[ "$(dpkg-query -S "$sample" | cut -d: -f1)" = channeltype-data ] || die "$sample is not channeltype-data's"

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
grep -qF "from /usr/lib/" "$work/client-cmake.log" || die "find_package did not find the package in /usr/lib"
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
"${as_root[@]}" "${apt_get[@]}" purge -y -qq "${packages[@]}" >"$work/apt-purge.log" 2>&1 \
    || { cat "$work/apt-purge.log"; exit 1; }
[ -z "$(installed_ours)" ] || die "still installed: $(installed_ours)"
compare_usr "after the purge"

# --- Upgrade from 1.0.0 -----------------------------------------------------------

step "building the packages of $old_version (commit ${old_commit:0:7})"
git cat-file -e "$old_commit^{commit}" 2>/dev/null \
    || die "commit $old_commit is not in this repository's history"
old_dir=$(mktemp -d)
git archive --format=tar "$old_commit" | tar -x -C "$old_dir"
# Only what the packages need: the library, the tool, no tests, no API reference.
(cd "$old_dir" && cmake --preset package -DCHANNELTYPE_BUILD_DOCS=OFF >"$old_dir/configure.log" 2>&1 \
    && cmake --build --preset package >"$old_dir/build.log" 2>&1) \
    || { tail -n 40 "$old_dir/configure.log" "$old_dir/build.log" 2>/dev/null; exit 1; }
list=$(find_debs "$old_dir/build/package/packages" "$old_version" "${old_packages[@]}")
mapfile -t old_debs <<<"$list"
ships "${old_debs[0]}" "$sample" \
    || die "the $old_version libchanneltype1 does not ship $sample: nothing moves"

step "installing $old_version with dpkg -i"
"${as_root[@]}" dpkg -i "${old_debs[@]}" >"$work/dpkg-old.log" 2>&1 || { cat "$work/dpkg-old.log"; exit 1; }
expect_installed "$old_version" "${old_packages[@]}"
[ "$("${clean_env[@]}" chtypes --version)" = "chtypes ${old_version%-*}" ] || die "chtypes is not ${old_version%-*}"

# channeltype-data first: it is unpacked while the old libchanneltype1 still
# owns the sample, so the file passes over by its Replaces, and its Breaks
# deconfigures the old library until the new one is set up (as apt would).
step "upgrading to $new_version with dpkg -i"
upgrade_order=("$data_deb")
for f in "${debs[@]}"; do
    [ "$f" = "$data_deb" ] || upgrade_order+=("$f")
done
"${as_root[@]}" dpkg -i --auto-deconfigure "${upgrade_order[@]}" >"$work/dpkg-upgrade.log" 2>&1 \
    || { cat "$work/dpkg-upgrade.log"; exit 1; }
cat "$work/dpkg-upgrade.log"
if grep -qiE 'trying to overwrite|conflict|warning' "$work/dpkg-upgrade.log"; then
    echo "$prog: the upgrade was not clean (above)" >&2
    exit 1
fi
expect_installed "$new_version" "${packages[@]}"
[ "$(dpkg-query -S "$sample" | cut -d: -f1)" = channeltype-data ] || die "$sample is not channeltype-data's after the upgrade"
! grep -qxF "$sample" <<<"$(dpkg -L libchanneltype1)" || die "libchanneltype1 still lists $sample"

step "the upgraded library loads the sample"
[ "$("${clean_env[@]}" chtypes --version)" = "chtypes ${new_version%-*}" ] || die "chtypes is not ${new_version%-*}"
"${clean_env[@]}" chtypes >"$work/list-upgraded.txt"
diff -u tests/tool/golden/sample-list.txt "$work/list-upgraded.txt"
"${clean_env[@]}" "$work/client-cmake/channeltype_client" /usr

step "removing, then purging, the upgraded packages"
"${as_root[@]}" dpkg -r "${packages[@]}" >"$work/dpkg-remove.log" 2>&1 || { cat "$work/dpkg-remove.log"; exit 1; }
[ ! -e "$sample" ] || die "$sample is left after the removal"
"${as_root[@]}" dpkg -P "${packages[@]}" >"$work/dpkg-purge.log" 2>&1 || { cat "$work/dpkg-purge.log"; exit 1; }
[ -z "$(installed_ours)" ] || die "still known to dpkg: $(installed_ours)"
compare_usr "after the upgrade and purge"

trap - EXIT
rm -rf "$old_dir"
step "done"
