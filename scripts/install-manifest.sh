# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/install and scripts/uninstall (sourced, not run).

# install_manifest <build folder> <prefix> <DESTDIR>: where the list of what
# `scripts/install` put into that DESTDIR and prefix is kept.
install_manifest() {
  key=$(printf '%s\n%s' "$3" "$2" | sha256sum | cut -c1-16)
  printf '%s/install-manifests/%s.txt\n' "$1" "$key"
}

# manifest_lines <file>: its non-empty lines, a last one without a newline too.
manifest_lines() {
  while IFS= read -r line || [ -n "$line" ]; do
    [ -n "$line" ] && printf '%s\n' "$line"
  done <"$1"
  return 0
}
