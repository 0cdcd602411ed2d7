#pragma once
// One document of the folder search's result list: a disclosure row (the
// document symbol, the name, the folder below the root cut at its head,
// the hit count) over one button per line hit, which calls the open action
// with the document and that hit. The row starts expanded; whether it is
// expanded is the row's own state. Main thread only.
#include <QList>
#include <QWidget>
#include <functional>

#include "App/appearance/WindowStyle.h"
#include "Editor/workspace/WorkspaceSearch.h"

class QLabel;
class QToolButton;

namespace nv {

class FolderSearchHitButton;

class FolderSearchFile : public QWidget {
 public:
  using OpenAction = std::function<void(const WorkspaceFile& file, const WorkspaceSearch::Hit& hit)>;

  FolderSearchFile(WorkspaceSearch::FileResult file, OpenAction open, const WindowStyle& style,
                   QWidget* parent = nullptr);

  const WorkspaceSearch::FileResult& file() const { return file_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  void setStyle(const WindowStyle& style);

  QToolButton* disclosureButton() const { return disclosure_; }
  QLabel* nameLabel() const { return name_; }
  // Null for a document at the root.
  QLabel* folderLabel() const { return folder_; }
  QLabel* countLabel() const { return count_; }
  const QList<FolderSearchHitButton*>& hitButtons() const { return hits_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyStyle();

  WorkspaceSearch::FileResult file_;
  WindowStyle style_;
  bool expanded_ = true;
  QWidget* header_;
  QToolButton* disclosure_;
  QLabel* symbol_;
  QLabel* name_;
  QLabel* folder_ = nullptr;
  QLabel* count_;
  QWidget* content_;
  QList<FolderSearchHitButton*> hits_;
};

}  // namespace nv
