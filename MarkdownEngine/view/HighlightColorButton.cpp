// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/HighlightColorButton.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <mutex>

#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/model/MarkdownToken.h"
#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"

namespace nv {

namespace {

// Paints a pen button and runs the menu that recolours the highlight at the editor's selection. A
// click and the accessible actions both lead to openPalette, which looks up the highlight and
// ticks its current colour. Each entry carries its colour's name as data, and chooseColor turns
// that name back into a colour for the coordinator. Both steps find the coordinator afresh through
// the editor's delegate and do nothing when the editor is gone or its delegate is of another type.
QString defaultHighlightValue() { return QStringLiteral("default"); }

// Read by assistive technology as a menu button whose press opens the palette.
class HighlightColorButtonAccessible : public QAccessibleWidget {
 public:
  explicit HighlightColorButtonAccessible(HighlightColorButton* button)
      : QAccessibleWidget(button, QAccessible::ButtonMenu) {}
  // The menu action is put ahead of the actions the base class already offers.
  QStringList actionNames() const override { return QStringList{showMenuAction()} + QAccessibleWidget::actionNames(); }
  // Both names open the palette directly, without a simulated click; other actions keep their
  // standard handling. The cast holds because the factory makes this object for a
  // HighlightColorButton only.
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction())
      static_cast<HighlightColorButton*>(widget())->openPalette();
    else
      QAccessibleWidget::doAction(name);
  }
};

// Qt offers objects of other classes here too; a null result leaves them to the other factories.
QAccessibleInterface* highlightButtonAccessibleFactory(const QString& /*className*/, QObject* object) {
  if (auto* button = qobject_cast<HighlightColorButton*>(object)) return new HighlightColorButtonAccessible(button);
  return nullptr;
}

// Only used to size the pen symbol in paintEvent; built on the first call and shared by the
// buttons.
const QFont& highlightButtonSymbolFont() {
  static const QFont font = [] {
    QFont f;
    f.setPointSizeF(16);
    return f;
  }();
  return font;
}

// A 14 × 14 rounded square of the colour as it shows on white.
QIcon highlightSwatch(MarkdownHighlightColor color, qreal scale) {
  constexpr int side = 14;
  // Allocated in device pixels but drawn in logical ones: at scale 2 the pixmap is 28 × 28 and
  // still shows as 14 × 14.
  QPixmap pixmap(QSize(side, side) * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The inset of 1 on each side leaves a 12 × 12 square, so its smoothed edges are not cut off by
  // the pixmap.
  path.addRoundedRect(QRectF(0, 0, side, side).adjusted(1, 1, -1, -1), 3, 3);
  painter.fillPath(path, highlightcolor::backgroundColor(color, platform::Color::whiteColor()).toQColor());
  return QIcon(pixmap);
}

NativeTextViewCoordinating* highlightButtonCoordinator(const NativeTextView* view) {
  return view ? dynamic_cast<NativeTextViewCoordinating*>(view->delegate()) : nullptr;
}

}  // namespace

HighlightColorButton::HighlightColorButton(NativeTextView* editor) : editor(editor) {
  static std::once_flag installed;
  // The factory list belongs to the whole process, so it is extended once, however many buttons
  // are made.
  std::call_once(installed, [] { QAccessible::installFactory(highlightButtonAccessibleFactory); });
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(true);
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::ArrowCursor);
  setAccessibleName(QCoreApplication::translate("HighlightColorButton", "Highlight Color"));
  setToolTip(accessibleName());
  connect(this, &QToolButton::clicked, this, [this] { openPalette(); });
}

// Only stores the colour; the symbol is built from it at the next paint, which update() requests.
void HighlightColorButton::setTint(const platform::Color& tint) {
  tint_ = tint;
  update();
}

void HighlightColorButton::openPalette() {
  NativeTextView* view = editor;
  NativeTextViewCoordinating* coordinator = highlightButtonCoordinator(view);
  // Covers a missing editor as well, since the lookup gives null for a null view; the view can be
  // used from here on.
  if (!coordinator) return;
  const std::optional<MarkdownToken> token =
      coordinator->highlightTokenForSelection(view->selectedRange(), view->string());
  if (!token || token->kind.tag() != MarkdownTokenKind::Tag::extensionSpan) return;
  // Empty when the extension's ID names no colour; the default entry is then the ticked one, as an
  // empty value equals none of the colours below.
  const std::optional<MarkdownHighlightColor> current = HighlightExtension::colorForID(token->kind.extensionID());

  // Closing also deletes the earlier menu because of WA_DeleteOnClose, so at most one palette
  // stays open per button.
  if (paletteMenu) paletteMenu->close();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto addItem = [menu](const QString& title, const QString& value, bool checked) {
    QAction* item = menu->addAction(title);
    item->setData(value);
    item->setCheckable(true);
    item->setChecked(checked);
    return item;
  };
  addItem(QCoreApplication::translate("HighlightColorButton", "Default Highlight"), defaultHighlightValue(), !current);
  menu->addSeparator();
  const qreal scale = devicePixelRatioF();
  for (const MarkdownHighlightColor color : highlightcolor::allCases())
    addItem(highlightcolor::title(color), highlightcolor::rawValue(color), color == current)
        ->setIcon(highlightSwatch(color, scale));
  connect(menu, &QMenu::triggered, this, [this](QAction* item) { chooseColor(item); });
  paletteMenu = menu;
  // popup returns at once, so the choice arrives later through the triggered signal. The menu's
  // top left corner lies 3 below the button: for a height of 20, at y 23.
  menu->popup(mapToGlobal(QPoint(0, height() + 3)));
}

void HighlightColorButton::chooseColor(const QAction* item) {
  NativeTextView* view = editor;
  // Entries without a string value are ignored.
  if (!view || !item || item->data().typeId() != QMetaType::QString) return;
  NativeTextViewCoordinating* coordinator = highlightButtonCoordinator(view);
  // The selection or text may have changed while the menu was open, so the highlight is looked up
  // again before anything is applied.
  if (!coordinator || !coordinator->highlightTokenForSelection(view->selectedRange(), view->string())) return;
  // "default" (or any other name) is the plain highlight.
  coordinator->chooseHighlightColor(highlightcolor::fromRawValue(item->data().toString()));
}

void HighlightColorButton::paintEvent(QPaintEvent*) {
  const platform::PictureRef pen = MarkdownASTStyler::symbolImage(u"highlighter", tint_, highlightButtonSymbolFont());
  if (!pen) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Scaled down proportionally when larger than the button.
  QSizeF size = pen->size();
  // A 24 × 18 symbol on a 16 × 16 button becomes 16 × 12 and is then centred with 2 above and
  // below; a smaller symbol keeps its size.
  if (size.width() > width() || size.height() > height()) size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
  pen->draw(painter, QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()));
}

}  // namespace nv
