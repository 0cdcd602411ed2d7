#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# `make install` then `make uninstall` into a temporary prefix (and a
# DESTDIR), with `cpack` run in between as `make package` runs it: cpack's
# own install under /usr must not change what `make uninstall` removes. The
# prefix is left with no file, every file listed is removed (the last one
# too), and nothing outside the prefix is touched: not cpack's staged
# package, not a file a tampered list names outside the prefix.
# usage: uninstall.sh <build folder> <source folder>
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
prefix="$work/some prefix"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
files_under() { (cd "$1" 2>/dev/null && find . ! -type d | LC_ALL=C sort); }
make_in_source() { make -s -C "$source" BUILD_DIR="$build" "$@"; }

"$source/scripts/install" "$build" "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "FAIL: scripts/install" >&2; exit 1; }
installed=$(files_under "$prefix" | wc -l)
[ "$installed" -gt 0 ] || fail "nothing installed"
# A second installation from the same build, elsewhere, keeps its own list.
"$source/scripts/install" "$build" /usr "$work/stage" >>"$work/install.log" 2>&1 || fail "install into a DESTDIR"

# The package, as `make package` makes it: cpack installs the build again,
# into its staging folder under /usr, and rewrites install_manifest.txt.
if ! cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack"
fi
grep -q '^/usr/' "$build/install_manifest.txt" || fail "cpack left install_manifest.txt without /usr paths"
files_under "$work/out" >"$work/package-before"
files_under "$work/stage" >"$work/stage-before"

make_in_source uninstall PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log" >&2; fail "make uninstall"; }
left=$(files_under "$prefix")
[ -z "$left" ] || fail "files left in the prefix: $left"
removed=$(grep -c '^Removed: ' "$work/uninstall.log")
[ "$removed" = "$installed" ] || fail "removed $removed of $installed files"
[ -d "$prefix/share/norvel" ] && fail "share/norvel left behind"
files_under "$work/out" | cmp -s - "$work/package-before" || fail "make uninstall touched cpack's package folder"
files_under "$work/stage" | cmp -s - "$work/stage-before" || fail "make uninstall touched another DESTDIR"
make_in_source uninstall PREFIX="$prefix" >/dev/null 2>&1 && fail "a second make uninstall found a list"

# The DESTDIR installation, through a list that also names a file outside
# its prefix: that file stays, and the list is kept.
. "$source/scripts/install-manifest.sh"
list=$(install_manifest "$build" /usr "$work/stage")
mkdir -p "$work/outside"
echo kept >"$work/outside/file"
printf '\n%s' "$work/outside/file" >>"$list"
make_in_source uninstall PREFIX=/usr DESTDIR="$work/stage" >"$work/uninstall.log" 2>&1 &&
  fail "make uninstall did not report the file outside the prefix"
grep -qF "not removed, outside /usr: $work/outside/file" "$work/uninstall.log" || fail "no message for the file outside"
[ -f "$work/outside/file" ] || fail "make uninstall removed a file outside its prefix"
left=$(files_under "$work/stage")
[ -z "$left" ] || fail "files left in the DESTDIR: $left"
[ -f "$list" ] || fail "the list was dropped although a file was refused"
rm -f "$list"
exit $failed
