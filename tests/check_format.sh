#!/usr/bin/env bash
# Every C and C++ file of the project as the checked-in .clang-format lays it
# out; names the files that differ and shows how.
#   check_format.sh [SOURCE_DIR]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
else
    mapfile -t files < <(find app toolkit platform tests tools bench web support -name '*.cpp' -o -name '*.h' -o -name '*.c' | sort)
fi
if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is not installed: make check-deps installs it (Debian: clang-format)"
    exit 1
fi
# One run over all of them; only when it finds something, a look at each.
if clang-format --dry-run --Werror "${files[@]}" >/dev/null 2>&1; then
    echo "${#files[@]} files formatted"
    exit 0
fi
for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 && continue
    echo "not formatted: $file"
    clang-format "$file" | diff -u "$file" - | head -20
done
exit 1
