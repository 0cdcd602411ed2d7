#include "Editor/workspace/QuickOpenModel.h"

#include <QPointer>
#include <algorithm>

#include "Platform/files/FileManager.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

QuickOpenModel::QuickOpenModel(ListFiles listFiles, OpenFile openFile)
    : listFiles_(std::move(listFiles)), openFile_(std::move(openFile)) {}

QuickOpenModel::~QuickOpenModel() = default;

void QuickOpenModel::setQuery(const QString& query) {
  if (query_.setIfChanged(query)) rank();
}

void QuickOpenModel::rank() {
  matches_.set(QuickOpenRanking::rank(query_.peek(), files_, matchLimit));
  selection_.setIfChanged(0);
}

void QuickOpenModel::gather() {
  files_.clear();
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
  rank();
  loading_.setIfChanged(std::nullopt);
}

void QuickOpenModel::show() {
  if (isVisible_.peek()) return;
  isVisible_.setIfChanged(true);
  gather();
  setQuery(QString());
}

void QuickOpenModel::close() {
  loading_.setIfChanged(std::nullopt);
  isVisible_.setIfChanged(false);
}

void QuickOpenModel::move(qsizetype offset) {
  const auto& matches = matches_.peek();
  if (matches.isEmpty()) return;
  selection_.setIfChanged(std::clamp<qsizetype>(selection_.peek() + offset, 0, matches.size() - 1));
}

void QuickOpenModel::open(const std::optional<QuickOpenRanking::Match>& match) {
  if (!isVisible_.peek()) return;
  const auto& matches = matches_.peek();
  QString target;
  if (match) {
    const bool listed = std::any_of(matches.begin(), matches.end(),
                                    [&](const QuickOpenRanking::Match& m) { return m.file.url == match->file.url; });
    if (!listed) return;
    target = match->file.url;
  } else {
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
