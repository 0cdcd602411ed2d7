// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plugin panel's read-only text box: long texts (a result, a report, a
// diff, a network request) in the fixed-pitch system font, wrapped at the
// box's width and scrolled vertically. The text can be selected freely but
// reaches the clipboard, X11's PRIMARY selection or a drag only when the
// box's copy authorisation answers true at that moment; without one, every
// copy is refused. Main thread only.
#include <QWidget>
#include <functional>

class QColor;

namespace nv {

class PluginPlainText : public QWidget {
 public:
  class TextView;

  explicit PluginPlainText(QWidget* parent = nullptr);

  // Replaces the shown text only when `text` differs from it, so the
  // selection and the scroll position survive an update with the same text.
  void setText(const QString& text);
  const QString& text() const;
  void setColors(const QColor& background, const QColor& foreground);
  // Asked at every attempt to copy, drag or select into PRIMARY; empty: refuse.
  void setAuthorizeCopy(std::function<bool()> authorizeCopy);

  TextView& textView() const { return *view_; }

 private:
  TextView* view_;
};

}  // namespace nv
