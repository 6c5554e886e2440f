#!/usr/bin/env bash
# What the documents promise against what the programs do: every option of
# both manual pages and of both bash completions is taken by its program and
# listed by its --help, every option --help lists is in the manual page and
# offered by Tab, no Tab offers a word twice, the values Tab offers for
# --format and --keys are taken, and the package's version is the one
# --version prints.
#   documented_options_test.sh SOURCE_DIR QVL QUIREVALE
set -u
source_dir=$(cd "${1:?the source tree}" && pwd)
qvl=$(cd "$(dirname "${2:?qvl program}")" && pwd)/$(basename "$2")
quirevale=$(cd "$(dirname "${3:?quirevale program}")" && pwd)/$(basename "$3")

source "$source_dir/completions/qvl" || exit 1
source "$source_dir/completions/quirevale" || exit 1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

cases=0
failures=0
fail()
{
    echo "FAIL: $1"
    ((failures++))
}

# Sorted, one a line, each once.
set_of() { LC_ALL=C sort -u; }

# The options a manual page names: \-x and \-\-long-name where an option can
# stand (after a space, a quote, a bracket or a bar, not inside a word such as
# Ctrl\-Z or rsvg\-convert). The TERM ending -direct is no option.
man_options()
{
    grep -oE '(^|[][ ("|])\\-(\\-)?[A-Za-z]([A-Za-z]|\\-)*' "$1" | sed -E 's/^[][ ("|]//; s/\\//g' |
        grep -vx -- '-direct' | set_of
}

# The options a --help lists: the lines that start with two spaces and a
# hyphen, up to their description; for quirevale its usage line.
help_options()
{
    "$@" --help 2>/dev/null | sed -n 's/^  \(-[^ ].*\)/\1/p' | sed 's/  .*//' |
        grep -oE -- '(^| )--?[A-Za-z][A-Za-z-]*' | tr -d ' ' | set_of
}
quirevale_help_options()
{
    "$quirevale" --help 2>/dev/null | head -n 1 | grep -oE -- '(^|[ [])--?[A-Za-z][A-Za-z-]*' | tr -d ' [' | set_of
}

# The replies to Tab after WORDS, one a line, as bash would offer them.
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
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}"
}

# expect_same WHAT "A" "B": two sets equal, else each side's extra names.
expect_same()
{
    ((cases++))
    local only_a only_b
    only_a=$(LC_ALL=C comm -23 <(echo "$2") <(echo "$3") | paste -sd ' ')
    only_b=$(LC_ALL=C comm -13 <(echo "$2") <(echo "$3") | paste -sd ' ')
    [[ -z $only_a && -z $only_b ]] || fail "$1: only in the first [$only_a], only in the second [$only_b]"
}

# expect_once WHAT REPLIES: no reply twice.
expect_once()
{
    ((cases++))
    local twice
    twice=$(echo "$2" | LC_ALL=C sort | uniq -d | paste -sd ' ')
    [[ -z $twice ]] || fail "$1 offers [$twice] more than once"
}

# expect_taken PROGRAM... OPTION: the program does not call it unknown.
expect_taken()
{
    ((cases++))
    local option=${*: -1} said
    said=$("$@" </dev/null 2>&1 >/dev/null)
    [[ $said != *"unknown option \"$option"* ]] || fail "${*:1:$#-1} refuses $option, which the documents offer"
}

qvl_commands=$("$qvl" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p' | set_of)
[[ -n $qvl_commands ]] || fail "qvl --help lists no commands"

# qvl: the manual page against the options of its help and of every command's.
qvl_help=$(help_options "$qvl")
all_qvl_help=$qvl_help
for command in $qvl_commands; do
    all_qvl_help=$(printf '%s\n%s\n' "$all_qvl_help" "$(help_options "$qvl" "$command")" | set_of)
done
expect_same "qvl.1 against qvl's help" "$(man_options "$source_dir/man/qvl.1")" "$all_qvl_help"
expect_same "quirevale.1 against quirevale's help" "$(man_options "$source_dir/man/quirevale.1")" \
    "$(quirevale_help_options)"

# Every option any document names is taken, where --help says it is.
for option in $qvl_help; do
    expect_taken "$qvl" "$option"
done
for command in $qvl_commands; do
    for option in $(help_options "$qvl" "$command"); do
        expect_taken "$qvl" "$command" "$option"
    done
done
for option in $(quirevale_help_options); do
    expect_taken "$quirevale" "$option"
done
for option in $(man_options "$source_dir/man/qvl.1"); do
    taken=
    for command in "" $qvl_commands; do
        said=$("$qvl" $command "$option" </dev/null 2>&1 >/dev/null)
        [[ $said == *"unknown option \"$option"* ]] || taken=1
    done
    ((cases++))
    [[ -n $taken ]] || fail "no qvl command takes $option, which qvl.1 documents"
done
for option in $(man_options "$source_dir/man/quirevale.1"); do
    expect_taken "$quirevale" "$option"
done

# Tab: the commands once each, and each command's options: those its help
# lists (with -C, which every command takes), each once and each taken.
words=$(replies _qvl "$qvl" "")
expect_once "qvl <Tab>" "$words"
expect_same "qvl <Tab> against qvl's commands" "$(echo "$words" | set_of)" "$qvl_commands"

words=$(replies _qvl "$qvl" -)
expect_once "qvl -<Tab>" "$words"
expect_same "qvl -<Tab> against qvl's help" "$(echo "$words" | sed 's/=$//' | set_of)" "$qvl_help"
for command in $qvl_commands; do
    words=$(replies _qvl "$qvl" "$command" -)
    expect_once "qvl $command -<Tab>" "$words"
    expect_same "qvl $command -<Tab> against its help" "$(echo "$words" | set_of)" \
        "$(printf '%s\n-C\n' "$(help_options "$qvl" "$command")" | sed '/^$/d' | set_of)"
    for option in $words; do
        expect_taken "$qvl" "$command" "$option"
    done
done

words=$(replies _quirevale quirevale -)
expect_once "quirevale -<Tab>" "$words"
expect_same "quirevale -<Tab> against its help" "$(echo "$words" | set_of)" "$(quirevale_help_options)"
for option in $words; do
    expect_taken "$quirevale" "$option"
done

# The values Tab offers after --format and --keys are taken: whatever else
# qvl may say of them, it does not call them unknown.
for format in $(replies _qvl "$qvl" screenshot --format ""); do
    ((cases++))
    said=$("$qvl" screenshot --format "$format" -o "picture.$format" 2>&1 >/dev/null)
    [[ $said != *"no picture format"* ]] || fail "qvl screenshot refuses --format $format: $said"
done
# All the keys in one run: a refused one is named in its message.
keys=$(replies _qvl "$qvl" screenshot --keys "" | paste -sd ' ')
((cases++))
[[ -n $keys ]] || fail "qvl screenshot --keys <Tab> offers nothing"
said=$("$qvl" screenshot --keys "$keys" --format txt 2>&1 >/dev/null)
[[ $said != *"no key"* ]] || fail "qvl screenshot refuses a key Tab offers: $said"

# One version: the package's, both programs' --version and both manual pages'.
version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
upstream=${version%-*}
((cases++))
[[ -n $upstream ]] || fail "no version at the top of debian/changelog"
for program in quirevale qvl; do
    ((cases++))
    binary=$quirevale
    [[ $program == qvl ]] && binary=$qvl
    got=$("$binary" --version)
    [[ $got == "$program $upstream" ]] || fail "$program --version prints [$got], the package is $version"
    ((cases++))
    header=$(head -n 1 "$source_dir/man/$program.1")
    [[ $header == *"\"quirevale $upstream\""* ]] || fail "$program.1 names another version: $header"
done

echo "$((cases - failures)) passed, $failures failed"
((failures == 0))
