// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/EditorReveals.h"

#include "Platform/files/Paths.h"

namespace nv {

// Keeps at most one pending reveal, stored under its document's canonical path, and moves a
// generation on with each request or clear. A waiting editor reads the generation and hands it
// back to take, which gives the reveal out if nothing was requested or cleared in between.
void EditorReveals::request(const EditorReveal& reveal, const QString& url) {
  pending_ = Pending{platform::paths::canonical(url), reveal};
  generation_.set(generation_.peek() + 1);
}

void EditorReveals::clear() {
  pending_.reset();
  generation_.set(generation_.peek() + 1);
}

void EditorReveals::discard(const std::optional<QString>& url) {
  // A null url matches no document, so it drops whatever is pending. With nothing pending the
  // generation stays as it is.
  if (pending_ && !isPending(url)) clear();
}

bool EditorReveals::isPending(const std::optional<QString>& url) const {
  if (!url || !pending_) return false;
  return pending_->path == platform::paths::canonical(*url);
}

std::optional<EditorReveal> EditorReveals::pending(const std::optional<QString>& url) const {
  if (!isPending(url)) return std::nullopt;
  return pending_->reveal;
}

std::optional<EditorReveal> EditorReveals::take(const std::optional<QString>& url, int generation) {
  // A stale number leaves the reveal in place: after two requests from 0, take(url, 1) gives
  // nothing and take(url, 2) still succeeds.
  if (generation != generation_.peek() || !isPending(url)) return std::nullopt;
  std::optional<EditorReveal> reveal = std::move(pending_->reveal);
  // The generation does not move here, so a second take with the same number fails because nothing
  // is pending.
  pending_.reset();
  return reveal;
}

}  // namespace nv
