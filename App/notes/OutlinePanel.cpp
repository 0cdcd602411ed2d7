// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/OutlinePanel.h"

#include <QCoreApplication>
#include <QStackedLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/look/ThemeLook.h"
#include "App/notes/OutlineModel.h"
#include "MarkdownEngine/commands/MarkdownOutlineViewController.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

// Shows the outline model as a list, or a placeholder while it has no headings. The constructor
// builds both as pages of one stack and then listens to the model, the theme and the system
// appearance. On a model or theme change, refresh() has view() pack the model's values, the style
// and the selection callbacks into one description, pushes it into the existing list widget and
// picks the page. applyTheme() sees to the placeholder's colours.
OutlinePanel::OutlinePanel(OutlineModel& model, Reveal reveal, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent),
      model_(model),
      reveal_(std::move(reveal)),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(outlineStyle(theme_->theme())) {
  setObjectName(QStringLiteral("outlinePanel"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  placeholder_ = new ContentUnavailableView(
      QCoreApplication::translate("OutlinePanel", "No Headings"), QStringLiteral("list.bullet.indent"),
      QCoreApplication::translate("OutlinePanel", "Lines that start with # appear here."), this);
  stack_->addWidget(placeholder_);
  // view() reads the model and style_, which the initialiser list has already set. The same
  // description makes the controller first and then the widget that works with it.
  const MarkdownOutlineView shown = view();
  controller_ = shown.makeCoordinator();
  outlineView_ = shown.makeNSView({controller_.get()});
  outlineView_->setParent(this);
  stack_->addWidget(outlineView_);

  connect(&model_, &platform::ObservableObject::didChange, this, [this] { refresh(); });
  connect(theme_, &CurrentTheme::changed, this, [this] {
    // The style is renewed before refresh(), which passes style_ on to the list.
    style_ = outlineStyle(theme_->theme());
    applyTheme();
    refresh();
  });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &OutlinePanel::applyTheme);
  // The signals report later changes only. Without these two calls the placeholder would lack its
  // colours, and the stack would stay on its first page even for a model that already has
  // headings.
  applyTheme();
  refresh();
}

// Left to QWidget's clean-up of its children, the list would be deleted after controller_, since
// members are destroyed before the base class.
OutlinePanel::~OutlinePanel() {
  // The list calls its controller: it goes first.
  delete outlineView_;
  outlineView_ = nullptr;
}

bool OutlinePanel::isShowingPlaceholder() const { return stack_->currentWidget() == placeholder_; }

MarkdownOutlineView OutlinePanel::view() const {
  MarkdownOutlineView shown;
  shown.items = model_.items();
  shown.current = model_.current();
  shown.documentID = model_.documentID();
  shown.style = style_;
  // The callbacks hold a copy of the function rather than the panel, so they do not depend on the
  // panel's lifetime.
  Reveal reveal = reveal_;
  shown.onKeyboardSelect = [reveal](int id) {
    if (reveal) reveal(id, false);
  };
  shown.onSelect = [reveal](int id) {
    if (reveal) reveal(id, true);
  };
  return shown;
}

void OutlinePanel::refresh() {
  // The list is updated even when there are no headings, so that it does not keep the previous
  // document's while hidden.
  view().updateNSView(outlineView_, {controller_.get()});
  stack_->setCurrentWidget(model_.items().isEmpty() ? static_cast<QWidget*>(placeholder_) : outlineView_);
}

void OutlinePanel::applyTheme() {
  const WindowStyle style = theme_->style();
  const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(this);
  placeholder_->setColors(style.text.resolved(appearance), style.secondaryText.resolved(appearance));
}

}  // namespace nv
