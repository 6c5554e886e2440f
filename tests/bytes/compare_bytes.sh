#!/usr/bin/env bash
# Compares two builds of the programs byte for byte: the reader through the
# key scripts of record_bytes on every terminfo entry the presenter's
# property test covers, in each colour way, and qvl's outputs (contents,
# read, search, check, screenshot, export) on the sample magazine.
#   compare_bytes.sh OLD_BUILD NEW_BUILD [WORK_DIR]
# Each build is a build folder with quirevale, qvl and make_magazine; the
# recorder is NEW_BUILD's tests/record_bytes unless RECORDER names one. Prints the number of files and
# bytes compared and exits 0 when all are identical.
set -uo pipefail
old=$(realpath "${1:?old build}")
new=$(realpath "${2:?new build}")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
work=$(realpath "$work")
# The recordings mostly wait for the reader, so many run at once.
recorder=${RECORDER:-$new/tests/record_bytes}
jobs=${JOBS:-12}
[ -x "$recorder" ] || { echo "no recorder at $recorder"; exit 2; }

# The same sample magazine from both builds, and a folder for each fault.
for side in old new; do
  build=${!side}
  rm -rf "$work/$side" && mkdir -p "$work/$side/out"
  "$build/make_magazine" --force "$work/$side/magazine" >/dev/null
done
diff -r "$work/old/magazine" "$work/new/magazine" >/dev/null || { echo "make_magazine writes different issues"; exit 1; }
magazine=$work/old/magazine
rm -rf "$work/empty" "$work/broken" && mkdir -p "$work/empty" "$work/broken"
cp "$magazine"/* "$work/broken/" && rm "$work/broken/QVL-02.TXT" && mkdir "$work/broken/QVL-02.TXT"

entries=(xterm xterm-256color screen tmux-256color linux vt100 vt220)
ways=("plain|" "truecolor|--colorterm truecolor" "palette|--terminal-palette" "nocolor|--no-color")
runs=$work/runs
: >"$runs"
for side in old new; do
  for entry in "${entries[@]}"; do
    for way in "${ways[@]}"; do
      name=${way%%|*} flags=${way#*|}
      for script in bench walk missing error; do
        case $script in missing) dir=$work/empty ;; error) dir=$work/broken ;; *) dir=$magazine ;; esac
        echo "${!side}/quirevale $dir $script $work/$side/out/reader-$entry-$name-$script --term $entry${flags:+ $flags}" >>"$runs"
      done
    done
  done
done
xargs -P "$jobs" -L 1 "$recorder" <"$runs" || { echo "a recording failed"; exit 1; }

# qvl on the sample, and on the folder with a damaged issue.
for side in old new; do
  qvl=${!side}/qvl out=$work/$side/out
  run() { local name=$1; shift; "$qvl" "$@" >"$out/qvl-$name.out" 2>"$out/qvl-$name.err"; echo "exit $?" >>"$out/qvl-$name.err"; }
  run contents -C "$magazine" contents
  for issue in $(seq 1 14); do
    run "contents-$issue" -C "$magazine" contents "$issue"
    count=$("$qvl" -C "$magazine" contents "$issue" | grep -cE '^ *[0-9]+ ')
    for entry in $(seq 1 "$count"); do run "read-$issue-$entry" -C "$magazine" read "$issue" "$entry"; done
  done
  run read-broken -C "$work/broken" read 2 1
  run read-missing -C "$work/empty" read 3 1
  for words in winter "winter tea" the zzzz; do run "search-${words// /-}" -C "$magazine" search $words; done
  run check -C "$magazine" check
  run check-broken -C "$work/broken" check
  run check-empty -C "$work/empty" check
  run screenshot-text -C "$magazine" screenshot --keys "b Down Down Enter"
  run screenshot-svg -C "$magazine" screenshot --keys "n Down Down" -o "$out/pick.svg"
  run screenshot-broken -C "$work/broken" screenshot --keys "b Enter"
  run export-html -C "$magazine" export html "$out/site" --quiet
  run export-epub -C "$magazine" export epub "$out/book.epub" --quiet
  run export-missing -C "$work/broken" export html "$out/site-broken" --quiet
done

files=$(find "$work/old/out" -type f | wc -l)
bytes=$(find "$work/old/out" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
if diff -r "$work/old/out" "$work/new/out" >"$work/differences"; then
  echo "identical: $files files, $bytes bytes"
else
  echo "different (see $work/differences):"
  head -n 20 "$work/differences"
  exit 1
fi
