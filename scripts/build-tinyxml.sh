#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds TinyXML from Debian's source package into a static library.
#
#   build-tinyxml.sh --prefix DIR [--cache DIR] [--cxx CXX] [--cxxflags FLAGS] [--ar AR]
#
# Result: DIR/include/tinyxml.h and DIR/lib/libtinyxml.a, built from the
# same three sources with TIXML_USE_STL as Debian's own build (its patched
# header always uses the STL, so tinystr is not needed). The compiler, flags
# and archiver come from the arguments, else from $CXX, $CXXFLAGS and $AR, so
# one script serves the MinGW cross build and instrumented native builds.
# TinyXML's licence: DIR/share/doc/tinyxml/copyright, from the source package.
#
# The source comes from `apt-get source tinyxml`, so dpkg-source applies
# Debian's patches (security fixes among them). apt runs with a private
# configuration whose deb-src entries mirror the machine's own deb entries;
# the machine's apt sources and lists are never changed.
#
# Caching: the download is skipped when the unpacked source is already in the
# cache directory (default: DIR/../tinyxml-src); the build is skipped when the
# library is newer than this script and was built with the same compiler,
# flags and archiver.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

prefix=""
cache=""
cxx=${CXX:-c++}
cxxflags=${CXXFLAGS:-}
ar=${AR:-ar}

option() {
    case $1 in
        --prefix) prefix=${2-} ;;
        --cache) cache=${2-} ;;
        --cxx) cxx=${2-} ;;
        --cxxflags) cxxflags=${2-} ;;
        --ar) ar=${2-} ;;
        *) return 1 ;;
    esac
    used=2
}
parse_args option "$@"
[ -n "$prefix" ] || die "--prefix is required"
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
[ -n "$cache" ] || cache="$(dirname "$prefix")/tinyxml-src"
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

script="$(cd "$(dirname "$0")" && pwd)/${0##*/}"
lib="$prefix/lib/libtinyxml.a"
stamp="$prefix/lib/libtinyxml.stamp"
want_stamp=$(printf 'cxx=%s\ncxxflags=%s\nar=%s\n' "$cxx" "$cxxflags" "$ar")

licence="$prefix/share/doc/tinyxml/copyright"

if [ -f "$lib" ] && [ "$lib" -nt "$script" ] && [ -f "$stamp" ] \
   && [ "$(cat "$stamp")" = "$want_stamp" ] && [ -f "$prefix/include/tinyxml.h" ] && [ -f "$licence" ]; then
    echo "$prog: up to date: $lib"
    exit 0
fi

# --- Source ------------------------------------------------------------------

# The unpacked source tree: the directory holding tinyxml.cpp and debian/.
find_source() {
    local d
    for d in "$cache"/tinyxml-*/; do
        if [ -f "$d/tinyxml.cpp" ] && [ -d "$d/debian" ]; then
            echo "${d%/}"
            return 0
        fi
    done
    return 1
}

# Prints one-line deb-src entries for every enabled deb entry of the
# machine's deb822 and one-line sources.
derive_sources() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" && suites != "") {
                    opt = (signed ~ /^\//) ? "[signed-by=" signed "] " : ""
                    nu = split(uris, u, " "); ns = split(suites, s, " ")
                    for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
                        print "deb-src " opt u[i] " " s[j] (comps != "" ? " " comps : "")
                }
                types = uris = suites = comps = signed = ""; enabled = "yes"
            }
            BEGIN { enabled = "yes" }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { next }  # continuation line (an inline key)
            {
                key = tolower($1); sub(/:$/, "", key)
                val = $0; sub(/^[^:]*:[ \t]*/, "", val); sub(/[ \t]+$/, "", val)
                if (key == "types") types = val
                else if (key == "uris") uris = val
                else if (key == "suites") suites = val
                else if (key == "components") comps = val
                else if (key == "signed-by") signed = val
                else if (key == "enabled") enabled = tolower(val)
            }
            END { flush() }
        ' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[ \t]*deb[ \t]\+/deb-src /p' "$f"
    done
}

fetch_source() {
    command -v dpkg-source >/dev/null || die "dpkg-source is missing (install dpkg-dev)"
    command -v apt-get >/dev/null || die "apt-get is missing"
    local apt="$cache/apt"
    rm -rf "$apt"
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
    derive_sources | sort -u > "$apt/sources.list"
    [ -s "$apt/sources.list" ] || die "no deb entries found in the machine's apt sources"
    local opts=(
        -o "Dir::Etc::SourceList=$apt/sources.list"
        -o "Dir::Etc::SourceParts=$apt/sources.list.d"
        -o "Dir::State::Lists=$apt/lists"
        -o "Dir::Cache=$apt/cache"
        -o "Debug::NoLocking=1"
    )
    echo "$prog: fetching Debian's tinyxml source package"
    apt-get "${opts[@]}" -q update >"$apt/update.log" 2>&1 \
        || { cat "$apt/update.log" >&2; die "apt-get update failed"; }
    (cd "$cache" && apt-get "${opts[@]}" -q source tinyxml) >"$apt/source.log" 2>&1 \
        || { cat "$apt/source.log" >&2; die "apt-get source tinyxml failed"; }
    rm -rf "$apt"
}

src=$(find_source) || { fetch_source; src=$(find_source) || die "no unpacked tinyxml source in $cache"; }
echo "$prog: source: $src"

# dpkg-source records the patches it applied; a tree without them is unusable.
if [ -s "$src/debian/patches/series" ] && [ ! -d "$src/.pc" ]; then
    die "Debian's patches are not applied in $src (remove it to fetch again)"
fi

# --- Build -------------------------------------------------------------------

work=$(mktemp -d "$prefix/.build.XXXXXX")
trap 'rm -rf "$work"' EXIT

read -r -a flags <<<"$cxxflags"
objs=()
for f in tinyxml.cpp tinyxmlparser.cpp tinyxmlerror.cpp; do
    o="$work/${f%.cpp}.o"
    echo "$prog: $cxx ${flags[*]} -DTIXML_USE_STL -c $f"
    "$cxx" "${flags[@]}" -DTIXML_USE_STL -w -c "$src/$f" -o "$o"
    objs+=("$o")
done

mkdir -p "$prefix/lib" "$prefix/include"
rm -f "$lib"
"$ar" rcs "$lib" "${objs[@]}"
cp "$src/tinyxml.h" "$prefix/include/"
# TinyXML's licence, shipped beside ours by builds that link it statically.
mkdir -p "${licence%/*}"
cp "$src/debian/copyright" "$licence"
printf '%s\n' "$want_stamp" > "$stamp"
echo "$prog: built $lib"
