#!/usr/bin/env bash
# The compiler launcher of every build tree: compiles through ccache (the
# first argument), so that a new clone reuses what an earlier one compiled.
#
# A precompiled header holds the absolute paths of the tree it was made in, so
# ccache would never match it across clones. It is compiled here without the
# cache, and beside it goes "<header>.sum" (ccache's external checksum, which
# ccache hashes in its place): its flags and every header it holds, by
# content, with the tree's own paths made relative to CCACHE_BASEDIR.
set -euo pipefail

ccache=$1
shift
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_PCH_EXTSUM=true
# Objects with line tables (the sanitizer trees) then name the tree they were
# first compiled in; a report still names each file below it.
export CCACHE_NOHASHDIR=true

out="" depfile=""
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; ++i)); do
    case "${args[i]}" in
        -o) out=${args[i + 1]} ;;
        -MF) depfile=${args[i + 1]} ;;
    esac
done

case "$out" in
    *.pch | *.gch) ;;
    *) exec "$ccache" "$@" ;;
esac

"$@"

base=${CCACHE_BASEDIR:-}
relative() {
    if [ -n "$base" ]; then sed -e "s|$base/|./|g" -e "s|$base\$|.|"; else cat; fi
}
{
    printf '%s\n' "${args[@]}" | relative
    if [ -n "$depfile" ] && [ -f "$depfile" ]; then
        # make-style: "target: dep dep \" lines; no header path here holds a space
        sed -e 's/^[^:]*://' -e 's/\\$//' "$depfile" | tr ' ' '\n' | sed '/^$/d' | sort -u |
            xargs -r sha256sum | relative
    fi
} | sha256sum > "$out.sum"
