#pragma once
// The small capsule at the bottom of the editor with the word count of the
// document or the selection. A click toggles the details (characters and
// reading time), which show below the count while the presentation's
// `showsWordCountDetails` is on. Main thread only.
#include <QLabel>

#include "App/editorwindow/MenuAnchor.h"

namespace nv {

class EditorPresentation;
class StatisticsModel;
struct MarkdownTextStatistics;

class WordCountBadge : public QLabel {
 public:
  WordCountBadge(StatisticsModel& model, EditorPresentation& presentation, MenuAnchor::Box& region,
                 QWidget* parent = nullptr);

  // "1 word", "N words" or "Selected: N words".
  static QString countText(const MarkdownTextStatistics& statistics);
  void refresh();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  StatisticsModel& model_;
  EditorPresentation& presentation_;
  MenuAnchor* anchor_;
};

}  // namespace nv
