#!/usr/bin/env bash
# Checks what an install gives, in one of three ways:
#
#   check_install.sh prefix       CMAKE BUILD_DIR PREFIX  PAGER_COMMAND LAUNCHER_COMMAND
#       `cmake --install` into a fresh PREFIX, then checks the tree there. The installed
#       programs are then run from PREFIX by install_e2e_tests.
#   check_install.sh package      CMAKE BUILD_DIR OUT_DIR PAGER_COMMAND LAUNCHER_COMMAND
#       dpkg-buildpackage builds the source and binary packages from a copy of the source tree
#       in a fresh OUT_DIR/first; checks the .changes, the package's control fields (the
#       dependencies are runtime libraries only), its file list, the tree it unpacks to, and
#       what lintian says of them all (no error, no warning, no note of missing hardening).
#   check_install.sh without-tests CMAKE BUILD_DIR OUT_DIR PAGER_COMMAND LAUNCHER_COMMAND
#       Configures the source tree into a fresh OUT_DIR with BUILD_TESTING off, where neither
#       GoogleTest nor libvterm nor ncurses can be found (pkg-config sees termkey and unibilium
#       alone), builds every target and checks that it made the two programs and no other, and
#       that they install as any install does.
#   check_install.sh reproducible CMAKE BUILD_DIR OUT_DIR PAGER_COMMAND LAUNCHER_COMMAND
#       Builds the packages once more, from another copy in OUT_DIR/second, with another time
#       zone, locale and umask, and checks that every .deb is byte for byte the one of
#       OUT_DIR/first (which the package check built).
#
# The tree must hold exactly the two commands (under names of their own, so that no `pager`
# shadows the system's and no `launcher` another program's), their manual pages, which man
# renders without a warning, the copyright file (the licence of LICENSE) and the changelog, and
# the examples. Prints what is wrong and fails; silent when all is well.
set -euo pipefail

mode=$1 cmake=$2 build=$3 out=$4 pager=$5 launcher=$6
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
    # The installed programs find their libraries where the system puts them, never where the
    # build found them.
    for program in "bin/$pager" "bin/$launcher"; do
        [ -f "$root/$program" ] || continue
        if readelf -d "$root/$program" | grep -Eq '\((RPATH|RUNPATH)\)'; then
            fail "$root/$program keeps a run path: $(readelf -d "$root/$program" | grep -E 'R(UN)?PATH')"
        fi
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

# build_packages DIR TZ LOCALE UMASK
# Copies the source tree, the files git lists (tracked, and new ones it does not ignore), to
# DIR/quillex-VERSION, and builds the source and binary packages there with dpkg-buildpackage,
# which writes them to DIR, in the time zone, locale and umask given. The checkout itself is
# left as it is: no build directory, nothing written beside it.
build_packages() {
    local dir=$1 zone=$2 locale=$3 mask=$4
    local tree=$dir/quillex-$(project_version)
    git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
        { fail "$source_dir is not a git checkout: the package is built from the files git lists"; exit 1; }
    mkdir -p "$tree"
    (
        umask "$mask"
        cd "$source_dir"
        # A file deleted but not yet removed from git's index is left out.
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do
                if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
            done | xargs -0 cp --parents -d -t "$tree"
        cd "$tree"
        TZ=$zone LC_ALL=$locale dpkg-buildpackage -us -uc -Jauto >"$dir/build.log" 2>&1
    ) || {
        [ -f "$dir/build.log" ] && tail -n 50 "$dir/build.log" >&2
        fail "dpkg-buildpackage failed in $tree (the whole log: $dir/build.log)"
        exit 1
    }
}

case "$mode" in
    prefix)
        rm -rf "$out"
        "$cmake" --install "$build" --prefix "$out" >/dev/null
        check_tree "$out"
        ;;
    package)
        rm -rf "$out"
        build_packages "$out/first" UTC0 C.UTF-8 022
        changes=$out/first/quillex_$(project_version)_$(dpkg --print-architecture).changes
        [ -f "$changes" ] || { fail "no $changes"; exit 1; }
        # The .changes names the whole upload: the source package and the binary package.
        for kind in '\.dsc' '\.tar\.xz' '_[a-z0-9]+\.buildinfo' '_[a-z0-9]+\.deb'; do
            grep -Eq " quillex_[^ ]+${kind}$" "$changes" || fail "$changes names no quillex*${kind}"
        done
        deb=${changes%.changes}.deb

        [ "$(dpkg-deb -f "$deb" Package)" = quillex ] || fail "the package is not named quillex"
        depends=$(dpkg-deb -f "$deb" Depends)
        # Found by dpkg-shlibdeps in the programs: the C and C++ runtimes, libtermkey and
        # libunibilium.
        for library in libc6 libstdc++6 libgcc-s1 libtermkey1 libunibilium4; do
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

        # Debian's own check of the whole upload, with its pedantic tags: no error and no
        # warning.
        command -v lintian >/dev/null || { fail "lintian is missing: run scripts/setup --package"; exit 1; }
        # (As root lintian says that it had rather not run as root: that line is left out.)
        report=$(lintian --pedantic --display-info --display-experimental "$changes" 2>&1 |
            grep -v '^running with root privileges is not recommended!$' || true)
        # Its notes count too where they name what the build takes care of: a section the
        # install strips, the overrides (each must still match a tag), and the hardening flags
        # that debian/rules asks for. All but the fortified functions: lintian sees those only
        # where a program calls one that glibc can check at run time, which whether the pager
        # does changes with its code (a buffer whose size the compiler proves, or cannot know,
        # needs or gets no check), so it is a guess about the flag that the build's flags settle.
        bad='^[EW]: |binary-has-unneeded-section|unused-override|mismatched-override'
        bad+='|hardening-no-(bindnow|relro|pie|stackprotector)'
        if grep -Eq "$bad" <<<"$report"; then
            fail "lintian reports errors or warnings on $changes:"
            printf '%s\n' "$report" >&2
        fi
        ;;
    without-tests)
        rm -rf "$out"
        mkdir -p "$out/pkgconfig"
        # The build's own pkg-config and compiler (a 32-bit build's, say).
        cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
        pkg_config=$(cached PKG_CONFIG_EXECUTABLE)
        for module in termkey unibilium; do
            cp "$("$pkg_config" --variable=pcfiledir "$module")/$module.pc" "$out/pkgconfig/" ||
                { fail "pkg-config has no $module"; exit 1; }
        done
        # A build for another architecture takes its toolchain, which sets pkg-config's
        # path itself: there GoogleTest alone is out of reach.
        toolchain=$(cached CMAKE_TOOLCHAIN_FILE)
        if [ -n "$toolchain" ]; then
            compiler=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUILLEX_ARCH="$(cached QUILLEX_ARCH)")
        else
            compiler=(-DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)")
        fi
        PKG_CONFIG_LIBDIR=$out/pkgconfig PKG_CONFIG_PATH='' "$cmake" -S "$source_dir" \
            -B "$out/build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            "${compiler[@]}" -DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" \
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON \
            >"$out/configure.log" 2>&1 ||
            { cat "$out/configure.log" >&2; fail "BUILD_TESTING=OFF does not configure"; exit 1; }
        "$cmake" --build "$out/build" >"$out/build.log" 2>&1 ||
            { tail -n 30 "$out/build.log" >&2; fail "BUILD_TESTING=OFF does not build"; exit 1; }
        made=$(cd "$out/build" && find . -path ./CMakeFiles -prune -o -type f -perm -u+x -print |
            grep -v '/CMakeFiles/' | LC_ALL=C sort)
        [ "$made" = "$(printf '%s\n' ./bin/launcher ./bin/pager)" ] ||
            fail "BUILD_TESTING=OFF made other programs than the two: $made"
        "$cmake" --install "$out/build" --prefix "$out/prefix" >/dev/null
        check_tree "$out/prefix"
        ;;
    reproducible)
        debs=("$out"/first/*.deb)
        [ -f "${debs[0]}" ] || { fail "no .deb in $out/first: the package check builds them"; exit 1; }
        rm -rf "$out/second"
        # Fourteen hours east of the first build's zone, another locale, another umask.
        build_packages "$out/second" XYZ-14 C 002
        for deb in "${debs[@]}"; do
            again=$out/second/${deb##*/}
            [ -f "$again" ] || { fail "the second build made no ${deb##*/}"; continue; }
            cmp -s "$deb" "$again" && continue
            fail "${deb##*/} differs between two builds of one tree:"
            diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again") >&2 || true
            diff <(dpkg-deb -I "$deb" md5sums) <(dpkg-deb -I "$again" md5sums) >&2 || true
        done
        [ "$(ls "$out/second"/*.deb | wc -l)" -eq ${#debs[@]} ] ||
            fail "the two builds made different sets of .deb files"
        ;;
    *)
        echo "usage: check_install.sh prefix|package|without-tests|reproducible CMAKE BUILD_DIR DIR" \
            "PAGER_COMMAND LAUNCHER_COMMAND" >&2
        exit 2
        ;;
esac

[ "$failures" -eq 0 ]
