#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build lld pkg-config ccache
    patch   # applies the VST3 wrapper's mend at configure time
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    libfftw3-dev
    fonts-crosextra-carlito fonts-lato fonts-urw-base35
    xvfb xauth libxtst-dev
    gdb     # a test that hangs prints every thread's stack through it
    clang-format-14
    clang libclang-rt-14-dev   # the compiler, its sanitizers and libFuzzer
)

# Another package manager (another install, or the system's automatic upgrades
# in the minutes after a boot) may hold the package manager's locks: we wait
# for it, up to KVQ_APT_LOCK_WAIT seconds in all, instead of failing at once.
# apt-get's own lock timeout covers the front end's lock only, not the lists'
# lock that "apt-get update" takes. KVQ_APT_LOCK_FILES names other lock files
# (for the script's test).
apt_lock_wait=${KVQ_APT_LOCK_WAIT:-600}
read -r -a apt_lock_files <<< "${KVQ_APT_LOCK_FILES:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"

# "pid file command" of a process holding a lock on one of the lock files;
# nothing when none is held. Matched by path, or by device and inode where
# the path of another user's process cannot be read.
lock_holder() {
    local f dev wanted=()
    for f in "${apt_lock_files[@]}"; do
        [ -e "$f" ] || continue
        dev=$(stat -L -c %d "$f")
        wanted+=("$(((dev >> 8) & 0xfff)):$(((dev & 0xff) | ((dev >> 12) & 0xfff00))):$(stat -L -c %i "$f") $f")
    done
    [ ${#wanted[@]} -gt 0 ] || return 0

    local pid majmin inode command path w
    while read -r pid majmin inode command path; do
        for w in "${wanted[@]}"; do
            if [ "$path" = "${w#* }" ] || [ "$majmin:$inode" = "${w%% *}" ]; then
                echo "$pid ${w#* } $command"
                return 0
            fi
        done
    done < <(lslocks --noheadings --raw --output PID,MAJ:MIN,INODE,COMMAND,PATH 2>/dev/null || true)
}

in_words() {
    if (($1 % 60 == 0)); then echo "$(($1 / 60)) minutes"; else echo "$1 seconds"; fi
}

wait_for_package_manager() {
    local holder pid file command
    holder=$(lock_holder)
    [ -n "$holder" ] || return 0

    read -r pid file command <<< "$holder"
    echo "The package manager's lock ($file) is held by another process, $command (pid $pid):" \
        "waiting up to $(in_words "$apt_lock_wait") for it to finish."
    while holder=$(lock_holder) && [ -n "$holder" ]; do
        if ((SECONDS >= apt_lock_deadline)); then
            read -r pid file command <<< "$holder"
            echo "The package manager is still busy after $(in_words "$apt_lock_wait"): $command (pid $pid) holds $file." \
                "Run this command again once it has finished." >&2
            exit 1
        fi
        sleep 1
    done
    echo "The package manager's lock is free: going on."
}

# apt-get once the locks are free, and again when another process took them
# between the look and apt-get's own start (the wait gives up at the bound).
apt_get() {
    local status
    while true; do
        wait_for_package_manager
        $SUDO apt-get -o DPkg::Lock::Timeout=$((apt_lock_deadline > SECONDS ? apt_lock_deadline - SECONDS : 0)) "$@" && return 0
        status=$?
        [ -n "$(lock_holder)" ] || return $status
    done
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    apt_lock_deadline=$((SECONDS + apt_lock_wait))
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
