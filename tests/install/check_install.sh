#!/usr/bin/env bash
# Checks what an install gives, in one of two ways:
#
#   check_install.sh prefix  CMAKE CPACK BUILD_DIR PREFIX  PAGER_COMMAND LAUNCHER_COMMAND \
#                            hardened|plain
#       `cmake --install` into a fresh PREFIX, then checks the tree there. The installed
#       programs are then run from PREFIX by install_e2e_tests.
#   check_install.sh package CMAKE CPACK BUILD_DIR OUT_DIR PAGER_COMMAND LAUNCHER_COMMAND \
#                            hardened|plain
#       CPack builds the Debian package into a fresh OUT_DIR; checks its control fields (the
#       dependencies are runtime libraries only), its file list, the tree it unpacks to, and
#       what lintian says of it (no error, no warning; in a build with the hardening flags,
#       "hardened", no note of missing hardening either).
#
# The tree must hold exactly the two commands (under names of their own, so that no `pager`
# shadows the system's and no `launcher` another program's), their manual pages, which man
# renders without a warning, the copyright file (the licence of LICENSE) and the changelog, and
# the examples. Prints what is wrong and fails; silent when all is well.
set -euo pipefail

mode=$1 cmake=$2 cpack=$3 build=$4 out=$5 pager=$6 launcher=$7 hardening=$8
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
doc=share/doc/quillex
failures=0
fail() {
    echo "check_install: $*" >&2
    failures=$((failures + 1))
}

# What any install puts under its prefix, one path a line, sorted.
expected_files() {
    printf '%s\n' \
        "bin/$launcher" \
        "bin/$pager" \
        $doc/changelog.gz \
        $doc/copyright \
        $doc/examples/ENGINE.PDM \
        $doc/examples/GUIDE.TXT \
        "share/man/man1/$launcher.1.gz" \
        "share/man/man1/$pager.1.gz" | LC_ALL=C sort
}

# Checks the installed tree under one prefix directory.
check_tree() {
    local root=$1
    local found
    found=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
    if [ "$found" != "$(expected_files)" ]; then
        fail "$root holds other files than expected:"
        diff <(expected_files) <(printf '%s\n' "$found") >&2 || true
    fi
    for program in "bin/$pager" "bin/$launcher" $doc/examples/ENGINE.PDM; do
        [ -x "$root/$program" ] || fail "$root/$program is not executable"
    done
    for data in $doc/examples/GUIDE.TXT "share/man/man1/$launcher.1.gz" $doc/copyright \
        $doc/changelog.gz; do
        [ -f "$root/$data" ] && [ ! -x "$root/$data" ] || fail "$root/$data: not a plain data file"
    done

    local page name rendered warnings
    for name in "$pager" "$launcher"; do
        page="$root/share/man/man1/$name.1.gz"
        [ -f "$page" ] || continue
        gzip -t "$page" || fail "$page is not gzip data"
        warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1 || true)
        [ -z "$warnings" ] || fail "$page: groff warns: $warnings"
        # man -l renders the page file itself; with standard output not a terminal, no pager.
        rendered=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "man -l $page failed: $rendered"
        local upper=${name^^}
        grep -q "^${upper}(1)" <<<"$rendered" || fail "$page: no ${upper}(1) heading"
        grep -Eq "^ *$name +- " <<<"$rendered" || fail "$page: its NAME line does not name $name"
        grep -q "^EXIT STATUS" <<<"$rendered" || fail "$page: no EXIT STATUS section"
    done
    check_copyright "$root/$doc/copyright"
    if [ -f "$root/$doc/changelog.gz" ]; then
        local version
        version=$(zcat "$root/$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version) ||
            fail "$doc/changelog.gz is not a Debian changelog"
        [ "$version" = "$(project_version)" ] ||
            fail "$doc/changelog.gz: the newest entry is $version, not $(project_version)"
    fi
}

# The project's version, as CMake has it.
project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt"
}

# The copyright file: Debian's machine-readable format, one paragraph for every file, with the
# notice and the licence text of LICENSE.
check_copyright() {
    local file=$1
    [ -f "$file" ] || return 0
    head -n 1 "$file" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$file: not in Debian's copyright format 1.0"
    local holders licence
    holders=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
    grep -qx "Copyright: $holders" "$file" || fail "$file: no \"Copyright: $holders\" line"
    grep -qx 'Files: \*' "$file" || fail "$file: no paragraph for every file"
    # The licence text: the file's only continuation lines, taken back to plain lines.
    licence=$(sed -n 's/^ //p' "$file" | sed 's/^\.$//')
    [ "$licence" = "$(sed '1,/^Copyright (c) /d' "$source_dir/LICENSE" | sed '1{/^$/d}')" ] ||
        fail "$file: the licence text differs from LICENSE"
}

case "$mode" in
    prefix)
        rm -rf "$out"
        "$cmake" --install "$build" --prefix "$out" >/dev/null
        check_tree "$out"
        ;;
    package)
        rm -rf "$out"
        mkdir -p "$out"
        "$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
            cat "$out/cpack.log" >&2
            fail "cpack failed"
            exit 1
        }
        debs=("$out"/*.deb)
        [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "not one .deb in $out"; exit 1; }
        deb=${debs[0]}

        [ "$(dpkg-deb -f "$deb" Package)" = quillex ] || fail "the package is not named quillex"
        depends=$(dpkg-deb -f "$deb" Depends)
        # Found by dpkg-shlibdeps in the programs: the C and C++ runtimes and libtermkey.
        for library in libc6 libstdc++6 libgcc-s1 libtermkey1; do
            grep -Eq "(^|, )${library//+/\\+}( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
        done
        # Nothing that only building or testing needs.
        if grep -Eq -- '-dev( |,|$)|vterm|gtest|gmock|cmake|ninja' <<<"$depends"; then
            fail "Depends names a build or test package: $depends"
        fi

        # The file list as dpkg will unpack it: everything under /usr.
        listed=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' |
            LC_ALL=C sort)
        [ "$listed" = "$(expected_files)" ] || {
            fail "the package lists other files than expected:"
            diff <(expected_files) <(printf '%s\n' "$listed") >&2 || true
        }
        dpkg-deb -x "$deb" "$out/unpacked"
        check_tree "$out/unpacked/usr"
        for program in "$pager" "$launcher"; do
            file "$out/unpacked/usr/bin/$program" | grep -q ', stripped' ||
                fail "usr/bin/$program is not stripped in the package"
        done

        # Debian's own check, with its pedantic tags: no error and no warning.
        command -v lintian >/dev/null || { fail "lintian is missing: run scripts/setup"; exit 1; }
        # (As root lintian says that it had rather not run as root: that line is left out.)
        report=$(lintian --pedantic --display-info --display-experimental "$deb" 2>&1 |
            grep -v '^running with root privileges is not recommended!$' || true)
        # Its notes count too where they name what the build takes care of: a section the
        # install strips, the overrides (each must still match a tag), and in a hardened build
        # the hardening flags. All but the fortified functions: lintian sees those only where a
        # program calls one that glibc can check at run time, which whether the pager does
        # changes with its code (a buffer whose size the compiler proves, or cannot know, needs
        # or gets no check), so it is a guess about the flag that the build's flags settle.
        bad='^[EW]: |binary-has-unneeded-section|unused-override|mismatched-override'
        [ "$hardening" = hardened ] && bad+='|hardening-no-(bindnow|relro|pie|stackprotector)'
        if grep -Eq "$bad" <<<"$report"; then
            fail "lintian reports errors or warnings on $deb:"
            printf '%s\n' "$report" >&2
        fi
        ;;
    *)
        echo "usage: check_install.sh prefix|package CMAKE CPACK BUILD_DIR DIR PAGER_COMMAND" \
            "LAUNCHER_COMMAND hardened|plain" >&2
        exit 2
        ;;
esac

[ "$failures" -eq 0 ]
