#!/usr/bin/env bash
# The layer check passes on the tree as it is, and fails, naming the file, the
# include and the rule, on a copy with one include planted that breaks a rule
# of each kind; it counts a circle of units; and the configure step refuses a
# target that links what its folder may not include.
#   check_layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?source directory}
script="$source_dir/cmake/check_layers.cmake"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake -DSOURCE_DIR="$source_dir" -DSTAMP="$scratch/stamp" -P "$script" >/dev/null
[ -f "$scratch/stamp" ] || { echo "the tree as it is did not pass"; exit 1; }

# file|include planted at its top|what the message must say
cases=(
  'platform/pc/console.cpp|toolkit/command_keys.h|the virtual PC includes no host'
  'platform/pc/mouse_driver.h|platform/terminal/key_decoder.h|the virtual PC includes no host'
  'platform/pc/console.h|platform/presenter/update_planner.h|the virtual PC includes no host and not the presenter'
  'platform/presenter/cell_looks.cpp|platform/terminal/terminal_screen.h|the presenter includes no host'
  'platform/web/web_host.cpp|platform/terminal/key_decoder.h|a host includes no other host'
  'platform/headless/headless_host.cpp|platform/presenter/cell_looks.h|a host includes no other host, and only the terminal host the presenter'
  'platform/terminal/terminal_host.cpp|platform/batch/batch_host.h|a host includes no other host'
  'toolkit/command_keys.cpp|app/article_menu.h|toolkit/ includes nothing of app/'
  'toolkit/command_keys.h|<platform/terminal/size_notice.h>|toolkit/ includes nothing of app/, and of platform/ only the virtual PC'
  'app/main.cpp|platform/terminal/terminal_screen.h|app/ includes of platform/ only the virtual PC'
  'app/issues/all_issues.cpp|app/article_menu.h|the issues'"'"' data includes nothing of app/'
  'app/issues/all_issues.cpp|platform/pc/console.h|the issues'"'"' data includes nothing of app/'
  'app/issues/issue_catalogue.cpp|../toolkit/command_keys.h|the issues'"'"' data includes nothing of app/'
  'tools/magazine_plan.cpp|app/article_loader.h|the sample magazine'"'"'s writer uses the issues'"'"' data, not the reader'"'"'s screens'
  'tools/qvl/copy_check.cpp|platform/headless/headless_host.h|qvl sees the batch host through its public header only'
  'bench/micro_bench.cpp|platform/terminal/terminal_screen.h|bench/ sees a host through its public header only'
  'web/main.cpp|platform/web/web_keys.h|the web page'"'"'s program sees the reader and the virtual PC, not a host'
  'support/pty/pty_harness.cpp|app/reader.h|the pseudo-terminal harness uses only the character sets'
)
copy="$scratch/tree"
fresh_copy() {
  rm -rf "$copy" && mkdir -p "$copy"
  for folder in platform toolkit app tools bench web support; do cp -r "$source_dir/$folder" "$copy/"; done
}
plant() { # file include
  case $2 in "<"*) line="#include $2" ;; *) line="#include \"$2\"" ;; esac
  { echo "$line"; cat "$source_dir/$1"; } >"$copy/$1"
}
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file include rule <<<"$entry"
  fresh_copy
  plant "$file" "$include"
  name=${include#<}; name=${name%>}
  if out=$(cmake -DSOURCE_DIR="$copy" -DSTAMP="$scratch/planted" -P "$script" 2>&1); then
    echo "not caught: $file including $include"; failed=1
  elif ! grep -qF "$file includes \"$name\": $rule" <<<"$(tr -s ' \n' ' ' <<<"$out")"; then
    echo "caught without naming the file, the include and the rule ($rule): $file including $include"
    echo "$out"; failed=1
  fi
done

# Two units that include each other: one circle, named.
fresh_copy
plant tools/qvl/magazine_copy.h tools/qvl/book_export.h
if out=$(cmake -DSOURCE_DIR="$copy" -DSTAMP="$scratch/planted" -P "$script" 2>&1); then
  echo "not caught: a circle of tools/qvl/magazine_copy and tools/qvl/book_export"; failed=1
elif ! grep -qF "(1 circles of units)" <<<"$out" ||
     ! grep -qF "in a circle: tools/qvl/book_export, tools/qvl/magazine_copy" <<<"$(tr -s ' \n' ' ' <<<"$out")"; then
  echo "the circle was not counted and named:"; echo "$out"; failed=1
fi

# A target that links what its folder may not include stops the configure step.
fresh_copy
cp -r "$source_dir/CMakeLists.txt" "$source_dir/cmake" "$copy/"
echo 'target_link_libraries(toolkit PUBLIC reader_app)' >>"$copy/toolkit/CMakeLists.txt"
if out=$(cmake -S "$copy" -B "$scratch/configured" -DBUILD_TESTING=OFF -DQUIREVALE_BENCHMARKS=OFF 2>&1); then
  echo "not caught: toolkit linking reader_app"; failed=1
elif ! grep -qF "toolkit (toolkit/) links reader_app (app/), which toolkit/ may not include" <<<"$(tr -s ' \n' ' ' <<<"$out")"; then
  echo "the link was not named:"; echo "$out"; failed=1
fi

# A file in platform/ itself, and a folder of platform/ that has no rule.
fresh_copy
touch "$copy/platform/stray.h"
mkdir "$copy/platform/printer" && touch "$copy/platform/printer/printer.cpp"
out=$(cmake -DSOURCE_DIR="$copy" -DSTAMP="$scratch/planted" -P "$script" 2>&1) && { echo "not caught: platform/stray.h"; failed=1; }
grep -qF "platform/stray.h: platform/ holds its parts' folders" <<<"$out" || { echo "stray file not named"; failed=1; }
grep -qF "platform/printer/: a folder of platform/ with no rule" <<<"$out" || { echo "folder without a rule not named"; failed=1; }
exit $failed
