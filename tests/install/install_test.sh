#!/usr/bin/env bash
# make install's script under umask 077 into a DESTDIR that already holds
# folders and a file of someone else's; then uninstall. Every folder it makes
# is 755, every file 644 and the programs 755; uninstall leaves exactly what
# was there before, the empty folder it did not make too.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=${1:?source folder}
build=${2:?build folder}
script="$source_dir/tools/install_files.sh"
umask 077
work=$(mktemp -d) || exit 1
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
dest="$work/root"
record="$work/record"
failures=0

fail()
{
    echo "FAIL: $*"
    ((failures++))
}

# Someone else's: an empty folder on the way and a program beside ours.
mkdir -p "$dest/usr/share/man" "$dest/usr/bin"
echo other >"$dest/usr/bin/other"
before=$(cd "$dest" && find . -printf '%p %m\n' | sort)

for round in first second; do
    "$script" install "$build" "$record" /usr "$dest" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log"; fail "the $round install failed"; }
done

for file in usr/bin/quirevale usr/bin/qvl usr/share/man/man1/quirevale.1 usr/share/man/man1/qvl.1 \
    usr/share/bash-completion/completions/quirevale usr/share/bash-completion/completions/qvl \
    usr/share/quirevale/sample/QVL-01.ASC usr/share/quirevale/sample/QVL-14.TXT; do
    [ -f "$dest/$file" ] || fail "not installed: $file"
done
# What the install made, with its mode; someone else's keeps its own.
while read -r path mode; do
    case $path in
    . | ./usr | ./usr/share | ./usr/share/man | ./usr/bin | ./usr/bin/other) continue ;;
    ./usr/bin/*) want=755 ;;
    *) [ -d "$dest/$path" ] && want=755 || want=644 ;;
    esac
    [ "$mode" = "$want" ] || fail "$path is $mode, not $want"
done < <(cd "$dest" && find . -printf '%p %m\n')
[ "$(stat -c %a "$dest/usr/share/man")" = 700 ] || fail "the install changed the mode of a folder it did not make"

"$script" uninstall "$record" "$dest" >"$work/uninstall.log" 2>&1 ||
    { cat "$work/uninstall.log"; fail "uninstall failed"; }
after=$(cd "$dest" && find . -printf '%p %m\n' | sort)
if [ "$after" != "$before" ]; then
    fail "uninstall did not leave what was there before"
    diff <(echo "$before") <(echo "$after")
fi
[ -e "$record" ] && fail "uninstall left its record"
"$script" uninstall "$record" "$dest" >"$work/again.log" 2>&1 && fail "a second uninstall did not refuse"
grep -q "Nothing to uninstall" "$work/again.log" || fail "a second uninstall did not say why: $(cat "$work/again.log")"

((failures == 0)) && echo "install and uninstall: ok"
((failures == 0))
