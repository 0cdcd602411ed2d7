// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the plugin panel's sheet shows: the plugin's name, a subtitle that
// says what the run works on, a rule, then the block of the model's current
// content (the parameter form, a result or report in a read-only box, a
// change to review, a message, workspace writes, a network request, the
// running state; nothing once closed). Every button hands one event to the
// panel through the model; the copy buttons call the model's `copy` and are
// retitled while `copied` holds. A new content replaces the block, a theme
// change recolours the view (a form keeps its values). Main thread only.
#include <QPointer>
#include <QWidget>

#include "App/pluginpanels/PluginNativePanel.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nv {

class CurrentTheme;
struct WindowStyle;

class PluginNativePanelView : public QWidget {
 public:
  static constexpr int contentWidth = 700;
  static constexpr int inset = 24;
  static constexpr int spacing = 16;
  static constexpr int resultHeight = 260;
  static constexpr int reportHeight = 340;
  static constexpr int previewHeight = 300;
  static constexpr int minimumBoxHeight = 140;

  // `theme` (not owned) null: the current theme of the appearance suite.
  PluginNativePanelView(PluginNativePanel::Model& model, CurrentTheme* theme, QWidget* parent = nullptr);

  // The subtitle for a model: report mode first, then the scope.
  static QString subtitle(const PluginNativePanel::Model& model);
  // The block of the current content; null when closed.
  QWidget* block() const { return block_; }

 private:
  void rebuild();
  void recolorHeader();
  void themeChanged();
  void retitleCopyButton();
  QWidget* makeBlock(const PluginNativePanel::Model::Content& content, const WindowStyle& style);
  QPushButton* makeCopyButton(QWidget* parent);
  QPushButton* makeSendButton(const QString& title, PluginNativePanel::Event::Kind kind, QWidget* parent);
  void addEscape(QPushButton* button, QWidget* scope);

  QPointer<PluginNativePanel::Model> model_;
  QPointer<CurrentTheme> theme_;
  QVBoxLayout* layout_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QWidget* rule_ = nullptr;
  QWidget* block_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  // The copy button's titles before and after a successful copy.
  QString copyTitle_;
  QString copiedTitle_;
};

}  // namespace nv
