// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginManagerRow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/chrome/ThemedDivider.h"
#include "App/plugincontrol/OfficialPlugin.h"
#include "App/plugincontrol/PluginCommands.h"
#include "App/plugincontrol/PluginController.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

// The small on/off switch of a row: a capsule in the accent colour while on,
// with its knob at the trailing end. Its label is for screen readers only.
class PluginEnableSwitch : public QAbstractButton {
 public:
  // The button keeps only the checked state and paints itself. Tab is the one way to focus it, so
  // the focus outline does not appear after a mouse click.
  PluginEnableSwitch(CurrentTheme& theme, QWidget* parent) : QAbstractButton(parent), theme_(theme) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  // With the fixed size policy a layout neither stretches nor shrinks the switch, so the painting
  // below works on 28 by 16.
  QSize sizeHint() const override { return {28, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The style is read at each paint, so a repaint is enough to pick up new colours.
    const WindowStyle style = theme_.style();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off each side to keep the smooth edge inside the widget. At 28 by 16
    // the capsule runs from 0.5 to 27.5 across and is 15 high, which gives a radius of 7.5 and
    // fully round ends.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColor(isChecked() ? style.accent : style.control, this));
    painter.drawRoundedRect(capsule, radius, radius);
    if (hasFocus()) {
      painter.setPen(QPen(barColor(style.accent, this), 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(capsule, radius, radius);
    }
    // The knob leaves 1.5 free on each side. With a capsule 15 high it is 12 wide: off, it starts
    // at 0.5 + 1.5 = 2; on, at 27.5 - 1.5 - 12 = 14.
    const double knob = capsule.height() - 3;
    const double x = isChecked() ? capsule.right() - 1.5 - knob : capsule.left() + 1.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, capsule.top() + 1.5, knob, knob));
  }

 private:
  CurrentTheme& theme_;
};

}  // namespace

QString shortcutConflictText(const PluginContributions::Shortcut& shortcut, const PluginShortcutConflict& conflict,
                             const QHash<QString, QString>& names) {
  // A shortcut without a key equivalent still has to be named in the message, so its bare key in
  // upper case stands in, without modifiers.
  const std::optional<platform::KeyEquivalent> equivalent = PluginCommands::keyEquivalent(shortcut);
  const QString keys =
      equivalent ? platform::keySequence(*equivalent).toString(QKeySequence::NativeText) : shortcut.key().toUpper();
  if (conflict.kind() == PluginShortcutConflict::Kind::builtIn) {
    return QCoreApplication::translate("PluginManagerView", "Shortcut %1 is reserved by Norvel.").arg(keys);
  }
  // The id is passed as the default too, so a keeper missing from `names` is still identified.
  const QString name = names.value(conflict.pluginId(), conflict.pluginId());
  return QCoreApplication::translate("PluginManagerView", "Shortcut %1 is assigned to %2.").arg(keys, name);
}

// Builds all the labels and buttons once from the given state. Nothing here updates them later: a
// changed plugin or theme needs a new row, which PluginManagerView makes.
PluginManagerRow::PluginManagerRow(InstalledPlugin plugin, std::optional<PluginShortcutConflict> conflict,
                                   const QHash<QString, QString>& names, CurrentTheme& theme, QWidget* parent)
    : QWidget(parent), plugin_(std::move(plugin)), theme_(theme) {
  // Read from the member, because the parameter has been moved from.
  const PluginManifest& manifest = plugin_.manifest;
  // Approval depends on the manifest and the content hash together. An official id that fails it
  // sets `claimsOfficialID`, and that later withholds both the switch and the scope lines.
  const std::optional<OfficialPlugin> official = OfficialPlugin::approved(manifest, plugin_.contentHash);
  const bool claimsOfficialID = !official && OfficialPlugin::forID(manifest.id()).has_value();
  const bool isMarkdownCheck = official && official->kind() == OfficialPlugin::Kind::markdownCheck;
  const QString title = official ? official->title() : manifest.name();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // No spacing here, so the divider sits directly under the row's own margin of 12.
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 12, 0, 12);
  row->setSpacing(12);
  column->addLayout(row);
  column->addWidget(new ThemedDivider(false, &theme_, this));

  auto* details = new QVBoxLayout;
  details->setSpacing(4);
  // The details take all the spare width, which keeps the buttons at the trailing edge.
  row->addLayout(details, 1);
  auto* titleLine = new QHBoxLayout;
  // addText() also records the label for texts(), so labels have to be created in the order they
  // are shown.
  QLabel* titleLabel = addText(title, false);
  titleLabel->setFont(platform::textStyleFont(platform::TextStyle::headline));
  titleLabel->setWordWrap(true);
  titleLine->addWidget(titleLabel);
  if (official) titleLine->addWidget(addText(QCoreApplication::translate("PluginManagerView", "Official"), true));
  titleLine->addStretch(1);
  details->addLayout(titleLine);
  details->addWidget(addLine(manifest.version() + QStringLiteral(" · ") + manifest.id()));

  if (claimsOfficialID) {
    details->addWidget(addLine(QCoreApplication::translate("PluginManagerView", "Reinstall this official plugin.")));
  } else {
    QString scope;
    if (isMarkdownCheck) {
      scope = QCoreApplication::translate("PluginManagerView", "Current document · read-only");
    } else if (manifest.scope() == PluginScope::document) {
      scope = QCoreApplication::translate("PluginManagerView", "Current document · review changes");
    } else {
      scope = QCoreApplication::translate("PluginManagerView", "Selected text");
    }
    details->addWidget(addLine(scope));
    // The check for Markdown Check comes first, so that plugin gets no form line even if its
    // manifest declares a form.
    if (!isMarkdownCheck && manifest.ui())
      details->addWidget(addLine(QCoreApplication::translate("PluginManagerView", "Native parameter form")));
    // For api 4 the permission summary replaces the workspace line, so the two never appear
    // together.
    if (manifest.api() == 4) {
      details->addWidget(addLine(PluginController::shared().permissionSummary(manifest)));
    } else if (manifest.readsWorkspace()) {
      details->addWidget(addLine(QCoreApplication::translate("PluginManagerView", "Workspace paths · read-only")));
    }
    const std::optional<PluginContributions>& contributions = manifest.contributions();
    // The contributions and their shortcut are both optional and are dereferenced below, so a
    // conflict alone is not enough to show the line.
    if (conflict && contributions && contributions->shortcut()) {
      details->addWidget(addLine(shortcutConflictText(*contributions->shortcut(), *conflict, names)));
    }
  }

  if (!claimsOfficialID) {
    auto* enable = new PluginEnableSwitch(theme_, this);
    enable->setText(QCoreApplication::translate("PluginManagerView", "Enabled"));
    enable->setAccessibleName(QCoreApplication::translate("PluginManagerView", "Enable %1").arg(title));
    enable->setChecked(plugin_.enabled);
    // `clicked` is used because setChecked() does not emit it, so putting the switch back cannot
    // call this handler again. For a plugin that is off, a click checks the button and passes `on`
    // as true; the switch returns to off, and true goes to the controller.
    connect(enable, &QAbstractButton::clicked, this, [this, enable](bool on) {
      // The switch shows what the store holds; the list follows the change.
      enable->setChecked(plugin_.enabled);
      PluginController::shared().setEnabled(plugin_, on);
    });
    row->addWidget(enable, 0, Qt::AlignVCenter);
    switch_ = enable;
  }
  auto* uninstall = new QToolButton(this);
  uninstall->setAutoRaise(true);
  uninstall->setCursor(Qt::PointingHandCursor);
  uninstall->setToolTip(QCoreApplication::translate("PluginManagerView", "Uninstall"));
  uninstall->setAccessibleName(QCoreApplication::translate("PluginManagerView", "Uninstall"));
  // The icon's colour is fixed here, so a theme change shows only once the row is rebuilt.
  uninstall->setIcon(symbolIcon(u"trash", barColor(theme_.style().secondaryText, this), 16));
  uninstall->setIconSize(QSize(16, 16));
  connect(uninstall, &QToolButton::clicked, this, [this] { PluginController::shared().confirmUninstall(plugin_); });
  row->addWidget(uninstall, 0, Qt::AlignVCenter);
  uninstall_ = uninstall;
}

QLabel* PluginManagerRow::addLine(const QString& text) {
  QLabel* label = addText(text, true);
  // A line wraps at the column's width; a word longer than that is cut.
  label->setWordWrap(true);
  // Without this the longest word would set the label's minimum width and could push the row wider
  // than the scroll area, which has no horizontal bar.
  label->setMinimumWidth(1);
  return label;
}

QLabel* PluginManagerRow::addText(const QString& text, bool secondary) {
  auto* label = new QLabel(this);
  // Set before the text, so that markup in a manifest value is never interpreted as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  if (secondary) {
    label->setFont(platform::textStyleFont(platform::TextStyle::caption));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, barColor(theme_.style().secondaryText, this));
    label->setPalette(colours);
  }
  // The label belongs to the row as its child; the list only points to it, so a label must not be
  // deleted on its own.
  texts_.append(label);
  return label;
}

QStringList PluginManagerRow::texts() const {
  QStringList shown;
  for (const QLabel* label : texts_) shown.append(label->text());
  return shown;
}

}  // namespace nv
