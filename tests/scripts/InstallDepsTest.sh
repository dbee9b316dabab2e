#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/install-deps.sh against stubs of dpkg-query, dpkg and apt-get:
# which packages it configures, which it fetches, and how it waits for the
# package lock. Nothing on the machine is installed or changed.
#
#   InstallDepsTest.sh SOURCE_DIR
set -uo pipefail
export LC_ALL=C

source_dir=${1:?source directory}
script="$source_dir/scripts/install-deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs="$work/stubs"
mkdir -p "$stubs"

# dpkg-query -W -f='${Status}' PKG: the status listed for PKG in
# $work/status ("PKG STATUS..."), "install ok installed" for any other, and
# no package at all for a status of "-".
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
pkg=${!#}
line=$(grep "^$pkg " "$STUB_DIR/status" 2>/dev/null | head -n 1)
status=${line#"$pkg "}
[ -n "$line" ] || status="install ok installed"
if [ "$status" = "-" ]; then
    echo "dpkg-query: no packages found matching $pkg" >&2
    exit 1
fi
printf '%s' "$status"
STUB
# dpkg: records its arguments; fails with a lock error as many times as
# $work/dpkg-locked says, then with the error in $work/dpkg-error if any.
cat >"$stubs/dpkg" <<'STUB'
#!/bin/bash
echo "dpkg $*" >>"$STUB_DIR/calls"
locked=$(cat "$STUB_DIR/dpkg-locked" 2>/dev/null || echo 0)
if [ "$locked" -gt 0 ]; then
    echo $((locked - 1)) >"$STUB_DIR/dpkg-locked"
    echo "dpkg: error: dpkg frontend lock was locked by another process with pid 4242" >&2
    exit 2
fi
if [ -s "$STUB_DIR/dpkg-error" ]; then
    cat "$STUB_DIR/dpkg-error" >&2
    exit 1
fi
STUB
printf '#!/bin/bash\necho "apt-get $*" >>"$STUB_DIR/calls"\n' >"$stubs/apt-get"
printf '#!/bin/bash\necho "sleep $*" >>"$STUB_DIR/calls"\n' >"$stubs/sleep"
printf '#!/bin/bash\necho 0\n' >"$stubs/id"
chmod +x "$stubs"/*

failures=0
# run NAME WANT_RC WANT_CALLS STATUS_LINES LOCKED ERROR SETS...
# WANT_CALLS: the stubs' calls joined by "|".
run() {
    local name=$1 want_rc=$2 want_calls=$3 status=$4 locked=$5 error=$6
    shift 6
    rm -f "$work/calls" "$work/dpkg-error"
    printf '%b' "$status" >"$work/status"
    echo "$locked" >"$work/dpkg-locked"
    [ -z "$error" ] || echo "$error" >"$work/dpkg-error"
    local rc=0
    STUB_DIR=$work PATH="$stubs:$PATH" timeout 20 bash "$script" "$@" >"$work/out" 2>&1 || rc=$?
    local calls
    calls=$(paste -sd '|' "$work/calls" 2>/dev/null)
    if [ "$rc" -ne "$want_rc" ] || [ "$calls" != "$want_calls" ]; then
        echo "FAIL: $name: exit $rc (want $want_rc)"
        echo "  calls: $calls"
        echo "  want:  $want_calls"
        sed 's/^/  | /' "$work/out"
        failures=$((failures + 1))
        return
    fi
    if [ -n "$error" ] && ! grep -qF "$error" "$work/out"; then
        echo "FAIL: $name: dpkg's error is not passed on"
        failures=$((failures + 1))
        return
    fi
    echo "ok: $name"
}

apt='-o DPkg::Lock::Timeout=600'
mixed='dpkg-dev install ok half-configured\nfile install ok unpacked\nlintian -\ndoxygen deinstall ok config-files\ncmake install reinstreq half-installed\n'

run "all installed: nothing runs" 0 "" "" 0 "" base package
run "half-configured and unpacked are configured, the rest fetched" 0 \
    "dpkg --configure dpkg-dev file|apt-get $apt update -qq|apt-get $apt install -y -qq --no-install-recommends lintian doxygen cmake" \
    "$mixed" 0 "" package base
run "triggers pending: configured, nothing fetched" 0 "dpkg --configure lintian" \
    'lintian install ok triggers-pending\n' 0 "" package
run "a package named by two sets is handled once" 0 "dpkg --configure dpkg-dev" \
    'dpkg-dev install ok half-configured\n' 0 "" windows fuzz tinyxml-src
run "dpkg waits while the lock is held" 0 \
    "dpkg --configure file|sleep 5|dpkg --configure file|sleep 5|dpkg --configure file" \
    'file install ok unpacked\n' 2 "" package
run "another dpkg error fails at once" 1 "dpkg --configure file" \
    'file install ok unpacked\n' 0 "dpkg: error processing package file (--configure): broken" package
run "unknown set" 2 "" "" 0 "" nosuchset

if [ "$failures" -ne 0 ]; then
    echo "$failures cases failed"
    exit 1
fi
echo "PASS"
