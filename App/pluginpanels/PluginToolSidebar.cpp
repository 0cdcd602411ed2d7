// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginToolSidebar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/pluginpanels/PluginToolContent.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

// Mirrors the host's state for one window. refresh() asks the host for the sidebar entry, compares
// its id with the one shown, and rebuilds the content only when they differ. The close button and
// the content's actions go to the host, and its entriesChanged signal brings any resulting change
// back here. Room is given up through the height, fixed at zero while there is no tool. Theme and
// appearance changes only recolour.
constexpr int headerHorizontalInset = 14;
constexpr int headerVerticalInset = 10;
constexpr int closeSymbolPoints = 12;

}  // namespace

// title_ and closeButton_ take header_ as parent during initialisation, so header_ must stay
// declared before them.
PluginToolSidebar::PluginToolSidebar(WindowAccessor window, std::function<void()> reveal, PluginToolHost& host,
                                     QWidget* parent)
    : QWidget(parent),
      window_(std::move(window)),
      reveal_(std::move(reveal)),
      host_(host),
      theme_(new CurrentTheme(nullptr, nullptr, this)),
      header_(new QWidget(this)),
      title_(new QLabel(header_)),
      closeButton_(new QToolButton(header_)),
      rule_(new QWidget(this)) {
  setAutoFillBackground(true);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(headerHorizontalInset, headerVerticalInset, headerHorizontalInset, headerVerticalInset);
  row->setAlignment(Qt::AlignVCenter);
  title_->setObjectName(QStringLiteral("title"));
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(platform::textStyleFont(platform::TextStyle::headline));
  row->addWidget(title_, 1);
  const QString closeText = QCoreApplication::translate("PluginToolSidebar", "Close Plugin View");
  closeButton_->setObjectName(QStringLiteral("close"));
  closeButton_->setAutoRaise(true);
  closeButton_->setFocusPolicy(Qt::TabFocus);
  closeButton_->setAccessibleName(closeText);
  closeButton_->setToolTip(closeText);
  row->addWidget(closeButton_);
  stack->addWidget(header_);
  rule_->setObjectName(QStringLiteral("line"));
  rule_->setFixedHeight(1);
  rule_->setAutoFillBackground(true);
  stack->addWidget(rule_);
  // The window is looked up at each click rather than captured, so the button follows whatever the
  // accessor returns then.
  connect(closeButton_, &QToolButton::clicked, this, [this] { host_.close(toolWindow()); });
  connect(&host_, &PluginToolHost::entriesChanged, this, [this] { refresh(); });
  connect(theme_, &CurrentTheme::changed, this, [this] { applyStyle(); });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          [this] { applyStyle(); });
  // The empty state is set by hand because refresh() returns early without a tool: the null id
  // equals the initial shown_.
  header_->hide();
  rule_->hide();
  setFixedHeight(0);
  refresh();
}

PluginToolContent* PluginToolSidebar::content() const { return content_.data(); }

void PluginToolSidebar::refresh() {
  const PluginToolHost::EntryPointer entry = host_.sidebarEntry(toolWindow());
  const QUuid id = entry ? entry->id : QUuid();
  // The signal also fires for other windows' tools; returning here leaves this window's content
  // and its scroll position untouched.
  if (id == shown_) return;
  shown_ = id;
  delete content_.data();
  header_->setVisible(entry != nullptr);
  rule_->setVisible(entry != nullptr);
  if (!entry) {
    title_->clear();
    setFixedHeight(0);
    return;
  }
  title_->setText(entry->tool.title());
  // Held weakly so that the content does not prolong the entry's life; an action taken after the
  // entry is gone is ignored.
  const std::weak_ptr<PluginToolHost::Entry> weakEntry = entry;
  content_ = new PluginToolContent(
      entry->tool, false,
      [this, weakEntry](const QString& actionId) {
        if (const PluginToolHost::EntryPointer entry = weakEntry.lock()) host_.performAction(actionId, entry);
      },
      theme_, this);
  layout()->addWidget(content_);
  // setFixedHeight(0) pinned both the minimum and the maximum, so both must be released for the
  // tool to get any height.
  setMinimumHeight(0);
  setMaximumHeight(tallest);
  applyStyle();
  // A new tool shows even when the sidebar column is hidden.
  revealedOnce_ = true;
  reveal();
}

void PluginToolSidebar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (revealedOnce_ || shown_.isNull()) return;
  revealedOnce_ = true;
  reveal();
}

void PluginToolSidebar::applyStyle() {
  const WindowStyle style = theme_->style();
  const QColor text = barColor(style.text, this);
  const QColor sidebar = barColor(style.sidebar, this);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, sidebar);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ButtonText, text);
  setPalette(palette);
  // The line is an auto-filled widget, painted with its own palette's Window colour, which must
  // differ from the sidebar colour set above.
  QPalette rule = rule_->palette();
  rule.setColor(QPalette::Window, barColor(style.line, this));
  rule_->setPalette(rule);
  // The icon is made for one given text colour, so it is made again whenever that colour may have
  // changed.
  closeButton_->setIcon(symbolIcon(u"xmark", text, closeSymbolPoints));
}

}  // namespace nv
