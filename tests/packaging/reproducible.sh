#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The same sources make the same files in two build folders of different
# names and lengths, an hour apart by the sources' dates: what a build path
# or a time could enter, made twice and compared byte for byte. A whole
# second build would take too long for the tests, so these stand for it:
# a program of ours (compile and link flags: file names, symbols, run
# paths), the embedded resources (rcc), the generated desktop entry,
# AppStream file, manual pages and change log, and the JavaScript bundles
# with their package list (from node_modules copied into each folder).
# usage: reproducible.sh <build folder> <source folder>
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
qjsc=$build/quickjs/qjsc-0.3.0.tgz
[ -f "$qjsc" ] || qjsc=$(sed -n 's/^NORVEL_QJSC_TARBALL:FILEPATH=//p' "$build/CMakeCache.txt")

for folder in "$work/a" "$work/a much longer folder name/b"; do
  mkdir -p "$folder"
  # The sources, as a copy of the committed tree would have them.
  (cd "$source" && git ls-files -z 2>/dev/null || tr '\n' '\0' <vendor/SOURCES) |
    (cd "$source" && xargs -0 tar -cf - --no-recursion --) | tar -x -C "$folder" -f - 2>/dev/null
  if [ -d "$source/vendor/quickjs-2021-03-27" ]; then
    mkdir -p "$folder/vendor" && cp -R "$source/vendor/quickjs-2021-03-27" "$folder/vendor/"
  fi
  [ "$folder" = "$work/a" ] || find "$folder" -type f -exec touch -d '@3600' {} +
  mkdir -p "$folder/out"
  set -- -DCMAKE_BUILD_TYPE=Release -DNORVEL_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
  [ -n "$qjsc" ] && set -- "$@" -DNORVEL_QJSC_TARBALL="$qjsc"
  if ! cmake -S "$folder" -B "$folder/build" -G Ninja "$@" >"$folder/configure.log" 2>&1; then
    tail -20 "$folder/configure.log" >&2
    fail "configure in $folder"
    continue
  fi
  if ! ninja -C "$folder/build" norvel-icon-png norvel-compressed-documents >"$folder/build.log" 2>&1; then
    tail -20 "$folder/build.log" >&2
    fail "build in $folder"
    continue
  fi
  # rcc's own command for the icons (the target would build the library's
  # code generators first).
  for name in norvel_app_icon norvel_sidebar_icons; do
    (cd "$folder/build" && ninja -t commands ".rcc/qrc_$name.cpp" | tail -1 | sh) || fail "rcc $name in $folder"
  done
  cp -R "$build/js/packages/node_modules" "$folder/node_modules"
  node "$folder/js/build-bundles.mjs" --modules "$folder/node_modules" --out "$folder/out/share" \
    --packages "$folder/out/bundled-packages.json" >"$folder/bundles.log" 2>&1 || { cat "$folder/bundles.log" >&2; fail "bundles in $folder"; }
  cp "$folder/build/tools/norvel-icon-png" "$folder/build/packaging/"*.gz "$folder/build/packaging/"*.desktop \
    "$folder/build/packaging/"*.xml "$folder/out/"
  # rcc names each file's path in a comment, which the compiler drops.
  for file in "$folder/build/.rcc/"qrc_*.cpp; do sed '/^ *\/\/ /d' "$file" >"$folder/out/$(basename "$file")"; done
done
[ $failed = 0 ] || exit 1
first="$work/a/out" second="$work/a much longer folder name/b/out"
count=$(find "$first" -type f | wc -l)
[ "$count" -gt 80 ] || fail "only $count files made"
if ! diff -r "$first" "$second" >"$work/diff" 2>&1; then
  head -20 "$work/diff" >&2
  fail "the two builds differ"
fi
named=$(grep -rlF -e "$work" "$first" "$second")
[ -z "$named" ] || fail "made files name their build folder: $named"
echo "compared $count files of two builds"
exit $failed
