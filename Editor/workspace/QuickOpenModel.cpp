// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/QuickOpenModel.h"

#include <QPointer>
#include <algorithm>
#include <utility>

#include "Platform/files/FileManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

// Each showing of the palette gathers the document list on a pool thread, receives it on the main
// thread, ranks it against the query and publishes the matches with the highlight on row 0. One
// counter numbers the gatherings and another the rankings; a result whose number is no longer
// current is dropped when it reaches the main thread. Opening checks the target on disk again, and
// a stale one starts a new gathering.
QuickOpenModel::QuickOpenModel(ListFiles listFiles, OpenFile openFile)
    : listFiles_(std::move(listFiles)), openFile_(std::move(openFile)) {}

QuickOpenModel::~QuickOpenModel() = default;

void QuickOpenModel::setQuery(const QString& query) {
  if (query_.setIfChanged(query)) rank();
}

void QuickOpenModel::rank() {
  // Counted for a small list too, so that a direct ranking outdates a worker's ranking still on
  // its way.
  const quint64 ranking = ++lastRanking_;
  if (files_.size() < rankingOnWorkerFrom) {
    applyRanking(ranking, QuickOpenRanking::rank(query_.peek(), files_, matchLimit));
    return;
  }
  // A large folder is ranked on a pool thread; only the newest query's
  // ranking is shown, in one change of `matches`.
  isRanking_ = true;
  // The model may be gone when the result arrives, so the pointer is tested on the main thread
  // before use.
  QPointer<QuickOpenModel> model(this);
  platform::workqueue::async(
      platform::workqueue::QualityOfService::userInteractive, [model, ranking, query = query_.peek(), files = files_] {
        QList<QuickOpenRanking::Match> matches = QuickOpenRanking::rank(query, files, matchLimit);
        platform::Scheduler::mainAsync([model, ranking, matches = std::move(matches)]() mutable {
          if (model) model->applyRanking(ranking, std::move(matches));
        });
      });
}

void QuickOpenModel::applyRanking(quint64 ranking, QList<QuickOpenRanking::Match> matches) {
  if (ranking != lastRanking_) return;
  isRanking_ = false;
  matches_.set(std::move(matches));
  selection_.setIfChanged(0);
  // The received list's first ranking ends the loading.
  if (loading_.peek() == receivedGathering_) loading_.setIfChanged(std::nullopt);
  // Cleared before the call, so one Return opens once; isRanking_ is already false here, so open()
  // takes row 0 instead of waiting again.
  if (std::exchange(opensWhenRanked_, false)) open();
}

void QuickOpenModel::gather() {
  opensWhenRanked_ = false;
  // A large folder's list is freed on a pool thread: its strings alone
  // hold a turn for milliseconds.
  if (files_.size() >= rankingOnWorkerFrom) {
    platform::workqueue::async(platform::workqueue::QualityOfService::utility,
                               [files = std::exchange(files_, {})]() mutable { files.clear(); });
  }
  files_.clear();
  // Ranking the emptied list clears the old matches at once and outdates a ranking of the previous
  // list.
  rank();
  const quint64 gathering = ++lastGathering_;
  loading_.setIfChanged(gathering);
  QPointer<QuickOpenModel> model(this);
  platform::workqueue::async(platform::workqueue::QualityOfService::userInteractive,
                             [model, gathering, list = listFiles_] {
                               QList<WorkspaceFile> files = list ? list() : QList<WorkspaceFile>();
                               platform::Scheduler::mainAsync([model, gathering, files = std::move(files)]() mutable {
                                 if (model) model->receive(gathering, std::move(files));
                               });
                             });
}

void QuickOpenModel::receive(quint64 gathering, QList<WorkspaceFile> files) {
  // A cancelled or replaced gathering's list is unwanted.
  if (loading_.peek() != gathering) return;
  files_ = std::move(files);
  // Until this is set, a query typed during the gathering ranks the emptied list without ending
  // the loading, because the number still names an earlier list.
  receivedGathering_ = gathering;
  rank();
}

void QuickOpenModel::show() {
  if (isVisible_.peek()) return;
  isVisible_.setIfChanged(true);
  gather();
  setQuery(QString());
}

void QuickOpenModel::close() {
  opensWhenRanked_ = false;
  // With no number left to match, receive() ignores the list when it arrives.
  loading_.setIfChanged(std::nullopt);
  isVisible_.setIfChanged(false);
}

void QuickOpenModel::move(qsizetype offset) {
  const auto& matches = matches_.peek();
  if (matches.isEmpty()) return;
  // With 60 matches, row 58 moved by 5 stops at 59.
  selection_.setIfChanged(std::clamp<qsizetype>(selection_.peek() + offset, 0, matches.size() - 1));
}

void QuickOpenModel::open(const std::optional<QuickOpenRanking::Match>& match) {
  if (!isVisible_.peek()) return;
  const auto& matches = matches_.peek();
  // Holds its own copy of the path, since gather() below empties the matches the row belongs to.
  QString target;
  if (match) {
    const bool listed = std::any_of(matches.begin(), matches.end(),
                                    [&](const QuickOpenRanking::Match& m) { return m.file.url == match->file.url; });
    if (!listed) return;
    target = match->file.url;
  } else {
    // Return typed right after a letter opens what that letter ranks first.
    if (isRanking_) {
      opensWhenRanked_ = true;
      return;
    }
    const qsizetype row = selection_.peek();
    if (row < 0 || row >= matches.size()) return;
    target = matches.at(row).file.url;
  }
  const auto attributes = platform::FileManager::defaultManager().attributes(target, true);
  if (attributes && !attributes.value().isDirectory()) {
    close();
    if (openFile_) openFile_(target);
  } else {
    gather();
  }
}

}  // namespace nv
