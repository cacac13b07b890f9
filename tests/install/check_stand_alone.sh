#!/usr/bin/env bash
# The portable build's programs stand alone: each is a position-independent executable that
# asks for no dynamic loader (no INTERP segment) and needs no shared library (no NEEDED entry),
# so it runs on a system with no library installed.
#     check_stand_alone.sh PROGRAM...
set -euo pipefail
for program in "$@"; do
    if ! readelf -hW "$program" | grep -q 'DYN (Position-Independent Executable'; then
        echo "$program: not a position-independent executable" >&2
        exit 1
    fi
    if readelf -lW "$program" | grep -q INTERP; then
        echo "$program: asks for a dynamic loader" >&2
        exit 1
    fi
    if readelf -dW "$program" | grep NEEDED >&2; then
        echo "$program: needs the shared libraries above" >&2
        exit 1
    fi
done
