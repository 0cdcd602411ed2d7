// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state behind a workspace window's quick open palette: whether it
// shows, the typed query, the ranked documents (at most 60), the highlighted
// row and whether the document list is still being gathered (until its
// first ranking is shown). A large list is ranked on a pool thread, the
// newest query winning; a small one at once. The owner
// supplies the list function (run on a pool thread) and the open function.
//
// A main-thread object. The observed properties (isVisible, query,
// matches, selection, isLoading) register their readers; a write of an
// equal value tells no one, except `matches`, replaced on every ranking.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "Editor/workspace/QuickOpenRanking.h"
#include "Editor/workspace/WorkspaceFile.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class QuickOpenModel : public platform::ObservableObject {
 public:
  // Called on a pool thread: must not touch main-thread state.
  using ListFiles = std::function<QList<WorkspaceFile>()>;
  using OpenFile = std::function<void(const QString& path)>;

  static constexpr qsizetype matchLimit = 60;
  // From this many documents on, ranking runs on a pool thread.
  static constexpr qsizetype rankingOnWorkerFrom = 2000;

  QuickOpenModel(ListFiles listFiles, OpenFile openFile);
  ~QuickOpenModel() override;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  bool isVisible() const { return isVisible_.get(); }
  const QString& query() const { return query_.get(); }
  // Ranks again unless `query` equals the current one.
  void setQuery(const QString& query);
  const QList<QuickOpenRanking::Match>& matches() const { return matches_.get(); }
  qsizetype selection() const { return selection_.get(); }
  bool isLoading() const { return loading_.get().has_value(); }
  // A ranking is on its way; `matches` are still the previous query's.
  bool isRanking() const { return isRanking_; }

  const ListFiles& listFiles() const { return listFiles_; }
  // Used from the next gathering on.
  void setListFiles(ListFiles listFiles) { listFiles_ = std::move(listFiles); }

  // Shows the palette with an empty query and gathers the documents anew;
  // nothing when it already shows.
  void show();
  // Hides the palette and drops a gathering still on its way; the query and
  // matches stay.
  void close();
  // Moves the highlight by `offset` rows, stopping at the first and last.
  void move(qsizetype offset);
  // Opens `match` (only while it is among the matches) or the highlighted
  // row, closing the palette first. A target that is gone or is a folder
  // gathers the list anew instead and keeps the palette open.
  void open(const std::optional<QuickOpenRanking::Match>& match = std::nullopt);

 private:
  void rank();
  void applyRanking(quint64 ranking, QList<QuickOpenRanking::Match> matches);
  void gather();
  void receive(quint64 gathering, QList<WorkspaceFile> files);

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<bool> isVisible_{registrar_, QStringLiteral("isVisible"), false};
  platform::Observed<QString> query_{registrar_, QStringLiteral("query")};
  platform::Observed<QList<QuickOpenRanking::Match>> matches_{registrar_, QStringLiteral("matches")};
  platform::Observed<qsizetype> selection_{registrar_, QStringLiteral("selection"), 0};
  // The running gathering's number.
  platform::Observed<std::optional<quint64>> loading_{registrar_, QStringLiteral("isLoading")};
  ListFiles listFiles_;
  OpenFile openFile_;
  QList<WorkspaceFile> files_;
  quint64 lastGathering_ = 0;
  quint64 receivedGathering_ = 0;
  // The newest ranking; an older one's matches are dropped.
  quint64 lastRanking_ = 0;
  bool isRanking_ = false;
  // Return came while ranking: open the highlighted row once ranked.
  bool opensWhenRanked_ = false;
};

}  // namespace nv
