#!/usr/bin/env bash
# scripts/install-deps.sh while another process holds the package manager's
# lock: it says what it waits for, goes on once the lock is free and gives up
# with a clear message once its bound has passed. apt-get, dpkg-query and sudo
# are stand-ins that install nothing, and the lock is a file of the test's own,
# so the test needs no root and leaves the system's package manager alone.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh"
work=$(mktemp -d)
holder=""
trap '[ -z "$holder" ] || { [ -p "$work/release" ] && echo > "$work/release"; wait "$holder" || true; }; rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $1" >&2
    for f in "$work"/out "$work"/apt.log; do
        [ -e "$f" ] && { echo "--- $(basename "$f"):" >&2; cat "$f" >&2; }
    done
    exit 1
}

# Waits for a condition to hold; the bound only ends a wait that would fail.
wait_until() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query" # every package is missing
# apt-get records its calls and installs nothing; with a race file it fails
# once as though another process took the lock first.
cat > "$work/bin/apt-get" << STUB
#!/bin/sh
echo "apt-get \$*" >> "$work/apt.log"
[ -e "$work/race" ] || exit 0
rm "$work/race"
: > "$work/apt-started"
for _ in \$(seq 600); do [ -e "$work/held" ] && exit 100; sleep 0.1; done
exit 100
STUB
printf '#!/bin/sh\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work"/bin/*
export PATH="$work/bin:$PATH"
: > "$work/lock"
export KVQ_APT_LOCK_FILES="$work/absent-lock $work/lock"

# Another process holds the lock until release_lock.
hold_lock() {
    mkfifo "$work/release"
    flock -o "$work/lock" sh -c 'echo > "$1"; read -r _ < "$2"' sh "$work/held" "$work/release" &
    holder=$!
    wait_until test -e "$work/held" || fail "the lock was never taken"
}

release_lock() {
    echo > "$work/release"
    wait "$holder"
    holder=""
    rm -f "$work/release" "$work/held"
}

# It waits while the lock is held, saying for what, and goes on once it is free.
hold_lock
KVQ_APT_LOCK_WAIT=600 bash "$script" > "$work/out" 2>&1 &
install=$!
wait_until grep -qF "waiting up to 10 minutes" "$work/out" || fail "no word of the wait"
grep -qF "The package manager's lock ($work/lock) is held by another process, flock (pid $holder)" "$work/out" ||
    fail "the wait does not say which lock and which process"
[ ! -e "$work/apt.log" ] || fail "apt-get ran while the lock was held"
release_lock
wait "$install" || fail "the install failed once the lock was free"
grep -qF "lock is free: going on" "$work/out" || fail "no word that it goes on"
[ "$(sed 's/ -o DPkg::Lock::Timeout=[0-9]*//; s/ --no-install-recommends .*//' "$work/apt.log")" = "$(printf 'apt-get update -qq\napt-get install -y -qq')" ] ||
    fail "apt-get did not update and then install once the lock was free"
rm -f "$work/out" "$work/apt.log"

# It gives up with a clear message once the bound has passed, having run nothing.
hold_lock
if KVQ_APT_LOCK_WAIT=2 bash "$script" > "$work/out" 2>&1; then
    fail "the install succeeded while the lock was held"
fi
grep -qF "The package manager is still busy after 2 seconds: flock (pid $holder) holds $work/lock. Run this command again once it has finished." "$work/out" ||
    fail "no clear message when giving up"
[ ! -e "$work/apt.log" ] || fail "apt-get ran while the lock was held"
release_lock

rm -f "$work/out" "$work/apt.log"

# Another process takes the lock between the look and apt-get's start: apt-get
# fails, and the command waits for that process and runs apt-get again.
: > "$work/race"
KVQ_APT_LOCK_WAIT=600 bash "$script" > "$work/out" 2>&1 &
install=$!
wait_until test -e "$work/apt-started" || fail "apt-get never ran"
hold_lock
wait_until grep -qF "waiting up to 10 minutes" "$work/out" || fail "no wait for the process that took the lock"
release_lock
wait "$install" || fail "the install failed once the lock was free again"
[ "$(sed 's/ -o DPkg::Lock::Timeout=[0-9]*//; s/ --no-install-recommends .*//' "$work/apt.log")" = "$(printf 'apt-get update -qq\napt-get update -qq\napt-get install -y -qq')" ] ||
    fail "apt-get did not update again and then install"

echo "passed"
