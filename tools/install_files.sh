#!/usr/bin/env bash
# make install and make uninstall. CMake's install rules write into a staging
# folder first; from there each folder and file is put in place, folders 755
# and files 644 (programs 755) whatever the umask. The files and the folders
# it made are recorded, so that uninstall removes those files and, of the
# folders, only the ones it made, once they are empty.
#   install_files.sh install BUILD RECORD PREFIX [DESTDIR]
#   install_files.sh uninstall RECORD [DESTDIR]
# RECORD is a folder of the install's own: files.txt and folders.txt, their
# paths without DESTDIR.
set -uo pipefail

install_tree()
{
    local build=$1 record=$2 prefix=$3 destdir=${4:-} stage path target
    mkdir -p "$record" || return 1
    stage="$record/stage"
    rm -rf "$stage"
    if ! DESTDIR="$stage" cmake --install "$build" --strip --prefix "$prefix" >"$record/stage.log" 2>&1; then
        cat "$record/stage.log"
        return 1
    fi
    touch "$record/files.txt" "$record/folders.txt"
    # Parents come before their folders in sorted order.
    while IFS= read -r path; do
        target="$destdir/$path"
        [ -d "$target" ] && continue
        mkdir -m 755 "$target" || return 1
        echo "/$path" >>"$record/folders.txt"
    done < <(cd "$stage" && find . -mindepth 1 -type d -printf '%P\n' | sort)
    while IFS= read -r path; do
        target="$destdir/$path"
        if [ -x "$stage/$path" ]; then mode=755; else mode=644; fi
        echo "Installing: $target"
        install -m "$mode" "$stage/$path" "$target" || return 1
        echo "/$path" >>"$record/files.txt"
    done < <(cd "$stage" && find . -mindepth 1 ! -type d -printf '%P\n' | sort)
    # An install over an earlier one keeps what that one made.
    for list in files folders; do
        sort -u -o "$record/$list.txt" "$record/$list.txt"
    done
    rm -rf "$stage"
}

uninstall_tree()
{
    local record=$1 destdir=${2:-} path
    if [ ! -f "$record/files.txt" ]; then
        echo "Nothing to uninstall: no $record/files.txt (make install writes it)"
        return 1
    fi
    while IFS= read -r path; do
        [ -e "$destdir$path" ] || [ -L "$destdir$path" ] || continue
        rm -f "$destdir$path" && echo "Removed: $destdir$path"
    done <"$record/files.txt"
    # Deepest first; a folder that holds anything else stays.
    while IFS= read -r path; do
        rmdir "$destdir$path" 2>/dev/null && echo "Removed folder: $destdir$path"
    done < <(sort -r "$record/folders.txt")
    rm -rf "$record"
}

case ${1:-} in
install) install_tree "${2:?build folder}" "${3:?record folder}" "${4:?prefix}" "${5:-}" ;;
uninstall) uninstall_tree "${2:?record folder}" "${3:-}" ;;
*)
    echo "usage: $0 install BUILD RECORD PREFIX [DESTDIR] | uninstall RECORD [DESTDIR]" >&2
    exit 2
    ;;
esac
