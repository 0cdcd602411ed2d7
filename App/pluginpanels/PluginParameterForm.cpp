// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginParameterForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <utility>

#include "App/appearance/CurrentTheme.h"
#include "App/pluginpanels/PluginPanelParts.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

// Shows a plugin's parameters as editable fields and hands the values over when the user runs it.
// `params_` is the one record of those values: a field's signal goes through store() into it, and
// refresh() then derives the messages and the primary button's state from it. run() submits the
// same record. Colours take a separate path, from the theme's signal to applyColors(), which
// restyles the existing widgets and so leaves the entered values alone.
constexpr int formSpacing = 16;
constexpr int formListInset = 2;
constexpr int formTextRowSpacing = 6;
constexpr int formFieldPadding = 8;
constexpr int formFieldRadius = 6;
// Used only to work out the list's height from the number of fields; no row is forced to this
// size.
constexpr int formRowHeight = 76;
constexpr int formListMinimum = 90;
constexpr int formListMaximum = 360;

// The prefix keeps a plugin's ids apart from the form's own object names: a field "cancel" becomes
// "plugin.parameter.cancel" and is not mistaken for the button.
QString parameterObjectName(const QString& id) { return QStringLiteral("plugin.parameter.") + id; }

QFont mediumCallout() {
  QFont font = platform::textStyleFont(platform::TextStyle::callout);
  font.setWeight(QFont::Medium);
  return font;
}

QLabel* secondaryLine(const QString& text, platform::TextStyle style, QWidget* parent) {
  QLabel* label = makePanelLabel(text, platform::textStyleFont(style), parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Without `params` the form starts from its defaults. These are read from `form_`, since the
// argument has been moved from by then, so `form_` must stay declared before `params_`. Without a
// `theme` the form makes its own.
PluginParameterForm::PluginParameterForm(PluginForm form, std::optional<QString> workspaceName,
                                         std::optional<QString> permissionSummary, Handlers handlers,
                                         CurrentTheme* theme, std::optional<PluginParameters> params, QWidget* parent)
    : QWidget(parent),
      form_(std::move(form)),
      handlers_(std::move(handlers)),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      params_(params ? std::move(*params) : form_.defaults()) {
  Q_ASSERT(platform::isMainThread());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(formSpacing);

  if (workspaceName) {
    QLabel* consent =
        secondaryLine(QCoreApplication::translate("PluginParameterForm",
                                                  "Allow this plugin to read relative file paths in %1 and check the "
                                                  "current document\u2019s references for this run.")
                          .arg(*workspaceName),
                      platform::TextStyle::callout, this);
    consent->setObjectName(QStringLiteral("consent"));
    secondaryLabels_.append(consent);
    layout->addWidget(consent);
  }
  if (permissionSummary) {
    QLabel* summary = secondaryLine(*permissionSummary, platform::TextStyle::callout, this);
    summary->setObjectName(QStringLiteral("permissionSummary"));
    secondaryLabels_.append(summary);
    layout->addWidget(summary);
  }

  list_ = new QScrollArea(this);
  list_->setObjectName(QStringLiteral("fields"));
  list_->setFrameShape(QFrame::NoFrame);
  // The rows take the viewport's width, which they need because sideways scrolling is off.
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setFixedHeight(parameterListHeight(qsizetype(form_.fields().size())));
  auto* rows = new QWidget(list_);
  rows->setAutoFillBackground(false);
  auto* rowLayout = new QVBoxLayout(rows);
  rowLayout->setContentsMargins(formListInset, formListInset, formListInset, formListInset);
  rowLayout->setSpacing(formSpacing);
  for (const PluginFormField& field : form_.fields()) buildField(field, rows);
  // Takes up the spare height when the list is taller than its rows, which keeps them at the top.
  rowLayout->addStretch(1);
  list_->setWidget(rows);
  list_->viewport()->setAutoFillBackground(false);
  layout->addWidget(list_);

  validity_ =
      secondaryLine(QCoreApplication::translate("PluginParameterForm", "Shorten the parameter values to continue."),
                    platform::TextStyle::callout, this);
  validity_->setObjectName(QStringLiteral("validity"));
  secondaryLabels_.append(validity_);
  layout->addWidget(validity_);

  QPushButton* cancel = makePanelButton(QCoreApplication::translate("PluginParameterForm", "Cancel"), this, [this] {
    if (handlers_.cancel) handlers_.cancel();
  });
  cancel->setObjectName(QStringLiteral("cancel"));
  // Presence alone counts: an optional that holds an empty string still turns the title into
  // "Allow and Run".
  const bool asksConsent = workspaceName || permissionSummary;
  primary_ = makePanelButton(asksConsent ? QCoreApplication::translate("PluginParameterForm", "Allow and Run")
                                         : QCoreApplication::translate("PluginParameterForm", "Run Plugin"),
                             this, [this] { run(); });
  primary_->setObjectName(QStringLiteral("primary"));
  // The one button Return presses, inside the panel's dialog.
  primary_->setDefault(true);
  layout->addLayout(makePanelButtonRow({cancel, primary_}));

  applyColors();
  connect(theme_, &CurrentTheme::changed, this, [this] { applyColors(); });
  // Must come after the fields, the validity line and the primary button exist, since it touches
  // them all. It is needed before the first edit because the starting values may already be
  // invalid.
  refresh();
}

// Clamps the height to 90 to 360: one field gives 76, raised to 90; two give 152; five give 380,
// cut to 360, and the list scrolls. A negative count is treated as zero, and the 64-bit product
// keeps a large count from overflowing before the clamp.
int PluginParameterForm::parameterListHeight(qsizetype fieldCount) {
  const qint64 height = qint64(formRowHeight) * std::max<qsizetype>(fieldCount, 0);
  return int(std::min<qint64>(std::max<qint64>(height, formListMinimum), formListMaximum));
}

// Adds one row for a field, filled from `params_`. `list` must already have its QVBoxLayout,
// because the cast is unchecked. The handlers capture `id` by value, so they do not depend on the
// reference taken here.
void PluginParameterForm::buildField(const PluginFormField& field, QWidget* list) {
  const QString& id = field.id();
  auto* rows = static_cast<QVBoxLayout*>(list->layout());
  if (const auto* text = std::get_if<PluginFormField::Text>(&field.kind)) {
    auto* row = new QVBoxLayout;
    row->setSpacing(formTextRowSpacing);
    row->addWidget(makePanelLabel(text->label, mediumCallout(), list));
    auto* edit = new QLineEdit(list);
    edit->setObjectName(parameterObjectName(id));
    edit->setAccessibleName(text->label);
    // Longer values are shown, and refused by the length message instead.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // Set before the signal is connected; otherwise the initial text would reach refresh() through
    // store() while the primary button does not exist yet. The checkbox below follows the same
    // order.
    edit->setText(textValue(id));
    connect(edit, &QLineEdit::textChanged, this,
            [this, id](const QString& value) { store(id, PluginParameterValue::string(value)); });
    textFields_.append(edit);
    row->addWidget(edit);
    QLabel* message =
        secondaryLine(QCoreApplication::translate("PluginParameterForm", "This value exceeds the allowed length."),
                      platform::TextStyle::caption, list);
    message->setObjectName(QStringLiteral("length.") + id);
    // Keyed by field id so that refresh() can find the message belonging to a text field.
    lengthMessages_.insert(id, message);
    secondaryLabels_.append(message);
    row->addWidget(message);
    rows->addLayout(row);
  } else if (const auto* dropdown = std::get_if<PluginFormField::Dropdown>(&field.kind)) {
    auto* row = new QHBoxLayout;
    row->addWidget(makePanelLabel(dropdown->label, platform::textStyleFont(platform::TextStyle::body), list));
    auto* picker = new QComboBox(list);
    picker->setObjectName(parameterObjectName(id));
    picker->setAccessibleName(dropdown->label);
    for (const PluginFormOption& option : dropdown->options) picker->addItem(option.label, option.value);
    // A value that matches no option gives index -1: the picker shows no choice, and `params_`
    // keeps the value until the user picks one.
    picker->setCurrentIndex(picker->findData(textValue(id)));
    // `activated` comes from the user's choice only, not from setCurrentIndex(). The option's
    // value is stored, not the label on show.
    connect(picker, &QComboBox::activated, this, [this, id, picker](int index) {
      store(id, PluginParameterValue::string(picker->itemData(index).toString()));
    });
    row->addWidget(picker);
    row->addStretch(1);
    rows->addLayout(row);
  } else if (const auto* toggle = std::get_if<PluginFormField::Toggle>(&field.kind)) {
    auto* box = new QCheckBox(toggle->label, list);
    box->setObjectName(parameterObjectName(id));
    box->setChecked(boolValue(id));
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) { store(id, PluginParameterValue::boolean(on)); });
    rows->addWidget(box);
  }
}

// Replaces the value held for `id`. Edits go through here so that the messages and the button
// never lag behind `params_`.
void PluginParameterForm::store(const QString& id, PluginParameterValue value) {
  params_.insert(id, std::move(value));
  refresh();
}

// A missing value, or one that is not a string, reads as empty text.
QString PluginParameterForm::textValue(const QString& id) const {
  const auto found = params_.constFind(id);
  if (found == params_.constEnd() || !found->asString()) return {};
  return *found->asString();
}

// A missing value, or one that is not a boolean, reads as off.
bool PluginParameterForm::boolValue(const QString& id) const {
  const auto found = params_.constFind(id);
  return found != params_.constEnd() && found->asBool().value_or(false);
}

// validate() reports a bad value by throwing PluginKitError, which becomes false here; an
// exception of another type passes through to the caller.
bool PluginParameterForm::isValid() const {
  try {
    form_.validate(params_);
    return true;
  } catch (const PluginKitError&) {
    return false;
  }
}

// Validates again rather than relying on the button being disabled, so invalid values never reach
// the handler.
void PluginParameterForm::run() {
  if (!isValid() || !handlers_.submit) return;
  handlers_.submit(params_);
}

// Recomputes everything from `params_` and keeps no state between calls, so it can run at any time
// after construction.
void PluginParameterForm::refresh() {
  const bool valid = isValid();
  validity_->setVisible(!valid);
  primary_->setEnabled(valid);
  for (const PluginFormField& field : form_.fields()) {
    const auto* text = std::get_if<PluginFormField::Text>(&field.kind);
    if (!text) continue;
    // The length is counted in UTF-16 units, so a character beyond U+FFFF counts as two. With a
    // maximum of 10, ten units keep the message hidden and eleven show it.
    if (QLabel* message = lengthMessages_.value(text->id))
      message->setVisible(textValue(text->id).size() > text->maxLength);
  }
}

// Asks for the style and appearance afresh on each call, so a theme change needs no more than
// calling this again.
void PluginParameterForm::applyColors() {
  const WindowStyle style = theme_->style();
  const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(this);
  const QColor secondary = style.secondaryText.resolved(appearance);
  for (QLabel* label : std::as_const(secondaryLabels_)) setPanelLabelColor(*label, secondary);
  // HexArgb keeps the alpha, as in "#ff000000" for opaque black, so translucent theme colours
  // survive. The three colours fill %1 to %3 in one step; the later calls then fill %4 and %5, the
  // lowest places left.
  const QString sheet = QStringLiteral(
                            "QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                            " border-radius: %4px; padding: %5px; }")
                            .arg(style.field.resolved(appearance).name(QColor::HexArgb),
                                 style.text.resolved(appearance).name(QColor::HexArgb),
                                 style.line.resolved(appearance).name(QColor::HexArgb))
                            .arg(formFieldRadius)
                            .arg(formFieldPadding);
  for (QWidget* field : std::as_const(textFields_)) field->setStyleSheet(sheet);
}

}  // namespace nv
