// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/EditorHeadingFoldButton.h"

#include <QCoreApplication>
#include <QPainter>

#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "Platform/view/HostedView.h"

namespace nv {

namespace {

// Shows a fold chevron for one heading and passes clicks on to the editor's coordinator. The
// setters store state and ask for a repaint, and paintEvent draws from that state alone. A click
// goes through performPress to the text view's delegate; the button does not flip its own chevron,
// which changes only through setCollapsed. Visibility of the chevron and mouse handling change
// together in setChevronVisible.
QString foldButtonLabel(bool collapsed) {
  return collapsed ? QCoreApplication::translate("EditorHeadingFoldButton", "Expand Section")
                   : QCoreApplication::translate("EditorHeadingFoldButton", "Collapse Section");
}

const QFont& chevronFont() {
  static const QFont font = [] {
    QFont f;
    f.setPointSizeF(9);
    f.setWeight(QFont::DemiBold);
    return f;
  }();
  return font;
}

}  // namespace

EditorHeadingFoldButton::EditorHeadingFoldButton(NativeTextView* editor) : editor(editor) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::ArrowCursor);
  // Matches the chevron's hidden start. setChevronVisible(false) would return early on a new
  // button, so the attribute has to be set here.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  resize(int(side), int(side));
  // A press is taken by the button (no text selection starts); a release inside toggles.
  connect(this, &QAbstractButton::clicked, this, [this] { performPress(); });
}

// An unset state counts as expanded.
QString EditorHeadingFoldButton::symbolName() const {
  return isCollapsed.value_or(false) ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
}

void EditorHeadingFoldButton::setCollapsed(bool collapsed) {
  isCollapsed = collapsed;
  setAccessibleName(foldButtonLabel(collapsed));
  // The name is set first because the tool tip copies it. A hidden chevron gets no tip here;
  // setChevronVisible fills it in when the chevron appears.
  if (isChevronVisible_) setToolTip(accessibleName());
  update();
}

void EditorHeadingFoldButton::setTint(const platform::Color& tint) {
  tint_ = tint;
  update();
}

void EditorHeadingFoldButton::setChevronVisible(bool visible) {
  if (isChevronVisible_ == visible) return;
  isChevronVisible_ = visible;
  setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
  // The widget and the view hosting it each have their own click-through setting, so both are
  // switched.
  if (hostedView) hostedView->setClickThrough(!visible);
  setToolTip(visible ? accessibleName() : QString());
  update();
}

// A button that is not hosted yet, or whose hosted view is gone, counts as hidden.
bool EditorHeadingFoldButton::isButtonHidden() const { return !hostedView || hostedView->isHidden(); }

// Returns false when the editor has been destroyed, which clears the QPointer, or when its
// delegate is missing or is no coordinator.
bool EditorHeadingFoldButton::performPress() {
  NativeTextView* view = editor;
  auto* coordinator = view ? dynamic_cast<NativeTextViewCoordinating*>(view->delegate()) : nullptr;
  return coordinator && coordinator->toggleHeadingFoldButton(heading, *view);
}

void EditorHeadingFoldButton::paintEvent(QPaintEvent*) {
  if (!isChevronVisible_) return;
  const platform::PictureRef chevron = MarkdownASTStyler::symbolImage(symbolName(), tint_, chevronFont());
  if (!chevron) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QSizeF size = chevron->size();
  // Centres the symbol in the square: one of 10 × 6 is drawn at (4, 6).
  chevron->draw(painter, QRectF((side - size.width()) / 2, (side - size.height()) / 2, size.width(), size.height()));
}

}  // namespace nv
