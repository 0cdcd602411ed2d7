// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start of a long note drawn as plain text in the editor's font, colour
// and column while the note's parse is still on its way, so that the window
// shows the words at once; the editor takes its place once it is made.
// Only the paragraphs that reach into the widget are laid out.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

namespace nv {

class PlainTextPreview : public QWidget {
 public:
  struct Look {
    QFont font;
    QColor color;
    double horizontalInset = 0;
    double verticalInset = 0;
    std::optional<double> readingWidth;  // the column's most width, centred
    std::optional<QColor> background;    // painted first, when it covers another view
  };

  PlainTextPreview(QString text, Look look, QWidget* parent = nullptr);

  // The lines the last paint drew.
  int paintedLines() const { return paintedLines_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  Look look_;
  int paintedLines_ = 0;
};

}  // namespace nv
