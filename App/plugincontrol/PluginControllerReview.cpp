// SPDX-License-Identifier: GPL-3.0-or-later
// What a plugin proposes, as the user reads it before it applies: one hunk
// per edit with the replaced lines after a minus sign and the inserted ones
// after a plus, and the review alert that shows them on the run's window
// when the run has no panel to show them in.
#include <QCoreApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>

#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "Editor/plugins/PluginEdit.h"
#include "Platform/async/OneShot.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

// Every line of `text` after `marker`.
QString previewLines(QStringView text, const QString& marker) {
  QString lines = marker;
  lines.reserve(text.size() + marker.size());
  for (const QChar character : text) {
    lines += character;
    if (character == u'\n') lines += marker;
  }
  return lines;
}

// The read-only box below the alert's texts: the preview in the fixed-pitch
// system font, wrapped at the box's width, scrolled vertically. The window
// keeps it until the alert takes it, so an alert that never shows leaks nothing.
QWidget* previewBox(const QString& preview, QWidget* window) {
  auto* box = new QPlainTextEdit(window);
  box->setObjectName(QStringLiteral("pluginReviewPreview"));
  box->setReadOnly(true);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(12);
  box->setFont(font);
  box->setFixedSize(540, 300);
  box->setPlainText(preview);
  return box;
}

}  // namespace

QString PluginController::previewHunk(const PluginEdit& edit, const QString& source) {
  const QString minus = QStringLiteral("\u2212 ");
  const QString plus = QStringLiteral("+ ");
  const QStringView replaced = QStringView(source).sliced(qsizetype(edit.start), qsizetype(edit.end - edit.start));
  return QStringLiteral("@@ %1..<%2 @@\n").arg(edit.start).arg(edit.end) + previewLines(replaced, minus) + u'\n' +
         previewLines(edit.text, plus);
}

QString PluginController::previewText(const std::vector<PluginEdit>& edits, const QString& source) {
  QStringList hunks;
  hunks.reserve(qsizetype(edits.size()));
  for (const PluginEdit& edit : edits) hunks.append(previewHunk(edit, source));
  return hunks.join(QStringLiteral("\n\n"));
}

async::Task<bool> PluginController::review(std::vector<PluginEdit> edits, std::shared_ptr<Invocation> invocation) {
  const QPointer<platform::SceneWindow> window = invocation->window;
  if (!window) co_return false;
  platform::AlertSpec spec;
  spec.messageText = QCoreApplication::translate("PluginController", "Review Plugin Changes");
  spec.informativeText = invocation->plugin.manifest.name();
  spec.buttons = {QCoreApplication::translate("PluginController", "Apply Changes"),
                  QCoreApplication::translate("PluginController", "Cancel")};
  spec.escapeButton = 1;
  spec.accessory = previewBox(previewText(edits, invocation->snapshot.text), window);

  const async::OneShot<bool> answered;
  const platform::AlertHandle alert =
      platform::Dialogs::shared().beginAlert(window, spec, [answered](int button) { answered.tryResume(button == 0); });
  // Held so that cancel() can end it; an alert that ended at once is not.
  if (!answered.isCompleted()) setPreviewAlert(alert);
  // A window that goes takes its alert along without an answer.
  const QMetaObject::Connection gone =
      QObject::connect(window, &QObject::destroyed, [answered] { answered.tryResume(false); });
  const bool apply = co_await answered;
  QObject::disconnect(gone);
  if (previewAlert_ == alert) setPreviewAlert(std::nullopt);
  co_return apply;
}

}  // namespace nv
