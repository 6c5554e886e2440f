#!/usr/bin/env bash
# The README's quick start, typed as a new user would, on fresh Debian 12
# roots made by debootstrap --variant=minbase from this machine's own apt
# sources: a normal user without sudo, a normal user with sudo, and root.
# One line per check: PASS NAME or FAIL NAME (with the end of its log).
# Needs root, the network and some minutes; not part of make test.
#   minbase_first_run.sh [WORK_DIR]
# QUIREVALE_MINBASE=DIR: a minbase root made before, copied instead of
# running debootstrap again. QUIREVALE_FIRST_RUN: which runs, of
# "nosudo sudo root" (all three by default). The source is the committed
# state of the branch checked out here.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mkdir -p "${1:-/var/tmp/quirevale-first-run}" && cd "${1:-/var/tmp/quirevale-first-run}" && pwd)
runs=${QUIREVALE_FIRST_RUN:-nosudo sudo root}
failures=0 passes=0
mounted=()

[ "$(id -u)" = 0 ] || { echo "minbase_first_run.sh: run it as root (debootstrap and chroot)"; exit 2; }
command -v debootstrap >/dev/null || { echo "minbase_first_run.sh: needs debootstrap (apt-get install debootstrap)"; exit 2; }

cleanup()
{
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R "${mounted[$i]}" 2>/dev/null || umount -lR "${mounted[$i]}"; done
}
trap cleanup EXIT

# check NAME COMMAND...: its output goes to a log of its own.
check()
{
    local name=$1 log
    shift
    log="$work/logs/$(echo "$name" | tr -c 'A-Za-z0-9\n' '-').log"
    if "$@" >"$log" 2>&1; then
        echo "PASS $name"
        ((passes++))
        return 0
    fi
    echo "FAIL $name"
    tail -n 25 "$log" | sed 's/^/    /'
    echo "    (full log: $log)"
    ((failures++))
    return 1
}

# The first URI of the machine's own Debian sources.
mirror()
{
    local uri
    uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }')
    [ -n "$uri" ] || uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk '$1 == "URIs:" && $2 !~ /security/ { print $2; exit }')
    echo "${uri:-http://deb.debian.org/debian}"
}

# remove_root DIR: a root that a stopped run left mounted is refused:
# removing it would reach through its bound /dev and /sys into this
# machine's own.
remove_root()
{
    if awk -v r="$1/" 'index($2, r) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
        echo "$1 still has file systems mounted in it; unmount them (umount -R) first" >&2
        return 1
    fi
    rm -rf "$1"
}

make_base()
{
    if [ -n "${QUIREVALE_MINBASE:-}" ]; then
        echo "using the minbase root in $QUIREVALE_MINBASE"
        return 0
    fi
    remove_root "$work/base" || return 1
    debootstrap --variant=minbase bookworm "$work/base" "$(mirror)"
}

# new_root NAME: a fresh copy of the base, with the system's mounts.
new_root()
{
    local root="$work/$1"
    remove_root "$root" || return 1
    cp -a "${QUIREVALE_MINBASE:-$work/base}" "$root" || return 1
    cp /etc/resolv.conf /etc/hosts /etc/hostname "$root/etc/"
    # The apt sources of this machine, updates and security too, as a fresh install has.
    rm -f "$root/etc/apt/sources.list"
    cp -a /etc/apt/sources.list* "$root/etc/apt/" 2>/dev/null
    # The certificate authorities this machine trusts beyond Debian's (a
    # network that inspects TLS gives its machines one of its own), and npm
    # told of them as it is here: a fresh machine on the same network.
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null
    [ ! -f /etc/npmrc ] || cp /etc/npmrc "$root/etc/"
    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" && mounted+=("$root/sys")
    mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounted+=("$root/dev")
    mount -t tmpfs tmpfs "$root/tmp" && chmod 1777 "$root/tmp" && mounted+=("$root/tmp")
    # The source as a repository to clone, as from a server.
    git clone -q --bare "$source_dir" "$root/srv/quirevale.git"
}

# enter ROOT COMMAND...: COMMAND with ROOT as the root of a mount namespace
# of its own. Not a chroot: in one, the kernel refuses the user namespaces
# that Chromium's sandbox needs, as no real machine does.
enter()
{
    unshare --mount --propagation private -- /bin/sh -c 'mount --rbind "$1" "$1" && cd "$1" && mkdir -p .oldroot &&
        pivot_root . .oldroot && umount -l /.oldroot && rmdir /.oldroot && shift && exec "$@"' enter "$@"
}

# as ROOT USER COMMAND: COMMAND in the user's clone (or home before it), in
# a login-like environment: what a user on the console has.
as()
{
    local root=$1 user=$2 home
    shift 2
    [ "$user" = root ] && home=/root || home=/home/$user
    enter "$root" /usr/sbin/runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" TERM=xterm \
        LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd ~/quirevale 2>/dev/null || cd ~; $*"
}

# The README's quick start: its first command line (root), its second (sudo).
readme_line() { sed -n '/^## Quick start/,/^By hand/p' "$source_dir/README.md" | grep '^    ' | sed 's/^ *//; s/ *#.*//' | sed -n "$1p"; }

plain_text() { sed 's/\x1b\[[0-9;?]*[ -\/]*[@-~]//g; s/\x1b[()][0-9A-Z]//g; s/\x1b[=>78]//g' | tr -d ' \r'; }

# make run in an 80x25 pseudo-terminal: waits (while it installs and builds)
# for the title screen, presses a key for the issue selection, then Esc.
make_run_to_first_screen()
{
    local root=$1 user=$2 typescript=$1/tmp/make-run.typescript status
    rm -f "$typescript"
    {
        for ((i = 0; i < 1800; i++)); do
            plain_text <"$typescript" 2>/dev/null | grep -q "Pressanykeywhenready" && break
            sleep 1
        done
        sleep 2
        printf x
        sleep 2
        printf '\033'
        sleep 3
    } | as "$root" "$user" "script -qefc 'stty rows 25 cols 80; make run' /tmp/make-run.typescript"
    status=$?
    echo "make run ended with status $status"
    plain_text <"$typescript" | grep -q "Pressanykeywhenready" || { echo "no title screen"; return 1; }
    ((status == 0))
}

installed() { chroot "$1" dpkg-query -W -f='${Status}' "$2" 2>/dev/null | grep -q 'install ok installed'; }

# What make run installed: the README's list, and no test package.
run_packages_as_listed()
{
    local root=$1 listed p
    set -- "$1" "" "$2"
    listed=$(tr '\n' ' ' <"$source_dir/README.md" | sed -n 's/.*`make run` installs only what the reader and qvl need (\([^)]*\)).*/\1/p' | tr -d ',')
    echo "README lists: $listed"
    [ -n "$listed" ] || return 1
    for p in $listed; do installed "$root" "$p" || { echo "not installed: $p"; return 1; }; done
    for p in libgtest-dev libvterm-dev clang-format; do installed "$root" "$p" && { echo "installed too: $p"; return 1; }; done
    grep -q '^BUILD_TESTING:BOOL=OFF$' "$3/build/CMakeCache.txt" || { echo "BUILD_TESTING is not OFF"; return 1; }
    [ -x "$3/build/quirevale" ] && [ -x "$3/build/make_magazine" ] && [ ! -e "$3/build/qvl" ]
}

# make's closing line says N passed, 0 failed.
green() { grep -E '^[0-9]+ passed, 0 failed' "$1"; }

# make install under umask 077: everything it makes 755/644; uninstall
# leaves /usr/local as it was.
install_and_uninstall()
{
    local root=$1 user=$2 before after
    before=$(cd "$root/usr/local" && find . -printf '%p %m %u\n' | sort)
    as "$root" "$user" "umask 077 && make install" || return 1
    ls -lR "$root/usr/local/share/quirevale" | head -5
    [ "$(stat -c %a "$root/usr/local/share/quirevale")" = 755 ] || return 1
    [ "$(stat -c %a "$root/usr/local/share/quirevale/sample/QVL-01.ASC")" = 644 ] || return 1
    [ "$(stat -c %a "$root/usr/local/bin/quirevale")" = 755 ] || return 1
    as "$root" nobody "/usr/local/bin/qvl -C /usr/local/share/quirevale/sample check" || return 1
    as "$root" "$user" "make uninstall" || return 1
    after=$(cd "$root/usr/local" && find . -printf '%p %m %u\n' | sort)
    diff <(echo "$before") <(echo "$after")
}

# The package as the README builds it, lintian-clean, installed, started.
package()
{
    local root=$1 user=$2 sudo=$3 clone=$4
    as "$root" "$user" "$sudo apt-get build-dep -y ./" || return 1
    as "$root" "$user" "dpkg-buildpackage -us -uc -b" || return 1
    as "$root" "$user" "lintian -I --pedantic --fail-on error,warning ../quirevale_*.changes" || return 1
    as "$root" "$user" "$sudo apt-get install -y ../quirevale_1.0_*.deb" || return 1
    as "$root" "$user" "python3 tests/package/title_screen.py /usr/bin/quirevale /usr/share/quirevale/sample" || return 1
    as "$root" "$user" "$sudo apt-get remove -y quirevale"
    rm -f "$clone"/../quirevale_*
    tree_clean "$root" "$user"
}

# make TARGET ends in N passed, 0 failed.
make_green()
{
    as "$1" "$2" "make $3" | tee "$work/logs/$(basename "$1")-$3.out" | tail -n 60
    grep -qE '^[0-9]+ passed, 0 failed' "$work/logs/$(basename "$1")-$3.out"
}

# Before make check, clang-format is not there: one line says so.
formatter_missing()
{
    local out
    out=$(as "$1" "$2" "tests/check_format.sh .")
    echo "$out"
    [ "$(echo "$out" | wc -l)" = 1 ] && echo "$out" | grep -q 'clang-format is not installed'
}

# The tests leave nothing git would show.
tree_clean() { as "$1" "$2" "git status --porcelain --untracked-files=all | grep . && exit 1 || exit 0"; }

# qvl check names the system's reason for a file a user may not read; root
# reads it.
unreadable_named()
{
    local want='the open fails: Permission denied'
    [ "$2" = root ] && want='QVL-12.TXT   2650     2650  ok'
    as "$1" "$2" "rm -rf /tmp/m && build/make_magazine /tmp/m >/dev/null && chmod 000 /tmp/m/QVL-12.TXT &&
        build/qvl -C /tmp/m check | tee /dev/stderr | grep -F '$want'"
}

# The whole quick start as USER (root, or a user with passwordless sudo).
quick_start()
{
    local name=$1 user=$2 sudo=$3 root="$work/$1" clone
    [ "$user" = root ] && clone=$root/root/quirevale || clone=$root/home/$user/quirevale
    check "$name: make and git are not there" bash -c "! chroot '$root' sh -c 'command -v make || command -v git'"
    check "$name: the README's first line installs them" as "$root" "$user" "$(readme_line "$([ -n "$sudo" ] && echo 2 || echo 1)")"
    chroot "$root" chown -R "$user" /srv/quirevale.git
    check "$name: git clone" as "$root" "$user" "git clone -q /srv/quirevale.git quirevale"
    check "$name: make run installs, builds and shows the title screen" make_run_to_first_screen "$root" "$user"
    check "$name: make run installed the README's list, BUILD_TESTING OFF" run_packages_as_listed "$root" "$clone"
    check "$name: a missing formatter says so in one line" formatter_missing "$root" "$user"
    check "$name: make check right after make run" make_green "$root" "$user" check
    check "$name: make check installed none of the package's tools" bash -c \
        "! chroot '$root' dpkg-query -W -f='\${Status} \${Package}\n' lintian debhelper clang 2>/dev/null | grep 'ok installed'"
    check "$name: make test" make_green "$root" "$user" test
    check "$name: the work tree is clean after the tests" tree_clean "$root" "$user"
    check "$name: qvl check on a file the user may not read" unreadable_named "$root" "$user"
    check "$name: make install (umask 077) and make uninstall" install_and_uninstall "$root" "$user"
    check "$name: the Debian package" package "$root" "$user" "$sudo" "$clone"
}

mkdir -p "$work/logs"
echo "minbase roots in $work, source: $(git -C "$source_dir" log -1 --format='%h %s')"
check "debootstrap --variant=minbase bookworm from $(mirror)" make_base || exit 1

for run in $runs; do
    case $run in
    nosudo)
        # A normal user without sudo: told what to run as root, which works.
        new_root nosudo || exit 1
        r="$work/nosudo"
        chroot "$r" useradd -m -s /bin/bash plain
        check "nosudo: make is not there" bash -c "! chroot '$r' sh -c 'command -v make'"
        check "nosudo: root installs git and make (README)" chroot "$r" bash -c "$(readme_line 1)"
        chroot "$r" chown -R plain /srv/quirevale.git
        check "nosudo: git clone" as "$r" plain "git clone -q /srv/quirevale.git quirevale"
        as "$r" plain "make run" >"$work/logs/nosudo-make-run.out" 2>&1
        check "nosudo: make run names what to run as root, in one line" bash -c \
            "cat '$work/logs/nosudo-make-run.out'; grep -c . '$work/logs/nosudo-make-run.out' | grep -qx 2 &&
             grep -q 'no sudo to install them; as root, run: apt-get update && apt-get install g++ cmake' '$work/logs/nosudo-make-run.out'"
        command=$(sed -n 's/.*as root, run: //p' "$work/logs/nosudo-make-run.out")
        check "nosudo: that command, as root" chroot "$r" env DEBIAN_FRONTEND=noninteractive bash -c "${command/install/install -y}"
        check "nosudo: then make run shows the title screen" make_run_to_first_screen "$r" plain
        ;;
    sudo)
        new_root sudo || exit 1
        r="$work/sudo"
        chroot "$r" useradd -m -s /bin/bash reader
        chroot "$r" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo >/dev/null 2>&1 ||
            chroot "$r" bash -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo" >/dev/null
        echo "reader ALL=(ALL) NOPASSWD: ALL" >"$r/etc/sudoers.d/reader"
        chmod 440 "$r/etc/sudoers.d/reader"
        # sudo is there; make and git are not.
        quick_start sudo reader sudo
        ;;
    root)
        new_root root || exit 1
        quick_start root root ""
        ;;
    esac
done

echo "$passes passed, $failures failed"
((failures == 0))
