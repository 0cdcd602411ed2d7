#pragma once
// The floating formatting bar at the bottom of the editor: Bold, Italic,
// Strikethrough, Highlight, Inline Code and Link. Its buttons never take the
// keyboard focus, so a click formats the selection of the focused editor;
// they show the format under the selection and are disabled while the
// document cannot be edited. Main thread only.
#include <QFrame>
#include <QList>
#include <functional>

#include "App/editorwindow/MenuAnchor.h"

class QToolButton;

namespace nv {

class FormatStateModel;

class StylesBar : public QFrame {
 public:
  StylesBar(std::function<bool()> canEdit, FormatStateModel& model, MenuAnchor::Box& region, QWidget* parent = nullptr);

  // Reads the format state and the edit check again.
  void refresh();
  QToolButton* button(const QString& title) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<bool()> canEdit_;
  FormatStateModel& model_;
  MenuAnchor* anchor_;
  QList<QToolButton*> buttons_;
};

}  // namespace nv
