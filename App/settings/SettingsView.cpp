// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsView.h"

#include <QEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <array>

#include "App/appearance/CurrentTheme.h"
#include "App/appearance/ThemedWindow.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/ThemedDivider.h"
#include "App/settings/SettingsTabs.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"

namespace nv {

// Shows one settings page at a time below the tabs and keeps the window's title and size in step
// with it. Pages are made by factories kept in one static table that all views share, so a factory
// has to be registered before its page is selected. The tabs read and change page_ through a
// binding; setPage() swaps the page widget, refreshes the tabs and ends in fit(), which takes the
// height from the layout. Layout requests, a new parent and showing run fit() again.
SettingsView::PageFactory& SettingsView::factory(SettingsPage page) {
  // Built on the first call, so registering a factory does not depend on the order of static
  // initialisation.
  static std::array<PageFactory, allSettingsPages.size()> factories;
  return factories.at(std::size_t(page));
}

void SettingsView::setPageFactory(SettingsPage page, PageFactory maker) {
  // The table has no lock, so it is to be changed on the main thread only.
  Q_ASSERT(platform::isMainThread());
  factory(page) = std::move(maker);
}

bool SettingsView::hasPageFactory(SettingsPage page) { return bool(factory(page)); }

SettingsView::SettingsView(QWidget* parent)
    : QWidget(parent),
      theme_(new CurrentTheme(nullptr, nullptr, this)),
      themed_(new ThemedWindow(nullptr, nullptr, this)),
      tabs_(new SettingsTabs({[this] { return page_; },
                              [this](const SettingsPage& page) {
                                // A press on the tab already selected would otherwise throw its
                                // page away and build it anew.
                                if (page != page_) setPage(page);
                              }},
                             this)),
      rule_(new ThemedDivider(false, theme_, this)) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("settings"));
  // Has no area and is not in the column, so it adds nothing to the content's size.
  themed_->setGeometry(0, 0, 0, 0);
  themed_->lower();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addSpacing(tabsAbove);
  column->addWidget(tabs_);
  column->addSpacing(tabsBelow);
  column->addWidget(rule_);
  pageHolder_ = new QVBoxLayout;
  pageHolder_->setContentsMargins(pageInsets);
  pageHolder_->setSpacing(0);
  column->addLayout(pageHolder_);
  connect(theme_, &CurrentTheme::changed, this, &SettingsView::applyTheme);
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &SettingsView::applyTheme);
  applyTheme();
  // Comes after the column is built, since setPage() needs tabs_ and pageHolder_.
  setPage(SettingsPage::general);
  // Escape closes the window, as the close button does; an open menu or
  // popup takes its own Escape first.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    if (auto* scene = qobject_cast<platform::SceneWindow*>(parentWidget())) {
      scene->performClose();
    } else {
      window()->close();
    }
  });
}

void SettingsView::setPage(SettingsPage page) {
  // Set first, because the tabs' refresh and fit() below read it.
  page_ = page;
  if (pageWidget_) {
    pageHolder_->removeWidget(pageWidget_);
    pageWidget_->hide();
    // Deleted later, so a handler of the old page that is still running can finish; hiding it
    // takes it off the screen at once.
    pageWidget_->deleteLater();
  }
  const PageFactory& make = factory(page);
  QWidget* made = make ? make() : nullptr;
  // Without a factory, or when it returns null, an empty widget stands in, so pageWidget_ is not
  // null after this.
  pageWidget_ = made ? made : new QWidget;
  pageHolder_->addWidget(pageWidget_);
  // Counted by the layout at once, not on the next turn.
  pageWidget_->show();
  tabs_->refresh();
  fit();
}

bool SettingsView::event(QEvent* event) {
  // The base class handles the event first, so fit() measures the state that results from it.
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::ParentChange:
    case QEvent::Show:
      fit();
      break;
    default:
      break;
  }
  return handled;
}

void SettingsView::applyTheme() {
  const QColor text = barColor(theme_->style().text, this);
  QPalette colours = palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    // The disabled group is left alone, so disabled controls keep their own text colour.
    colours.setColor(QPalette::Active, role, text);
    colours.setColor(QPalette::Inactive, role, text);
  }
  // Child widgets inherit these roles unless they set their own, so labels in the pages follow the
  // theme without code of their own.
  setPalette(colours);
  update();
}

void SettingsView::fit() {
  // Activating the layout and fixing the size can send events that lead back here through event();
  // the flag ends that loop.
  if (fitting_) return;
  fitting_ = true;
  QLayout* column = layout();
  // Brings the layout up to date, so the height below counts the page just added.
  column->activate();
  // Wrapped text gets taller as it gets narrower, so the height is asked for at contentWidth and
  // not taken from the general size hint.
  const int height =
      column->hasHeightForWidth() ? column->totalHeightForWidth(contentWidth) : column->totalSizeHint().height();
  setFixedSize(contentWidth, height);
  auto* window = qobject_cast<platform::SceneWindow*>(parentWidget());
  if (window) {
    // Set here and not only on a page change, as the view may get its window after the constructor
    // chose the first page; ParentChange then brings the title along.
    window->setTitle(settingsPageTitle(page_));
    // The user cannot change the size: the window and its frame follow the content's.
    if (window->layout()) window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (platform::WindowFrame* frame = window->frame(); frame && frame->layout()) {
      frame->layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
  }
  fitting_ = false;
}

}  // namespace nv
