// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginNetworkApprovalView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "App/pluginpanels/PluginNetworkApprovalText.h"
#include "App/pluginpanels/PluginPanelParts.h"
#include "App/pluginpanels/PluginPlainText.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

// Lays out one request approval as a column and turns the user's answer into a single event for
// the panel model. The constructor does all the building: it resolves the colours from the given
// style once, takes the request text from pluginNetworkRequestText() and wires the buttons. Both
// buttons go through send(), and Escape clicks the cancel button instead of having a path of its
// own. Nothing here listens for theme changes, so new colours need a new view.
constexpr int approvalDestinationSpacing = 4;

}  // namespace

// `approval` and `style` are read only during construction, so neither has to outlive it.
// `request_` is made with this view as parent, so Qt deletes it along with the view.
PluginNetworkApprovalView::PluginNetworkApprovalView(const PluginNetworkAccess::Approval& approval,
                                                     const WindowStyle& style, PluginNativePanel::Model& model,
                                                     QWidget* parent)
    : QWidget(parent), model_(&model), request_(new PluginPlainText(this)) {
  Q_ASSERT(platform::isMainThread());
  const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(parent ? parent : this);
  const QColor text = style.text.resolved(appearance);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QLabel* title =
      makePanelLabel(QCoreApplication::translate("PluginNetworkApprovalView", "Allow This Network Request?"),
                     platform::textStyleFont(platform::TextStyle::headline), this);
  title->setObjectName(QStringLiteral("title"));
  setPanelLabelColor(*title, text);
  layout->addWidget(title);

  auto* destination = new QVBoxLayout;
  destination->setSpacing(approvalDestinationSpacing);
  QLabel* heading = makePanelLabel(QCoreApplication::translate("PluginNetworkApprovalView", "Destination"),
                                   platform::textStyleFont(platform::TextStyle::callout), this);
  setPanelLabelColor(*heading, style.secondaryText.resolved(appearance));
  destination->addWidget(heading);
  QLabel* target = makePanelLabel(approval.method + u' ' + approval.host,
                                  platform::textStyleFont(platform::TextStyle::monospacedBody), this);
  target->setObjectName(QStringLiteral("destination"));
  // A long host wraps onto further lines instead of widening the panel.
  target->setWordWrap(true);
  setPanelLabelColor(*target, text);
  destination->addWidget(target);
  layout->addLayout(destination);

  request_->setObjectName(QStringLiteral("request"));
  request_->setFixedHeight(requestHeight);
  request_->setText(pluginNetworkRequestText(approval));
  request_->setColors(style.field.resolved(appearance), text);
  // The answer is fixed, whatever the state of the run: the text holds the full address, headers
  // and body, which are here to be read and not taken away.
  request_->setAuthorizeCopy([] { return false; });
  layout->addWidget(request_);

  QPushButton* cancel = makePanelButton(QCoreApplication::translate("PluginNetworkApprovalView", "Cancel"), this,
                                        [this] { send(PluginNativePanel::Event::Kind::cancel); });
  cancel->setObjectName(QStringLiteral("cancel"));
  QPushButton* sendRequest = makePanelButton(QCoreApplication::translate("PluginNetworkApprovalView", "Send Request"),
                                             this, [this] { send(PluginNativePanel::Event::Kind::apply); });
  sendRequest->setObjectName(QStringLiteral("apply"));
  layout->addLayout(makePanelButtonRow({cancel, sendRequest}));

  // Works while the focus is in this view or one of its children. The shortcut consumes the key
  // press, so an enclosing dialog's own Escape handling does not answer the same press a second
  // time.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, cancel, &QPushButton::click);
}

void PluginNetworkApprovalView::send(PluginNativePanel::Event::Kind kind) const {
  // The pointer is null once the model has been destroyed; a click that comes later does nothing.
  if (model_) model_->send(PluginNativePanel::Event{kind, {}});
}

}  // namespace nv
