// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginToolContent.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/BarItem.h"
#include "App/pluginpanels/PluginTableView.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

// A table at its ideal width that scrolls sideways when the column is
// narrower; as high as the table, plus its scroll bar while one shows.
class PluginTableScroller final : public QScrollArea {
 public:
  // The table keeps its own size because the area does not resize it. It must be set before the
  // height is fitted, since the fit reads the table's width and height.
  PluginTableScroller(PluginTableView* table, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setWidget(table);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    table->setAutoFillBackground(false);
    fitHeight(width());
  }

  // Asks for the table's full width, while the height is the one last fitted.
  QSize sizeHint() const override { return QSize(widget()->width(), height()); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    // The new width may make the scroll bar appear or go away, which changes the height needed.
    fitHeight(event->size().width());
  }

 private:
  void fitHeight(int width) {
    // A table 400 wide and 120 high in a width of 300 gets 120 plus the bar's height; from a width
    // of 400 on it gets just 120.
    const int bar = widget()->width() > width ? horizontalScrollBar()->sizeHint().height() : 0;
    const int height = widget()->height() + bar;
    // Fixing the height causes another resize, so it is done only on a change. The minimum is
    // compared too, because the height may match before it has been fixed.
    if (this->height() != height || minimumHeight() != height) setFixedHeight(height);
  }
};

// A plugin's text for a button title: an ampersand stays an ampersand.
QString toolButtonTitle(const QString& text) {
  // Qt buttons read a single ampersand as a shortcut mark, so "Save & Run" is passed as "Save &&
  // Run".
  QString title = text;
  return title.replace(u'&', QStringLiteral("&&"));
}

}  // namespace

// Builds the title and the sections once, top to bottom in the tool's order; later theme changes
// only recolour these widgets. Without a given theme it makes one of its own, as a child that goes
// with it.
PluginToolContent::PluginToolContent(PluginToolView tool, bool showsTitle, ActionHandler onAction, CurrentTheme* theme,
                                     QWidget* parent)
    : QScrollArea(parent),
      tool_(std::move(tool)),
      showsTitle_(showsTitle),
      onAction_(std::move(onAction)),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      stack_(new QWidget) {
  setFrameShape(QFrame::NoFrame);
  // The stack follows the viewport's width, so labels wrap instead of running off sideways; a wide
  // table scrolls within its own scroller.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  stack_->setObjectName(QStringLiteral("stack"));
  auto* layout = new QVBoxLayout(stack_);
  layout->setContentsMargins(inset, inset, inset, inset);
  layout->setSpacing(spacing);
  layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  if (showsTitle_) {
    auto* title = new QLabel(stack_);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setText(tool_.title());
    title->setFont(platform::textStyleFont(platform::TextStyle::headline));
    title->setWordWrap(true);
    layout->addWidget(title);
  }
  for (const PluginToolView::Section& section : tool_.sections()) addSection(section);
  // The stack was made without a parent; from here the scroll area owns it.
  setWidget(stack_);
  viewport()->setAutoFillBackground(true);
  stack_->setAutoFillBackground(true);
  // Comes after the sections are added, because the colours are handed to the labels and tables
  // found in the stack.
  applyStyle();
  connect(theme_, &CurrentTheme::changed, this, [this] { applyStyle(); });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          [this] { applyStyle(); });
}

void PluginToolContent::addSection(const PluginToolView::Section& section) {
  // Relies on the constructor having given the stack a vertical box layout before any section is
  // added.
  auto* layout = static_cast<QVBoxLayout*>(stack_->layout());
  if (const auto* text = std::get_if<PluginToolView::Text>(&section)) {
    auto* label = new QLabel(stack_);
    label->setObjectName(QStringLiteral("text"));
    // Markup in a plugin's text is shown as typed, not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setText(text->text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(label);
  } else if (const auto* table = std::get_if<PluginToolView::Table>(&section)) {
    // Made without a parent, since the scroller takes ownership of it.
    auto* view = new PluginTableView(table->columns, table->rows);
    auto* scroller = new PluginTableScroller(view, stack_);
    scroller->setObjectName(QStringLiteral("table"));
    layout->addWidget(scroller);
  } else if (const auto* action = std::get_if<PluginToolView::Action>(&section)) {
    auto* button = new QPushButton(toolButtonTitle(action->label), stack_);
    button->setObjectName(QStringLiteral("action"));
    button->setProperty("actionId", action->id);
    button->setFlat(true);
    // Keeps Return in a dialog from pressing a plugin's action.
    button->setAutoDefault(false);
    new BarItem(button, false, theme_);
    // The id is copied into the closure, so a click does not depend on the section still existing.
    // With no handler a click does nothing.
    connect(button, &QPushButton::clicked, this, [this, id = action->id] {
      if (onAction_) onAction_(id);
    });
    layout->addWidget(button, 0, Qt::AlignLeft);
  }
}

void PluginToolContent::applyStyle() {
  const WindowStyle style = theme_->style();
  const QColor text = barColor(style.text, this);
  const QColor background = barColor(style.background, this);
  const QColor line = barColor(style.line, this);
  // Both widgets fill their own background, so both need the colour.
  for (QWidget* widget : {static_cast<QWidget*>(viewport()), stack_}) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    widget->setPalette(palette);
  }
  for (QLabel* label : stack_->findChildren<QLabel*>()) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    label->setPalette(palette);
  }
  // The search goes through all levels, so it reaches tables inside their scrollers. They draw
  // with stored colours, not the palette, and must be told.
  for (PluginTableView* table : stack_->findChildren<PluginTableView*>()) table->setColors(text, line);
  viewport()->update();
}

}  // namespace nv
