#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds from the release tarball with the network cut: `make dist` (which
# needs the registry once from a git checkout; from an unpacked tarball it
# takes its own vendor/), then, in a network namespace of its own
# (`unshare -n`, as root or with unprivileged user namespaces), the unpacked
# tarball makes the same tarball again, and is configured and built. The
# tarball holds no prebuilt program but the npm cache's esbuild for this
# machine. By default only what would otherwise
# fetch (QuickJS, the npm packages and the bundles made from them) is built;
# with --all, everything that ships (20 minutes and more). JOBS (default 2)
# sets the build's parallel jobs.
# Exits 77 (skipped), saying so, where no network namespace can be made.
# usage: offline-build.sh <source folder> [--all]
set -eu
source=$(cd "$1" && pwd)
targets="quickjs norvel-bundles"
[ "${2:-}" = --all ] && targets=all
if ! unshare -n true 2>/dev/null && ! unshare -rn true 2>/dev/null; then
  echo "skipped: no network namespace can be made here (unshare -n)"
  exit 77
fi
cut="unshare -n"
unshare -n true 2>/dev/null || cut="unshare -rn"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$source/scripts/make-dist" "$work" >"$work/dist.log" 2>&1 || { cat "$work/dist.log" >&2; exit 1; }
tarball=$(echo "$work"/norvel-*.tar.gz)
tar -xzf "$tarball" -C "$work"
unpacked=$(echo "$work"/norvel-*/)
prebuilt=$(tar -tzf "$tarball" | grep -e '\.node$' -e '/prebuilds/' -e '\.exe$' -e '\.dll$' -e '\.dylib$' || true)
[ -z "$prebuilt" ] || { echo "FAIL: prebuilt programs in the tarball: $prebuilt" >&2; exit 1; }
env -u http_proxy -u https_proxy HOME="$work/home" $cut "$unpacked/scripts/make-dist" "$work/again" >"$work/again.log" 2>&1 ||
  { cat "$work/again.log" >&2; echo "FAIL: make-dist from the unpacked tarball, offline" >&2; exit 1; }
cmp "$tarball" "$work/again/$(basename "$tarball")" || { echo "FAIL: the unpacked tarball made a different tarball" >&2; exit 1; }
# No registry, no proxy, no npm cache of the user's: only vendor/.
env -u http_proxy -u https_proxy HOME="$work/home" $cut \
  cmake -S "$unpacked" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORVEL_TESTS=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; echo "FAIL: configure offline" >&2; exit 1; }
env -u http_proxy -u https_proxy HOME="$work/home" $cut \
  cmake --build "$work/build" -j "${JOBS:-2}" --target $targets >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; echo "FAIL: build offline" >&2; exit 1; }
for bundle in MarkdownEngineCodeBlocks/highlight/highlight.min.js MarkdownEngineLatex/mathjax-tex-svg.js \
  MarkdownEngineLatex/mhchemParser.js Editor/Dravo/dravo.global.js; do
  [ -s "$work/build/share/norvel/$bundle" ] || { echo "FAIL: no $bundle" >&2; exit 1; }
done
echo "built offline from $(basename "$work"/norvel-*.tar.gz): $targets"
