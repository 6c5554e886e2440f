#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree, checks it with
# lintian, unpacks it with dpkg-deb -x and runs what it ships. One line per
# check: PASS NAME, FAIL NAME (with the end of its log) or SKIP NAME: WHY.
#   check_package.sh SOURCE_DIR WORK_DIR DEB_DIR JOBS
# WORK_DIR holds the copy, the logs and the unpacked package; the .deb is
# copied into DEB_DIR too.
set -uo pipefail
source_dir=$(cd "${1:?source folder}" && pwd)
work=${2:?work folder}
deb_dir=${3:?folder for the .deb}
jobs=${4:-2}
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work/logs" "$deb_dir"
work=$(cd "$work" && pwd)
failures=0

# check NAME COMMAND...: runs the command with its output in a log of its own.
check()
{
    local name=$1 log
    shift
    log="$work/logs/$(echo "$name" | tr -c 'A-Za-z0-9\n' '-').log"
    if "$@" >"$log" 2>&1; then
        echo "PASS $name"
        return 0
    fi
    echo "FAIL $name"
    tail -n 30 "$log" | sed 's/^/    /'
    echo "    (full log: $log)"
    ((failures++))
    return 1
}

# The files the project is made of, without builds and other leftovers:
# git's list where there is one, so that ignored files stay out.
copy_source()
{
    local copy="$work/quirevale-src"
    mkdir -p "$copy"
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
            tar --null --no-recursion --ignore-failed-read -T - -cf -) | tar -C "$copy" -xf -
    else
        tar -C "$source_dir" --exclude=./.git --exclude='./build*' --exclude=./magazine --exclude='./obj-*' \
            --exclude=./debian/quirevale --exclude=./debian/.debhelper -cf - . | tar -C "$copy" -xf -
    fi
}

build_package()
{
    (cd "$work/quirevale-src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) || return 1
    cp "$work"/quirevale_*.deb "$deb_dir"/
}

# Lintian's whole output goes to the log; any error or warning fails. It
# would rather not run as root: then it runs as nobody, on a copy of the
# files where nobody can read them.
run_lintian()
{
    local files=("$work"/quirevale_*.changes "$work"/quirevale_*.buildinfo "$work"/*.deb) status
    if [ "$(id -u)" = 0 ]; then
        local readable
        readable=$(mktemp -d)
        chmod 755 "$readable"
        cp "${files[@]}" "$readable"/
        (cd "$readable" && setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$readable" \
            lintian --fail-on error,warning --display-info ./*.changes)
        status=$?
        rm -rf "$readable"
    else
        lintian --fail-on error,warning --display-info "$work"/quirevale_*.changes
        status=$?
    fi
    echo "lintian exit status: $status"
    return $status
}

unpacked="$work/unpacked"

ships_its_files()
{
    local missing=0 file
    for file in usr/bin/quirevale usr/bin/qvl \
        usr/share/man/man1/quirevale.1.gz usr/share/man/man1/qvl.1.gz \
        usr/share/bash-completion/completions/quirevale usr/share/bash-completion/completions/qvl \
        usr/share/doc/quirevale/copyright; do
        [ -f "$unpacked/$file" ] || { echo "missing: /$file"; missing=1; }
    done
    local issues
    issues=$(find "$unpacked/usr/share/quirevale/sample" -maxdepth 1 -type f -name 'QVL-*' | wc -l)
    echo "sample issue files: $issues"
    [ "$issues" = 14 ] || missing=1
    return $missing
}

prints_version()
{
    local program=$1 got
    got=$("$unpacked/usr/bin/$program" --version) || return 1
    echo "$got"
    [[ $got =~ ^$program\ [0-9]+\.[0-9]+ ]]
}

# The packaged reader shares the system's C++ run-time.
shares_the_cxx_runtime()
{
    readelf -d "$unpacked/usr/bin/quirevale" | tee /dev/stderr | grep -q 'NEEDED.*libstdc++\.so'
}

manual_pages_read()
{
    local page
    for page in quirevale qvl; do
        LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/man1/$page.1.gz" >/dev/null || return 1
    done
}

check "source copied" copy_source || exit 1
check "package builds with dpkg-buildpackage -us -uc -b" build_package || exit 1
check "lintian finds no error or warning" run_lintian
sed 's/^/    /' "$work/logs/lintian-finds-no-error-or-warning.log"
check "dpkg-deb -x unpacks it" dpkg-deb -x "$(ls "$work"/quirevale_*.deb)" "$unpacked" || exit 1
check "it ships both programs, their manual pages and completions, and the sample" ships_its_files
check "quirevale --version" prints_version quirevale
check "qvl --version" prints_version qvl
check "the reader links the shared C++ run-time" shares_the_cxx_runtime
check "the manual pages format without warnings" manual_pages_read
check "qvl check reads the packaged sample completely" \
    "$unpacked/usr/bin/qvl" -C "$unpacked/usr/share/quirevale/sample" check
check "the reader shows its title screen on the packaged sample" \
    python3 "$here/title_screen.py" "$unpacked/usr/bin/quirevale" "$unpacked/usr/share/quirevale/sample"
check "the packaged completions complete" \
    bash "$here/../completion/completion_test.sh" "$unpacked/usr/share/bash-completion/completions" \
    "$unpacked/usr/bin/qvl" "$unpacked/usr/bin/quirevale"
((failures == 0))
