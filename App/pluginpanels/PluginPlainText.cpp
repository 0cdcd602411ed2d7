// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginPlainText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "App/pluginpanels/PluginPlainTextView.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

constexpr double plainTextFontPoints = 12;
constexpr int plainTextInset = 8;

}  // namespace

PluginPlainText::PluginPlainText(QWidget* parent) : QWidget(parent), view_(new TextView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

void PluginPlainText::setText(const QString& text) { view_->setSourceText(text); }

const QString& PluginPlainText::text() const { return view_->sourceText(); }

void PluginPlainText::setColors(const QColor& background, const QColor& foreground) {
  QPalette palette = view_->palette();
  for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) palette.setColor(role, background);
  palette.setColor(QPalette::Text, foreground);
  view_->setPalette(palette);
  view_->viewport()->setPalette(palette);
}

void PluginPlainText::setAuthorizeCopy(std::function<bool()> authorizeCopy) {
  view_->setAuthorizeCopy(std::move(authorizeCopy));
}

PluginPlainText::TextView::TextView(QWidget* parent) : QPlainTextEdit(parent) {
  Q_ASSERT(platform::isMainThread());
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setUndoRedoEnabled(false);
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(plainTextFontPoints);
  font.setWeight(QFont::Normal);
  setFont(font);
  setFrameShape(QFrame::NoFrame);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDocumentMargin(plainTextInset);
}

void PluginPlainText::TextView::setSourceText(const QString& text) {
  Q_ASSERT(platform::isMainThread());
  if (text == text_) return;
  text_ = text;
  setPlainText(text_);
}

qsizetype PluginPlainText::TextView::sourceOffset(int position) const {
  // The document holds every code unit of the text as one position, except
  // that CR LF becomes one block break; CR, LF and U+2029 alone are one each.
  if (!text_.contains(u'\r')) return position <= text_.size() ? position : -1;
  int at = 0;
  qsizetype i = 0;
  while (at < position && i < text_.size()) {
    i += (text_[i] == u'\r' && i + 1 < text_.size() && text_[i + 1] == u'\n') ? 2 : 1;
    ++at;
  }
  return at == position ? i : -1;
}

std::optional<QString> PluginPlainText::TextView::selectedSourceText() const {
  const QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return std::nullopt;
  const qsizetype start = sourceOffset(cursor.selectionStart());
  const qsizetype end = sourceOffset(cursor.selectionEnd());
  // A selection reaching past the text copies nothing.
  if (start < 0 || end <= start) return std::nullopt;
  return text_.mid(start, end - start);
}

bool PluginPlainText::TextView::copySelection() {
  Q_ASSERT(platform::isMainThread());
  const std::optional<QString> selected = selectedSourceText();
  if (!selected || !authorized()) return false;
  auto* data = new QMimeData;
  data->setText(*selected);
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
  return true;
}

QMimeData* PluginPlainText::TextView::createMimeDataFromSelection() const {
  const std::optional<QString> selected = selectedSourceText();
  if (selected && authorized()) {
    auto* data = new QMimeData;
    data->setText(*selected);
    return data;
  }
  // A refused drag carries nothing.
  if (inMouseMove_) return new QMimeData;
  // Otherwise the text control is about to put the answer into X11's PRIMARY
  // selection. Leave it as it is: give back the data this program already
  // put there (setting the same data changes nothing), or none when another
  // program owns it (setting none where this program owns nothing changes
  // nothing). Empty data would take the selection from its owner.
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->supportsSelection() && clipboard->ownsSelection()) {
    return const_cast<QMimeData*>(clipboard->mimeData(QClipboard::Selection));
  }
  return nullptr;
}

bool PluginPlainText::TextView::event(QEvent* event) {
  // The copy key is the box's own, not the application's Copy command.
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    event->accept();
    return true;
  }
  return QPlainTextEdit::event(event);
}

void PluginPlainText::TextView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copySelection();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void PluginPlainText::TextView::mouseMoveEvent(QMouseEvent* event) {
  const QScopedValueRollback moving(inMouseMove_, true);
  QPlainTextEdit::mouseMoveEvent(event);
}

QMenu* PluginPlainText::TextView::makeContextMenu() {
  auto* menu = new QMenu(this);
  QAction* copy =
      menu->addAction(QCoreApplication::translate("PluginPlainText", "Copy"), this, [this] { copySelection(); });
  copy->setObjectName(QStringLiteral("copy"));
  copy->setEnabled(textCursor().hasSelection());
  QAction* all =
      menu->addAction(QCoreApplication::translate("PluginPlainText", "Select All"), this, [this] { selectAll(); });
  all->setObjectName(QStringLiteral("selectAll"));
  return menu;
}

void PluginPlainText::TextView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = makeContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
  event->accept();
}

bool PluginPlainText::TextView::respondsToAction(const QString& action) const {
  return action == u"copy" || action == u"selectAll";
}

void PluginPlainText::TextView::performAction(const QString& action, QObject*) {
  if (action == u"copy") {
    copySelection();
  } else if (action == u"selectAll") {
    selectAll();
  }
}

bool PluginPlainText::TextView::validateAction(const QString& action) const {
  return action == u"copy" ? textCursor().hasSelection() : respondsToAction(action);
}

}  // namespace nv
