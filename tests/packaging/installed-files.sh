#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a user gets.
# Usage: installed-files.sh program|metadata|package <build folder> <identifier> <source folder>
#   program:  the installed norvel prints its version and scaffolds and
#             validates a plugin without LD_LIBRARY_PATH or a display (it
#             finds its library and resources from the prefix), links no Qt
#             WebEngine, and finds its library and web engine module in
#             lib/<triplet>/norvel; every binary is stripped, and no
#             installed file names the source or build folder.
#   metadata: the icons, manual pages and copyright file are there, the
#             desktop entry claims Markdown alone and has its Japanese and
#             Chinese name and comment, the AppStream file its home page,
#             and desktop-file-validate and appstreamcli validate --no-net
#             pass on both.
#   package:  cpack's Debian package and its -dbgsym package (which every
#             build makes; its md5sums name its own files alone, relative
#             to its root) pass lintian with no error and no warning, with a
#             home page, a real maintainer address and each dependency
#             named once; the package keeps its libraries out of the
#             linker's cache, names no "macos", and its program prints its
#             version.
# A mode whose tools are missing is skipped (status 77), saying so.
set -u
mode=$1 build=$(cd "$2" && pwd) id=$3 source=$(cd "$4" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
prefix="$work/some prefix"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
skip() {
  echo "skipped: not installed:$* (scripts/setup-deps installs them)"
  [ $failed = 0 ] && exit 77
  exit 1
}
# The installed program, as a user without a display starts it.
version_of() { env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u NORVEL_RESOURCES "$1" --version; }
expected_version="Norvel $(sed -n 's/^project(Norvel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"

if [ "$mode" != package ] && ! DESTDIR= cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "cmake --install failed" >&2
  exit 1
fi

case $mode in
program)
  mkdir -p "$work/home" "$work/config" "$work/plugins"
  cd "$work/plugins" || exit 1
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
  unset LD_LIBRARY_PATH NORVEL_RESOURCES
  printed=$(version_of "$prefix/bin/norvel" 2>"$work/version.err") || fail "norvel --version failed: $(cat "$work/version.err")"
  [ "$printed" = "$expected_version" ] || fail "norvel --version printed '$printed', not '$expected_version'"
  [ -s "$work/version.err" ] && fail "norvel --version wrote to standard error: $(cat "$work/version.err")"
  export QT_QPA_PLATFORM=offscreen
  if ! env -u LD_LIBRARY_PATH "$prefix/bin/norvel" plugin scaffold sample >"$work/scaffold.json" 2>"$work/scaffold.err"; then
    cat "$work/scaffold.err" >&2
    fail "the installed norvel did not scaffold a plugin"
  fi
  if ! env -u LD_LIBRARY_PATH "$prefix/bin/norvel" plugin validate sample >"$work/validate.json" 2>&1; then
    cat "$work/validate.json" >&2
    fail "the installed norvel did not validate the scaffolded plugin"
  fi
  grep -q '"ok":true' "$work/validate.json" || fail "validation did not report ok: $(cat "$work/validate.json")"
  # The library it loaded is the installed one.
  ldd "$prefix/bin/norvel" | grep -F "libNorvelKit.so => $prefix/" >/dev/null ||
    fail "norvel does not find libNorvelKit.so in its prefix: $(ldd "$prefix/bin/norvel" | grep NorvelKit)"
  # Qt WebEngine is not loaded at start: the web engine module beside the
  # library brings it, and finds every library it needs.
  ldd "$prefix/bin/norvel" | grep -F WebEngine >/dev/null && fail "norvel links Qt WebEngine"
  library=$(readlink -f "$(ldd "$prefix/bin/norvel" | sed -n 's/.*libNorvelKit.so => \(.*\) (.*/\1/p')")
  case $library in
  "$prefix"/lib/*/norvel/libNorvelKit.so) ;;
  *) fail "libNorvelKit.so is not in the prefix's lib/<triplet>/norvel: $library" ;;
  esac
  module=$(dirname "$library")/libNorvelWebEngine.so
  if [ ! -f "$module" ]; then
    fail "no web engine module beside libNorvelKit.so"
  else
    ldd "$module" | grep -F "not found" && fail "the web engine module misses libraries"
  fi
  # Every ELF file, and those of them with a symbol table.
  find "$prefix" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF && echo "$1" &&
    readelf -S "$1" | grep -q "\.symtab" && echo "$1" >&2' _ {} \; >"$work/elves" 2>"$work/unstripped"
  [ -s "$work/elves" ] || fail "no binaries installed"
  [ -s "$work/unstripped" ] && fail "not stripped: $(cat "$work/unstripped")"
  named=$(grep -rlF -e "$source" -e "$build" "$prefix")
  [ -z "$named" ] || fail "installed files name the source or build folder: $named"
  ;;
metadata)
  for size in 16 24 32 48 64 128 256; do
    [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}x${size} icon"
  done
  [ -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
  desktop="$prefix/share/applications/$id.desktop"
  metainfo="$prefix/share/metainfo/$id.metainfo.xml"
  grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
  grep -qx "MimeType=text/markdown;" "$desktop" || fail "the desktop entry claims more than Markdown: $(grep MimeType "$desktop")"
  for key in "Name[ja]" "Comment[ja]" "Name[zh_CN]" "Comment[zh_CN]"; do
    grep -qF "$key=" "$desktop" || fail "the desktop entry has no $key"
  done
  grep -qF '<url type="homepage">' "$metainfo" || fail "the AppStream file names no home page"
  grep -qF "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" || fail "the AppStream file names no licence"
  for page in norvel norvel-thumbnailer; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "no manual page for $page"
  done
  grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$prefix/share/doc/norvel/copyright" || fail "no machine-readable copyright file"
  missing=""
  command -v desktop-file-validate >/dev/null || missing="$missing desktop-file-validate"
  command -v appstreamcli >/dev/null || missing="$missing appstreamcli"
  [ -n "$missing" ] && skip "$missing"
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
  ;;
package)
  command -v lintian >/dev/null || skip " lintian"
  if ! cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "cpack failed" >&2
    exit 1
  fi
  deb=$(ls "$work/out"/norvel_*.deb)
  ddeb=$(ls "$work/out"/norvel-dbgsym_*.ddeb 2>/dev/null)
  if [ -z "$ddeb" ]; then
    fail "no -dbgsym package: $(ls "$work/out")"
  else
    dpkg-deb --ctrl-tarfile "$ddeb" | tar -xO ./md5sums >"$work/md5sums" || fail "the -dbgsym package has no md5sums"
    grep -v '^[0-9a-f]\{32\}  usr/lib/debug/\.build-id/' "$work/md5sums" && fail "the -dbgsym md5sums name other paths"
  fi
  lintian --fail-on error,warning --display-level ">=warning" "$deb" $ddeb || fail "lintian reports errors or warnings"
  fields=$(dpkg-deb -f "$deb" Homepage Maintainer Depends Recommends)
  printf '%s\n' "$fields" | grep -q '^Homepage: https://' || fail "no Homepage: $fields"
  printf '%s\n' "$fields" | grep -q '^Maintainer: .*\.invalid>' && fail "the maintainer address is .invalid"
  repeated=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ *(.*//' | sort | uniq -d)
  [ -z "$repeated" ] || fail "Depends names twice: $repeated"
  # Spelling, recognition and CJK text are recommended; a missing one costs
  # only that feature.
  for optional in hunspell-en-us tesseract-ocr-eng; do
    dpkg-deb -f "$deb" Depends | grep -qw "$optional" && fail "$optional is a hard dependency"
  done
  dpkg-deb -f "$deb" Depends | grep -qw fonts-dejavu-extra || fail "the italic and bold faces are no dependency"
  dpkg-deb -f "$deb" Depends | grep -qw libqt6webenginecore6-bin || fail "no dependency on Qt WebEngine's helper process"
  dpkg-deb -f "$deb" Recommends | grep -qw fonts-noto-cjk || fail "no CJK font recommended"
  dpkg-deb -f "$deb" Recommends | grep -qw qt6-wayland || fail "qt6-wayland not recommended"
  dpkg-deb -x "$deb" "$work/root"
  dpkg-deb -e "$deb" "$work/control"
  ls "$work/control" | grep -qx -e triggers -e postinst -e postrm && fail "maintainer scripts or triggers: $(ls "$work/control")"
  ls "$work/root"/usr/lib/*/norvel/libNorvelKit.so >/dev/null || fail "no libNorvelKit.so in usr/lib/<triplet>/norvel"
  # The program itself knows the earlier identifier, to move the user's
  # folders from it; no file name or text file does (highlight.js has a
  # language keyword "macos", which is no name of ours).
  macos=$(find "$work/root" -iname '*macos*'; grep -rIlF app.norvel.macos "$work/root")
  [ -z "$macos" ] || fail "files name macos: $macos"
  printed=$(version_of "$work/root/usr/bin/norvel") || fail "the packaged norvel --version failed"
  [ "$printed" = "$expected_version" ] || fail "the packaged norvel --version printed '$printed'"
  ;;
*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
exit $failed
