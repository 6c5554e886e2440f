#!/usr/bin/env bash
# The layer check passes on the tree as it is, and fails, naming the file and
# the include, on a copy with one upward include planted in each layer.
#   check_layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?source directory}
script="$source_dir/cmake/check_layers.cmake"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake -DSOURCE_DIR="$source_dir" -DSTAMP="$scratch/stamp" -P "$script" >/dev/null
[ -f "$scratch/stamp" ] || { echo "the tree as it is did not pass"; exit 1; }

# layer|file|include planted at its top
cases=(
  'platform/pc|platform/pc/console.cpp|toolkit/command_keys.h'
  'platform/pc|platform/pc/console.h|app/main_menu.h'
  'toolkit|toolkit/command_keys.cpp|app/article_menu.h'
  'app/issues|app/issues/all_issues.cpp|app/article_menu.h'
  'app/issues|app/issues/all_issues.cpp|../toolkit/command_keys.h'
  'app|app/main.cpp|tools/qvl/command_line.h'
  'toolkit|toolkit/command_keys.h|<app/main_menu.h>'
)
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r layer file include <<<"$entry"
  copy="$scratch/tree"
  rm -rf "$copy" && mkdir -p "$copy"
  cp -r "$source_dir/platform" "$source_dir/toolkit" "$source_dir/app" "$copy/"
  { case $include in "<"*) echo "#include $include" ;; *) echo "#include \"$include\"" ;; esac; cat "$source_dir/$file"; } >"$copy/$file"
  name=${include#<}; name=${name%>}
  if out=$(cmake -DSOURCE_DIR="$copy" -DSTAMP="$scratch/planted" -P "$script" 2>&1); then
    echo "not caught: $file including $include"; failed=1
  elif ! grep -qF "$file includes \"$name\": $layer/ may include only" <<<"$out"; then
    echo "caught without naming it: $file including $include"; echo "$out"; failed=1
  fi
done
exit $failed
