#!/usr/bin/env bash
# The compiler launcher of every build tree: compiles through ccache (the
# first argument), so that a new clone reuses what an earlier one compiled.
#
# A precompiled header holds the absolute paths of the tree it was made in, so
# ccache would never match it across clones. It is compiled here without the
# cache, and beside it goes "<header>.sum" (ccache's external checksum, which
# ccache hashes in its place): its flags and every file the compile read, by
# content, with the tree's own paths made relative to CCACHE_BASEDIR.
set -euo pipefail

ccache=$1
shift

# JUCE's core module expands __DATE__ and __TIME__; its object is reused all
# the same (the compilation date it reports is not relied on).
export CCACHE_SLOPPINESS=time_macros

out="" depfile=""
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; ++i)); do
    case "${args[i]}" in
        -o) out=${args[i + 1]} ;;
        -MF) depfile=${args[i + 1]} ;;
    esac
done

base=${CCACHE_BASEDIR:-}
if [ -n "$base" ]; then
    # The folder an object was compiled in is not hashed, so that a clone at
    # another path hits. Its debug information then names files relative to
    # the folder it is compiled in (where the tests run), not the clone that
    # first compiled it: the most specific map wins, the folder itself last
    # for gcc, which applies the last match.
    # The compiler splits a map at its first '=': a folder whose name holds
    # one is not mapped, and is hashed, as its debug information names it.
    if [[ $base$PWD != *=* ]]; then
        export CCACHE_NOHASHDIR=true
        set -- "$@" "-fdebug-prefix-map=$base=$(realpath -sm --relative-to="$PWD" "$base")" "-fdebug-prefix-map=$PWD=."
    fi
fi

case "$out" in
    *.pch | *.gch) ;;
    *)
        # A compile that reads a precompiled header: ccache hashes the checksum
        # beside it instead of its content, and takes the defines it holds on
        # trust. Headers need no sloppiness about their times: ccache refuses
        # only one changed after the compile started, as it should.
        for ((i = 0; i + 1 < ${#args[@]}; ++i)); do
            if [ "${args[i]}" = -include ] && [ -f "${args[i + 1]}.pch" -o -f "${args[i + 1]}.gch" ]; then
                export CCACHE_PCH_EXTSUM=true
                CCACHE_SLOPPINESS+=,pch_defines
                break
            fi
        done
        exec "$ccache" "$@"
        ;;
esac

# Paths with the tree's folder replaced by "." (literally, whatever characters
# the folder's name holds).
relative() {
    local line
    while IFS= read -r line; do
        if [ -n "$base" ]; then
            line=${line//"$base/"/./}
            [[ $line != *"$base" ]] || line="${line%"$base"}."
        fi
        printf '%s\n' "$line"
    done
}

# The files a compile read, one a line, from its make-style depfile: the lines
# of the one rule joined, its target dropped, split at the spaces that are not
# escaped ("\ " is a space inside a path, "\#" a '#', "$$" a '$').
inputs() {
    sed -e ':join' -e '/\\$/{N;s/\\\n//;b join' -e '}' "$depfile" |
        sed -e 's/^[^:]*:[[:space:]]*//' -e 's/\\ /\x01/g' -e 's/\\#/#/g' -e 's/\$\$/$/g' |
        tr -s ' \t' '\n\n' | tr '\001' ' ' | sed '/^$/d' | LC_ALL=C sort -u
}

# A header saved while the compile ran would give the old precompiled header
# the checksum of the new content, and every object compiled against it would
# be cached under a key a correct build later hits. So every file the compile
# read must be unchanged from before it started until after it was hashed: a
# changed one has a status-change time after the stamp's (which no tool can
# set back). The pause puts the compile's start past the clock tick the stamp
# was made in.
stamp=$(mktemp "$out.stamp.XXXXXX")
trap 'rm -f "$stamp" "$out.sum.new"' EXIT
for attempt in 1 2 3; do
    touch "$stamp"
    sleep 0.02
    "$@"

    {
        printf '%s\n' "${args[@]}" | relative
        # In an order that does not hang on where the tree lies.
        [ -z "$depfile" ] || inputs | tr '\n' '\0' | xargs -0 -r sha256sum | relative | LC_ALL=C sort
    } | sha256sum > "$out.sum.new"

    changed=""
    [ -z "$depfile" ] || changed=$(inputs | tr '\n' '\0' | xargs -0 -r sh -c 'find "$@" -maxdepth 0 -cnewer "$0"' "$stamp")
    if [ -z "$changed" ]; then
        mv "$out.sum.new" "$out.sum"
        exit 0
    fi
    printf '%s: changed while %s was compiled (try %d of 3):\n%s\n' "$0" "$out" "$attempt" "$changed" >&2
done

rm -f "$out" "$out.sum"
echo "$0: headers kept changing; $out not made" >&2
exit 1
