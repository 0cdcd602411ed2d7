// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/WikiCompletionModel.h"

#include <QUuid>

#include "App/notes/DocumentIndex.h"
#include "Editor/workspace/WikiLinks.h"
#include "Platform/files/Paths.h"

namespace nv {

namespace {

// The link text as typed, without its brackets.
QString wikiCompletionQuery(const InlineSelectionState& state) {
  // The two bracket pairs are removed independently, so a link still lacking its closing pair
  // works too: "[[No" gives "No" and "[[Note]]" gives "Note".
  QString query = state.selection.placeholder;
  if (query.startsWith(QStringLiteral("[["))) query.remove(0, 2);
  if (query.endsWith(QStringLiteral("]]"))) query.chop(2);
  return query;
}

QString wikiCompletionBaseName(const QString& url) {
  return platform::paths::deletingExtension(platform::paths::lastComponent(url));
}

}  // namespace

void WikiCompletionModel::update(const std::optional<InlineSelectionState>& state, const std::optional<QString>& file,
                                 const DocumentIndex& index) {
  if (!state || state->kind != InlineSelectionKind::wikiLink) {
    dismiss();
    return;
  }
  state_ = state;
  // Keeps all the index's documents, the edited one and those ranked out of the list included,
  // because choose() has to find name clashes among them.
  indexFiles_ = index.files();
  const QString query = wikiCompletionQuery(*state);
  const std::optional<QString> current =
      file ? std::optional<QString>(platform::paths::canonical(*file)) : std::nullopt;

  QList<WorkspaceFile> candidates;
  for (const WorkspaceFile& candidate : index.files())
    if (!current || candidate.url != *current) candidates.append(candidate);

  // The selection is remembered by URL, and before matches_ is replaced: after a new ranking the
  // same index may stand for another document.
  std::optional<QString> remembered;
  const QList<QuickOpenRanking::Match>& previous = matches_.peek();
  const qsizetype selected = selection_.peek();
  if (selected >= 0 && selected < previous.size()) remembered = previous[selected].file.url;

  const QString name = WikiLinks::target(query).name;
  // Ranking keeps up to 30 entries although 8 are shown, so that entries dropped by the name
  // filter below can be made up from further down.
  QList<QuickOpenRanking::Match> ranked = QuickOpenRanking::rank(name, candidates, rankLimit);
  // Only documents whose own name matches, not those found through a folder.
  if (!name.isEmpty()) ranked.removeIf([](const QuickOpenRanking::Match& match) { return match.nameHits.isEmpty(); });
  if (ranked.size() > shownLimit) ranked.resize(shownLimit);

  // Index 0 is also the answer when the remembered document is no longer offered, and when the
  // list is empty; readers therefore check the index against the list size.
  qsizetype newSelection = 0;
  if (remembered) {
    for (qsizetype i = 0; i < ranked.size(); ++i) {
      if (ranked[i].file.url == *remembered) {
        newSelection = i;
        break;
      }
    }
  }
  matches_.set(std::move(ranked));
  selection_.setIfChanged(newSelection);
}

std::optional<InlineReplacementRequest> WikiCompletionModel::choose(const std::optional<QuickOpenRanking::Match>& match,
                                                                    const QString& documentId) {
  if (!state_) return std::nullopt;
  QuickOpenRanking::Match chosen;
  if (match) {
    chosen = *match;
  } else {
    const qsizetype selected = selection_.peek();
    if (selected < 0 || selected >= matches_.peek().size()) return std::nullopt;
    chosen = matches_.peek()[selected];
  }
  const QString query = wikiCompletionQuery(*state_);
  // The first '#' or '|' ends the name, and everything from there is kept. With "Old#Part|shown"
  // typed and New chosen, cut is 3, the suffix is "#Part|shown" and the result is
  // "[[New#Part|shown]]".
  qsizetype cut = -1;
  for (qsizetype i = 0; i < query.size(); ++i) {
    if (query[i] == QLatin1Char('#') || query[i] == QLatin1Char('|')) {
      cut = i;
      break;
    }
  }
  const QString suffix = cut < 0 ? QString() : query.mid(cut);

  // A bare name leads to whichever document of the folder holds it as links
  // compare names, offered or not: with another holder, the path is written.
  const QString chosenName = wikiCompletionBaseName(chosen.file.url);
  const QString chosenKey = WikiLinks::nameKey(chosenName);
  int sameName = 0;
  for (const WorkspaceFile& file : std::as_const(indexFiles_))
    if (file.url != chosen.file.url && WikiLinks::nameKey(wikiCompletionBaseName(file.url)) == chosenKey) ++sameName;
  const QString target = sameName == 0 ? chosenName : platform::paths::deletingExtension(chosen.file.relativePath);

  // Copied before dismiss(), which resets state_ and would take the selection with it.
  const WikiLinkSelection selection = state_->selection;
  dismiss();
  InlineReplacementRequest request;
  request.id = QUuid::createUuid();
  request.documentId = documentId;
  request.selection = selection;
  request.storageFragment = QStringLiteral("[[") + target + suffix + QStringLiteral("]]");
  request.isImageEmbedMode = false;
  return request;
}

void WikiCompletionModel::moveSelection(qsizetype step) {
  const qsizetype count = matches_.peek().size();
  if (count == 0) return;
  // The remainder of a negative number is negative in C++, hence the added count. From index 0 of
  // 3 with step -1: -1 % 3 is -1, plus 3 is 2, the last row.
  selection_.setIfChanged(((selection_.peek() + step) % count + count) % count);
}

void WikiCompletionModel::dismiss() {
  state_.reset();
  indexFiles_.clear();
  // Dismissed on every key outside a link: an empty list stays as it is.
  if (!matches_.peek().isEmpty()) matches_.set({});
  // isShowing() needs an anchor, so the next completion stays hidden until setAnchor() is called
  // again.
  anchor_.setIfChanged(std::nullopt);
}

bool WikiCompletionModel::isShowing() const {
  // state_ is a plain member whose change notifies nobody; update() also sets matches_, which
  // does.
  return state_.has_value() && anchor_.get().has_value() && !matches_.get().isEmpty();
}

}  // namespace nv
