// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginNativePanelView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <utility>

#include "App/appearance/CurrentTheme.h"
#include "App/appearance/WindowStyle.h"
#include "App/chrome/BarItem.h"
#include "App/pluginpanels/PluginNetworkApprovalView.h"
#include "App/pluginpanels/PluginPanelParts.h"
#include "App/pluginpanels/PluginParameterForm.h"
#include "App/pluginpanels/PluginPlainText.h"
#include "App/pluginpanels/PluginWorkspaceWritesView.h"
#include "Editor/plugins/PluginTextRules.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

using Content = PluginNativePanel::Model::Content;
using EventKind = PluginNativePanel::Event::Kind;

// Draws the panel's model as a fixed header (title, subtitle, rule) above one exchangeable block.
// A change of the model's `content` makes rebuild() drop the old block and ask makeBlock() for the
// one that fits; a change of `copied` only retitles the copy button. Buttons do not act on the
// view: they send an event to the model, whose action leads to the panel, and the view hears of
// the outcome as the next content change. Theme and appearance changes redraw the block, except
// for the parameter form, which must keep what the user typed.
constexpr int runningSpacing = 12;
constexpr int progressWidth = 160;

// No margins of its own: the view's layout already insets its contents, and a second inset would
// push the block out of line with the title.
QVBoxLayout* blockLayout(QWidget* block) {
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(PluginNativePanelView::spacing);
  return layout;
}

}  // namespace

// Builds the parts that stay for the view's whole life, then connects the observers, and calls
// rebuild() last because that needs the layout, the header labels and the theme. Without a theme
// from the caller the view makes one as its own child.
PluginNativePanelView::PluginNativePanelView(PluginNativePanel::Model& model, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent), model_(&model), theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("pluginPanel"));
  setFixedWidth(contentWidth);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(inset, inset, inset, inset);
  layout_->setSpacing(spacing);
  // A plugin's name is shown as it is, never as rich text.
  title_ = makePanelLabel(model.name(), platform::textStyleFont(platform::TextStyle::title2), this);
  title_->setObjectName(QStringLiteral("title"));
  subtitle_ = makePanelLabel(subtitle(model), platform::textStyleFont(platform::TextStyle::callout), this);
  subtitle_->setObjectName(QStringLiteral("subtitle"));
  rule_ = new QWidget(this);
  rule_->setObjectName(QStringLiteral("rule"));
  rule_->setFixedHeight(1);
  // The rule is a bare widget: it shows as a line only because it fills itself with the Window
  // colour that recolorHeader() gives it.
  rule_->setAutoFillBackground(true);
  layout_->addWidget(title_);
  layout_->addWidget(subtitle_);
  layout_->addWidget(rule_);

  // The strings have to match the names the model gives its observed fields; renaming one side
  // alone would compile and silently stop the updates. With `this` as context the connection ends
  // with the view.
  connect(&model, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    if (property == u"content") rebuild();
    if (property == u"copied") retitleCopyButton();
  });
  connect(theme_, &CurrentTheme::changed, this, [this] { themeChanged(); });
  // The style's colours are resolved against the appearance, so they can change while the theme
  // stays the same.
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          [this] { themeChanged(); });
  rebuild();
}

// Report mode is tested first, so a report on selected text still reads "Current document". The
// constructor asks once, which is enough because the model's mode and scope are constant.
QString PluginNativePanelView::subtitle(const PluginNativePanel::Model& model) {
  if (model.mode() == PluginNativePanel::Mode::report)
    return QCoreApplication::translate("PluginNativePanelView", "Current document \u00B7 read-only");
  if (model.scope() == PluginScope::document)
    return QCoreApplication::translate("PluginNativePanelView", "Current document \u00B7 review changes");
  return QCoreApplication::translate("PluginNativePanelView", "Selected text");
}

void PluginNativePanelView::rebuild() {
  // The view can outlive the model: the panel's destructor leaves the sheet to deleteLater(),
  // while the model goes with the panel.
  if (!model_) return;
  if (block_) {
    layout_->removeWidget(block_);
    block_->hide();
    // Deleted later because a click may still be running in this block: the button sends its
    // event, the panel answers and sets the running state, and that change arrives here before the
    // click has returned. Hiding it at once keeps the old and new blocks from showing together.
    block_->deleteLater();
    block_ = nullptr;
  }
  // The button belonged to the old block. makeBlock() sets it again for a text or report only, so
  // for other contents it stays null and retitleCopyButton() does nothing.
  copyButton_ = nullptr;
  block_ = makeBlock(model_->content(), theme_->style());
  if (block_) layout_->addWidget(block_);
  recolorHeader();
}

// Each palette is copied, changed in one role and set again, so its other colours stay as they
// were.
void PluginNativePanelView::recolorHeader() {
  const WindowStyle style = theme_->style();
  const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(this);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, style.text.resolved(appearance));
  setPalette(colours);
  setPanelLabelColor(*title_, style.text.resolved(appearance));
  setPanelLabelColor(*subtitle_, style.secondaryText.resolved(appearance));
  QPalette line = rule_->palette();
  line.setColor(QPalette::Window, style.line.resolved(appearance));
  rule_->setPalette(line);
}

void PluginNativePanelView::themeChanged() {
  // A form recolours itself and keeps its values; other blocks are drawn anew.
  if (dynamic_cast<PluginParameterForm*>(block_)) {
    recolorHeader();
  } else {
    // A closed panel comes here too: the cast of a null `block_` gives null, makeBlock() again
    // returns no block, and only the header changes colour.
    rebuild();
  }
}

// Mostly the payload's type picks the branch; the case decides where the type cannot, as with
// QString, which serves both text and report. The running state carries no payload and falls
// through to the last branch. Closed gives null, which leaves the header alone in the view.
QWidget* PluginNativePanelView::makeBlock(const Content& content, const WindowStyle& style) {
  if (content == Content::closed) return nullptr;
  PluginNativePanel::Model& model = *model_;
  const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(this);
  const QColor text = style.text.resolved(appearance);
  const QColor secondary = style.secondaryText.resolved(appearance);
  const auto plainText = [&](QWidget* parent, const QString& shown, int height) {
    auto* box = new PluginPlainText(parent);
    box->setObjectName(QStringLiteral("output"));
    box->setFixedHeight(height);
    // Controls and format characters as their codes: a right-to-left
    // override cannot make the box show another text than the one inserted.
    box->setText(shownWithEscapes(shown));
    box->setColors(style.field.resolved(appearance), text);
    // Asked at the moment of copying; none (after closing) refuses.
    box->setAuthorizeCopy([model = model_] {
      if (!model) return false;
      // A copy of the function, which stays callable even if the panel clears the model's own one
      // during the call.
      const std::function<bool()> authorize = model->authorizeCopy();
      return authorize && authorize();
    });
    return box;
  };

  if (const PluginForm* form = content.get<PluginForm>(); form && content == Content::form) {
    PluginParameterForm::Handlers handlers;
    // Captures the model and not the view, and tests it on each call, since the form may still be
    // there when the model is gone. After closing, send() finds no action and the values go
    // nowhere.
    handlers.submit = [model = model_](const PluginParameters& values) {
      if (model) model->send(PluginNativePanel::Event{EventKind::submit, values});
    };
    handlers.cancel = [model = model_] {
      if (model) model->send(PluginNativePanel::Event{EventKind::cancel, {}});
    };
    return new PluginParameterForm(*form, model.workspaceName(), model.permissionSummary(), std::move(handlers), theme_,
                                   std::nullopt, this);
  }
  if (const auto* reviews = content.get<QList<PluginWorkspaceAccess::Review>>()) {
    return new PluginWorkspaceWritesView(*reviews, style, model, this);
  }
  if (const auto* approval = content.get<PluginNetworkAccess::Approval>()) {
    return new PluginNetworkApprovalView(*approval, style, model, this);
  }

  auto* block = new QWidget(this);
  block->setObjectName(QStringLiteral("block"));
  QVBoxLayout* layout = blockLayout(block);
  if (content == Content::text || content == Content::report) {
    const bool report = content == Content::report;
    const QString* shown = content.get<QString>();
    if (!report) {
      QLabel* hint = makePanelLabel(
          QCoreApplication::translate("PluginNativePanelView", "Copy the result or preview a change to your document."),
          platform::textStyleFont(platform::TextStyle::callout), block);
      hint->setObjectName(QStringLiteral("hint"));
      setPanelLabelColor(*hint, secondary);
      layout->addWidget(hint);
    }
    // A content without a string shows an empty box instead of following a null pointer.
    layout->addWidget(plainText(block, shown ? *shown : QString(), report ? reportHeight : resultHeight));
    // Both titles are set before makeCopyButton(), which reads them at once; retitleCopyButton()
    // reads them again later.
    copyTitle_ = report ? QCoreApplication::translate("PluginNativePanelView", "Copy Report")
                        : QCoreApplication::translate("PluginNativePanelView", "Copy Result");
    copiedTitle_ = report ? QCoreApplication::translate("PluginNativePanelView", "Report Copied")
                          : QCoreApplication::translate("PluginNativePanelView", "Result Copied");
    copyButton_ = makeCopyButton(block);
    QPushButton* close =
        makeSendButton(QCoreApplication::translate("PluginNativePanelView", "Close"), EventKind::cancel, block);
    close->setObjectName(QStringLiteral("close"));
    addEscape(close, block);
    auto* row = new QHBoxLayout;
    row->addWidget(copyButton_);
    row->addStretch(1);
    row->addWidget(close);
    // A report is read-only, so it gets neither of the two buttons that change the document.
    if (!report) {
      // The two labels follow different facts: with a selection in a run on the whole document,
      // "Insert After Selection" stands beside "Replace Document".
      QPushButton* insert = makeSendButton(
          model.hasSelection() ? QCoreApplication::translate("PluginNativePanelView", "Insert After Selection")
                               : QCoreApplication::translate("PluginNativePanelView", "Insert at Cursor"),
          EventKind::insert, block);
      insert->setObjectName(QStringLiteral("insert"));
      QPushButton* replace =
          makeSendButton(model.scope() == PluginScope::document
                             ? QCoreApplication::translate("PluginNativePanelView", "Replace Document")
                             : QCoreApplication::translate("PluginNativePanelView", "Replace Selected Text"),
                         EventKind::replace, block);
      replace->setObjectName(QStringLiteral("replace"));
      row->addWidget(insert);
      row->addWidget(replace);
    }
    layout->addLayout(row);
  } else if (const auto* preview = content.get<Content::Preview>()) {
    QLabel* heading = makePanelLabel(QCoreApplication::translate("PluginNativePanelView", "Review Plugin Changes"),
                                     platform::textStyleFont(platform::TextStyle::headline), block);
    heading->setObjectName(QStringLiteral("heading"));
    layout->addWidget(heading);
    layout->addWidget(plainText(block, preview->text, previewHeight));
    auto* row = new QHBoxLayout;
    if (preview->canGoBack) {
      QPushButton* back =
          makeSendButton(QCoreApplication::translate("PluginNativePanelView", "Back"), EventKind::back, block);
      back->setObjectName(QStringLiteral("back"));
      row->addWidget(back);
    }
    // Added with or without "Back", so "Cancel" and "Apply Changes" keep to the right edge in both
    // cases.
    row->addStretch(1);
    QPushButton* cancel =
        makeSendButton(QCoreApplication::translate("PluginNativePanelView", "Cancel"), EventKind::cancel, block);
    cancel->setObjectName(QStringLiteral("cancel"));
    addEscape(cancel, block);
    QPushButton* apply =
        makeSendButton(QCoreApplication::translate("PluginNativePanelView", "Apply Changes"), EventKind::apply, block);
    apply->setObjectName(QStringLiteral("apply"));
    // Return applies the reviewed change.
    apply->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(apply);
    layout->addLayout(row);
  } else if (const auto* message = content.get<Content::Message>()) {
    QLabel* shown = makePanelLabel(message->text, platform::textStyleFont(platform::TextStyle::body), block);
    shown->setObjectName(QStringLiteral("message"));
    shown->setWordWrap(true);
    // This block has no copy button; selecting the text is how a user can take a message, such as
    // an error, elsewhere.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    shown->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    shown->setMinimumHeight(minimumBoxHeight);
    setPanelLabelColor(*shown, text);
    layout->addWidget(shown);
    QPushButton* close =
        makeSendButton(QCoreApplication::translate("PluginNativePanelView", "Close"), EventKind::cancel, block);
    close->setObjectName(QStringLiteral("close"));
    addEscape(close, block);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    // Offered on the same flag that handle() checks again when the event arrives.
    if (message->canRunAgain) {
      QPushButton* again =
          makeSendButton(QCoreApplication::translate("PluginNativePanelView", "Run Again"), EventKind::runAgain, block);
      again->setObjectName(QStringLiteral("runAgain"));
      row->addWidget(again);
    }
    layout->addLayout(row);
  } else {
    // Running: the busy row centred in a box, then "Cancel".
    auto* box = new QWidget(block);
    box->setObjectName(QStringLiteral("running"));
    box->setMinimumHeight(minimumBoxHeight);
    auto* centred = new QHBoxLayout(box);
    centred->setSpacing(runningSpacing);
    // Equal stretches here and after the label keep the pair in the middle of the box.
    centred->addStretch(1);
    auto* progress = new QProgressBar(box);
    // An equal minimum and maximum of 0 makes Qt show a busy indicator instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(progressWidth);
    centred->addWidget(progress, 0, Qt::AlignVCenter);
    QLabel* label = makePanelLabel(QCoreApplication::translate("PluginNativePanelView", "Running Plugin\u2026"),
                                   platform::textStyleFont(platform::TextStyle::body), box);
    setPanelLabelColor(*label, text);
    centred->addWidget(label, 0, Qt::AlignVCenter);
    centred->addStretch(1);
    layout->addWidget(box);
    QPushButton* cancel =
        makeSendButton(QCoreApplication::translate("PluginNativePanelView", "Cancel"), EventKind::cancel, block);
    cancel->setObjectName(QStringLiteral("cancel"));
    addEscape(cancel, block);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    layout->addLayout(row);
  }
  return block;
}

QPushButton* PluginNativePanelView::makeCopyButton(QWidget* parent) {
  // The first title follows the model, so a block redrawn for a new theme still says "Result
  // Copied" after a successful copy.
  QPushButton* button = makePanelButton(model_ && model_->copied() ? copiedTitle_ : copyTitle_, parent, [this] {
    if (!model_) return;
    // Copied out of the model, because the callback may close the panel and thereby clear the
    // original. The model is tested again afterwards for the same reason.
    const std::function<bool()> copy = model_->copy();
    // With no callback this is false, and so is a failed copy: the title then goes back from
    // "Result Copied" to "Copy Result".
    const bool copied = copy && copy();
    if (model_) model_->setCopied(copied);
  });
  button->setObjectName(QStringLiteral("copy"));
  button->setFlat(true);
  new BarItem(button, false, theme_);
  return button;
}

// The event carries its kind alone; the form's values travel through the form's own submit
// handler.
QPushButton* PluginNativePanelView::makeSendButton(const QString& title, EventKind kind, QWidget* parent) {
  return makePanelButton(title, parent, [model = model_, kind] {
    if (model) model->send(PluginNativePanel::Event{kind, {}});
  });
}

// Escape clicks the button, so key and mouse take the same path. The shortcut is a child of
// `scope` and goes with the block, and its context limits it to focus within that block.
void PluginNativePanelView::addEscape(QPushButton* button, QWidget* scope) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), scope);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, button, &QPushButton::click);
}

// Changes the title in place; a rebuild would replace the text box and lose its scroll position
// and selection.
void PluginNativePanelView::retitleCopyButton() {
  if (copyButton_ && model_) copyButton_->setText(model_->copied() ? copiedTitle_ : copyTitle_);
}

}  // namespace nv
