// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's wiki-link resolver over a folder's document names (the
// DocumentIndex's `wikiResolver()`): a link exists when its target name is
// one of them. Its fingerprint is the names' generation, so the editor
// restyles its links only when a document may have appeared or gone.
#include <QString>

#include "Editor/workspace/WikiNameSet.h"
#include "MarkdownEngine/services/EditorServices.h"

namespace nv {

class FileWikiResolver final : public WikiLinkResolver {
 public:
  FileWikiResolver(WikiNameSet names, int generation) : names_(std::move(names)), generation_(generation) {}

  // Never nothing. A link holding only "#Heading" points into its own
  // document and exists; an empty one does not.
  std::optional<WikiLinkResolution> resolve(const QString& displayName, platform::Range range) override;
  std::optional<QString> name(const QString& /*forID*/) override { return std::nullopt; }
  ServiceFingerprint fingerprint() override { return static_cast<ServiceFingerprint>(generation_); }
  bool resolvesByName() const override { return true; }

  const WikiNameSet& names() const { return names_; }
  int generation() const { return generation_; }

 private:
  WikiNameSet names_;
  int generation_ = 0;
};

}  // namespace nv
