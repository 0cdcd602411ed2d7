// SPDX-License-Identifier: GPL-3.0-or-later
// The documents open in any tab or window, so that a file shown twice is
// edited and saved through one document: two copies of its text would take
// each other's saves for another program's changes.
#include <vector>

#include "Editor/workspace/WorkspaceDocument.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Main thread only. Looked up by the document's present url, which follows
// its file when it moves.
std::vector<std::weak_ptr<WorkspaceDocument>>& sharedWorkspaceDocuments() {
  static std::vector<std::weak_ptr<WorkspaceDocument>> documents;
  return documents;
}

WorkspaceDocument::Adopter& sharedDocumentAdopter() {
  static WorkspaceDocument::Adopter adopter;
  return adopter;
}

}  // namespace

void WorkspaceDocument::setAdopter(Adopter adopter) {
  Q_ASSERT(platform::isMainThread());
  sharedDocumentAdopter() = std::move(adopter);
}

WorkspaceDocument::Outcome<std::shared_ptr<WorkspaceDocument>> WorkspaceDocument::shared(
    const QString& url, const std::optional<CloudWorkspace>& cloud) {
  Q_ASSERT(platform::isMainThread());
  auto& documents = sharedWorkspaceDocuments();
  std::erase_if(documents, [](const std::weak_ptr<WorkspaceDocument>& held) { return held.expired(); });
  const QString canonical = platform::paths::canonical(url);
  for (const std::weak_ptr<WorkspaceDocument>& held : documents) {
    if (std::shared_ptr<WorkspaceDocument> open = held.lock(); open && open->url() == canonical) return open;
  }
  auto made = make(url, cloud);
  if (!made) return made.error();
  std::shared_ptr<WorkspaceDocument> opened(std::move(made).value());
  documents.push_back(opened);
  // A copy: the adopter may set another.
  if (const Adopter adopter = sharedDocumentAdopter()) adopter(opened);
  return opened;
}

}  // namespace nv
