#!/bin/sh
# Installs the build into a temporary prefix and checks what a user gets.
# Usage: installed-files.sh program|metadata <build folder> <identifier>
#   program:  the installed norvel scaffolds and validates a plugin without
#             LD_LIBRARY_PATH (it finds its library and resources from the
#             prefix; no display needed), links no Qt WebEngine, and has
#             its web engine module beside its library.
#   metadata: the icons are there, and desktop-file-validate and
#             appstreamcli validate --no-net pass on the desktop entry and the
#             AppStream file; skipped (status 77), saying so, when a tool is
#             missing.
set -u
mode=$1 build=$2 id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
prefix="$work/some prefix"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

if ! DESTDIR= cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "cmake --install failed" >&2
  exit 1
fi

case $mode in
program)
  mkdir -p "$work/home" "$work/config" "$work/plugins"
  cd "$work/plugins" || exit 1
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
  unset LD_LIBRARY_PATH NORVEL_RESOURCES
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
  module=$(dirname "$(ldd "$prefix/bin/norvel" | sed -n 's/.*libNorvelKit.so => \(.*\) (.*/\1/p')")/libNorvelWebEngine.so
  if [ ! -f "$module" ]; then
    fail "no web engine module beside libNorvelKit.so"
  else
    ldd "$module" | grep -F "not found" && fail "the web engine module misses libraries"
  fi
  ;;
metadata)
  for size in 16 24 32 48 64 128 256; do
    [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}x${size} icon"
  done
  [ -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
  desktop="$prefix/share/applications/$id.desktop"
  metainfo="$prefix/share/metainfo/$id.metainfo.xml"
  grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
  missing=""
  command -v desktop-file-validate >/dev/null || missing="$missing desktop-file-validate"
  command -v appstreamcli >/dev/null || missing="$missing appstreamcli"
  if [ -n "$missing" ]; then
    echo "skipped: not installed:$missing (scripts/setup-deps installs them)"
    [ $failed = 0 ] && exit 77
    exit 1
  fi
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
  ;;
*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
exit $failed
