#!/usr/bin/env bash
# The bash completions of qvl and quirevale: each registered for its program,
# and what Tab offers after a few command lines, run against real programs.
#   completion_test.sh COMPLETIONS_DIR QVL QUIREVALE
set -u
completions=${1:?folder of the completion scripts}
# Absolute, for the tests run in a scratch folder of their own.
qvl=$(cd "$(dirname "${2:?qvl program}")" && pwd)/$(basename "$2")
quirevale=$(cd "$(dirname "${3:?quirevale program}")" && pwd)/$(basename "$3")

source "$completions/qvl" || exit 1
source "$completions/quirevale" || exit 1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir issues old-copy
touch notes.txt

cases=0
failures=0

# The replies to Tab after WORDS (the last one is being completed), sorted,
# on one line.
replies()
{
    local function=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

fail()
{
    echo "FAIL: $1"
    ((failures++))
}

# expect "REPLIES" FUNCTION WORDS...: exactly these replies.
expect()
{
    local want=$1 got
    shift
    ((cases++))
    got=$(replies "$@")
    [[ $got == "$want" ]] || fail "${*:2}<Tab>: expected [$want], got [$got]"
}

# offers "REPLY..." FUNCTION WORDS...: at least these replies.
offers()
{
    local want=$1 got reply
    shift
    ((cases++))
    got=" $(replies "$@") "
    for reply in $want; do
        [[ $got == *" $reply "* ]] || fail "${*:2}<Tab>: [$reply] missing from [$got]"
    done
}

# expect_registered PROGRAM FUNCTION: complete -p names the function.
expect_registered()
{
    ((cases++))
    local got
    got=$(complete -p "$1" 2>&1)
    [[ $got == "complete -F $2 $1" ]] || fail "complete -p $1: got [$got]"
}

expect_registered qvl _qvl
expect_registered quirevale _quirevale

offers "check contents read screenshot search" _qvl "$qvl" ""
expect "check"                                 _qvl "$qvl" ch
expect "screenshot search"                     _qvl "$qvl" s
expect "--version"                             _qvl "$qvl" --v
expect "--directory="                          _qvl "$qvl" --d
expect "issues old-copy"                       _qvl "$qvl" -C ""
expect "issues old-copy"                       _qvl "$qvl" --directory = ""
expect "old-copy"                              _qvl "$qvl" --directory = o
expect "check"                                 _qvl "$qvl" -C issues ch
expect "1 10 11 12 13 14 2 3 4 5 6 7 8 9"      _qvl "$qvl" read ""
expect "1 10 11 12 13 14"                      _qvl "$qvl" contents 1
expect ""                                      _qvl "$qvl" contents 3 ""
expect "1 10 11 12 13 14 15 16 17 18 2 3 4 5 6 7 8 9" _qvl "$qvl" read 2 ""
expect "2 20 21 22 23 24 25"                   _qvl "$qvl" -C issues read 14 2
expect ""                                      _qvl "$qvl" read 2 7 ""
expect "--json"                                _qvl "$qvl" search --
expect "--format"                              _qvl "$qvl" screenshot --f
expect "png svg txt"                           _qvl "$qvl" screenshot --format ""
expect "PgDn PgUp"                             _qvl "$qvl" screenshot --keys Pg
expect "issues notes.txt old-copy"             _qvl "$qvl" screenshot -o ""

expect "issues old-copy"                       _quirevale "$quirevale" ""
expect "--terminal-palette"                    _quirevale "$quirevale" --t
expect "--help --terminal-palette --version"   _quirevale "$quirevale" --
expect "old-copy"                              _quirevale "$quirevale" --terminal-palette o
expect ""                                      _quirevale "$quirevale" issues ""
expect ""                                      _quirevale "$quirevale" --version ""
expect "--terminal-palette"                    _quirevale "$quirevale" issues --
expect ""                                      _quirevale "$quirevale" --terminal-palette issues --

echo "$((cases - failures)) of $cases completion cases passed"
((failures == 0))
