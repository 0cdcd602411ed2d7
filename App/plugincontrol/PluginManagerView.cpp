// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginManagerView.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <map>

#include "App/appearance/CurrentTheme.h"
#include "App/appearance/ThemedWindow.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/BarItem.h"
#include "App/chrome/ThemedDivider.h"
#include "App/plugincontrol/MarkdownCheckController.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginManagerRow.h"
#include "App/pluginpanels/PluginAutomations.h"
#include "Editor/plugins/PluginShortcutConflict.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/script/Resources.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

// The plain text format is set before the text, so plugin names and report texts that look like
// markup are shown literally.
QLabel* managerLabel(const QString& text, platform::TextStyle style, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(platform::textStyleFont(style));
  return label;
}

// A vertical scroll area over `content`, showing the window's background.
QScrollArea* managerScroll(QWidget* content, QWidget* parent) {
  // The content follows the viewport's width, which is what makes its labels wrap, since the
  // horizontal bar is switched off.
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  // The scroll area takes ownership of `content` here. The content must already have its layout by
  // now, as both callers see to.
  scroll->setWidget(content);
  return scroll;
}

// Takes every item out of `layout` and deletes its widgets.
void clearManagerLayout(QLayout& layout) {
  // takeAt() hands the item over, so it is deleted here. The widget is hidden at once but deleted
  // only from the event loop, so a row whose own click led here is not destroyed under its
  // handler. A stretch has no widget and only its item goes.
  while (QLayoutItem* item = layout.takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace

// Builds the fixed frame of the window once: header, notices, the three pages and the status rows.
// What depends on plugins, reports or running commands is left to present(), which the refresh()
// at the end runs for the first time.
PluginManagerView::PluginManagerView(QWidget* parent, int landlockABI)
    : QWidget(parent),
      theme_(new CurrentTheme(nullptr, nullptr, this)),
      themed_(new ThemedWindow(nullptr, nullptr, this)) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("pluginManager"));
  setFixedSize(fixedSize);
  setAutoFillBackground(true);
  // Given no area and kept out of the layout, so it takes no room and covers nothing.
  themed_->setGeometry(0, 0, 0, 0);
  themed_->lower();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);

  auto* header = new QHBoxLayout;
  QLabel* title =
      managerLabel(QCoreApplication::translate("PluginManagerView", "Plugins"), platform::TextStyle::title2, this);
  title->setObjectName(QStringLiteral("pluginsTitle"));
  header->addWidget(title);
  header->addStretch(1);
  resultsToggle_ = barButton(QCoreApplication::translate("PluginManagerView", "Automation Results"),
                             QStringLiteral("automationResults"), this);
  // The click only flips the choice; present() decides which page that leads to. It refreshes
  // directly, without waiting for a change in a controller.
  connect(resultsToggle_, &QAbstractButton::clicked, this, [this] {
    showingAutomationResults_ = !showingAutomationResults_;
    refresh();
  });
  header->addWidget(resultsToggle_);
  install_ = barButton(QCoreApplication::translate("PluginManagerView", "Install Plugin…"),
                       QStringLiteral("installPlugin"), this);
  connect(install_, &QAbstractButton::clicked, this, [] { PluginController::shared().installPlugin(); });
  header->addWidget(install_);
  column->addLayout(header);

  QLabel* description = secondaryLabel(this);
  description->setText(QCoreApplication::translate("PluginManagerView",
                                                   "Manage installed plugins. Run commands from the Plugins menu."));
  description->setFont(platform::textStyleFont(platform::TextStyle::callout));
  description->setWordWrap(true);
  column->addWidget(description);
  // Only an ABI of exactly 0 adds the notice. It is decided once, when the view is built, and not
  // looked at again by present().
  if (landlockABI == 0) {
    QLabel* notice = secondaryLabel(this);
    notice->setObjectName(QStringLiteral("landlockNotice"));
    notice->setText(
        QCoreApplication::translate("PluginManagerView",
                                    "This system has no Landlock: plugins run without file-system confinement, under "
                                    "the system-call filter and resource limits."));
    notice->setFont(platform::textStyleFont(platform::TextStyle::caption));
    notice->setWordWrap(true);
    column->addWidget(notice);
  }
  column->addWidget(new ThemedDivider(false, theme_, this));

  main_ = new QStackedWidget(this);
  // The two list widgets start without a parent; managerScroll() gives each to its scroll area.
  // Their layouts are kept as members because showReports() and showRows() refill them.
  auto* reports = new QWidget;
  reportList_ = new QVBoxLayout(reports);
  reportList_->setContentsMargins(0, 0, 0, 0);
  reportList_->setSpacing(12);
  results_ = managerScroll(reports, main_);
  main_->addWidget(results_);
  auto* rows = new QWidget;
  rowList_ = new QVBoxLayout(rows);
  rowList_->setContentsMargins(0, 0, 0, 0);
  rowList_->setSpacing(0);
  plugins_ = managerScroll(rows, main_);
  main_->addWidget(plugins_);
  // Unlike the two lists, this page is filled here once and needs no refresh. It brings its own
  // install button, since present() hides the one in the header while this page is shown.
  empty_ = new QWidget(main_);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setSpacing(12);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(managerLabel(QCoreApplication::translate("PluginManagerView", "No Plugins Installed"),
                                      platform::TextStyle::headline, empty_),
                         0, Qt::AlignHCenter);
  auto* ways = new QHBoxLayout;
  ways->setSpacing(8);
  ways->addStretch(1);
  // No page lists the official plugins: their shipped packages' folder does.
  QAbstractButton* browse = barButton(QCoreApplication::translate("PluginManagerView", "Browse Official Plugins"),
                                      QStringLiteral("browsePlugins"), empty_);
  // Looked up once and copied into the click handler. Without the folder the button stays visible
  // but disabled.
  const std::optional<QString> shipped = platform::Resources::folder(QStringLiteral("plugins"));
  browse->setEnabled(shipped.has_value());
  connect(browse, &QAbstractButton::clicked, this, [shipped] {
    if (shipped) QDesktopServices::openUrl(QUrl::fromLocalFile(*shipped));
  });
  ways->addWidget(browse);
  QAbstractButton* installFirst = barButton(QCoreApplication::translate("PluginManagerView", "Install Plugin…"),
                                            QStringLiteral("installFirstPlugin"), empty_);
  connect(installFirst, &QAbstractButton::clicked, this, [] { PluginController::shared().installPlugin(); });
  ways->addWidget(installFirst);
  ways->addStretch(1);
  emptyColumn->addLayout(ways);
  emptyColumn->addStretch(1);
  main_->addWidget(empty_);
  column->addWidget(main_, 1);

  running_ = new QWidget(this);
  running_->setObjectName(QStringLiteral("runningCommand"));
  auto* runningRow = new QHBoxLayout(running_);
  runningRow->setContentsMargins(0, 0, 0, 0);
  progress_ = new QProgressBar(running_);
  // An equal minimum and maximum make Qt show a busy indicator instead of a share of work done.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedSize(48, 8);
  runningRow->addWidget(progress_);
  runningText_ = managerLabel({}, platform::TextStyle::callout, running_);
  runningRow->addWidget(runningText_);
  runningRow->addStretch(1);
  auto* cancel = new QPushButton(QCoreApplication::translate("PluginManagerView", "Cancel"), running_);
  cancel->setObjectName(QStringLiteral("cancelCommand"));
  connect(cancel, &QPushButton::clicked, this, [] { PluginController::shared().cancel(); });
  runningRow->addWidget(cancel);
  column->addWidget(running_);

  // This line is separate from the running row, so a status can stay readable after the command's
  // row has been hidden.
  status_ = secondaryLabel(this);
  status_->setObjectName(QStringLiteral("controllerStatus"));
  status_->setFont(platform::textStyleFont(platform::TextStyle::callout));
  status_->setWordWrap(true);
  column->addWidget(status_);

  // The Markdown check has a controller of its own, so its row and Cancel button work
  // independently of the running command above; both can be visible together.
  checkRow_ = new QWidget(this);
  checkRow_->setObjectName(QStringLiteral("markdownCheck"));
  auto* checkRow = new QHBoxLayout(checkRow_);
  checkRow->setContentsMargins(0, 0, 0, 0);
  checkRow->addWidget(managerLabel(QCoreApplication::translate("PluginManagerView", "Markdown Check"),
                                   platform::TextStyle::callout, checkRow_));
  checkRow->addStretch(1);
  auto* checkCancel = new QPushButton(QCoreApplication::translate("PluginManagerView", "Cancel"), checkRow_);
  checkCancel->setObjectName(QStringLiteral("cancelCheck"));
  connect(checkCancel, &QPushButton::clicked, this, [] { MarkdownCheckController::shared().cancel(); });
  checkRow->addWidget(checkCancel);
  column->addWidget(checkRow_);

  checkStatus_ = secondaryLabel(this);
  checkStatus_->setObjectName(QStringLiteral("checkStatus"));
  checkStatus_->setFont(platform::textStyleFont(platform::TextStyle::callout));
  checkStatus_->setWordWrap(true);
  column->addWidget(checkStatus_);

  // Rows and reports take their colours when they are built. Forgetting what is shown makes the
  // next showRows() or showReports() rebuild them; otherwise the unchanged list would return early
  // and keep the old colours. The view's own colours change at once, the lists on the next turn.
  connect(theme_, &CurrentTheme::changed, this, [this] {
    applyTheme();
    shownPlugins_.reset();
    shownReports_.reset();
    scheduleRefresh();
  });
  // Comes after all the secondary labels exist, because applyTheme() colours only those already
  // registered.
  applyTheme();
  refresh();
}

QAbstractButton* PluginManagerView::barButton(const QString& title, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  button->setObjectName(name);
  button->setFlat(true);
  // The item is not kept in a member; present() finds the toggle's one again through
  // BarItem::of().
  new BarItem(button, false, theme_);
  return button;
}

// For labels that live as long as the view. applyTheme() goes through the list without checking
// pointers, so a label that clearManagerLayout() may delete must come from managerLabel() instead.
QLabel* PluginManagerView::secondaryLabel(QWidget* parent) {
  QLabel* label = managerLabel({}, platform::TextStyle::caption, parent);
  secondaryLabels_.append(label);
  return label;
}

void PluginManagerView::applyTheme() {
  const WindowStyle style = theme_->style();
  QPalette colours = palette();
  const QColor text = barColor(style.text, this);
  // The disabled group is left as it was, so a disabled button such as the one for browsing does
  // not take the normal text colour.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    colours.setColor(group, QPalette::Window, barColor(style.background, this));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      colours.setColor(group, role, text);
    }
  }
  setPalette(colours);
  const QColor secondary = barColor(style.secondaryText, this);
  // Each label gets a palette entry of its own, which wins over the text colour inherited from the
  // view. Starting from the label's current palette keeps its other colours.
  for (QLabel* label : std::as_const(secondaryLabels_)) {
    QPalette own = label->palette();
    own.setColor(QPalette::WindowText, secondary);
    label->setPalette(own);
  }
  update();
}

void PluginManagerView::scheduleRefresh() {
  // Several changes within one turn lead to a single refresh: the first sets the flag, and the
  // others return until refresh() clears it.
  if (refreshScheduled_) return;
  refreshScheduled_ = true;
  // The view may be deleted before the next turn comes, so the callback holds a guarded pointer
  // and then does nothing.
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer(this)] {
    if (self) self->refresh();
  });
}

void PluginManagerView::refresh() {
  // Cleared before present() runs, so that a change arriving from here on can schedule another
  // refresh instead of being dropped.
  refreshScheduled_ = false;
  // Each refresh tracks afresh what present() reads. A change only schedules the next refresh, so
  // the widgets are not rebuilt in the middle of the code that changed the state.
  platform::withObservationTracking([this] { present(); },
                                    [self = QPointer(this)] {
                                      if (self) self->scheduleRefresh();
                                    });
}

// Brings every changing widget in line with the controllers' present state. It can be run at any
// time and any number of times, since the two lists are rebuilt only when their content differs.
void PluginManagerView::present() {
  PluginController& plugins = PluginController::shared();
  const QList<InstalledPlugin>& installed = plugins.installed();
  const bool hasReports = !PluginAutomations::shared().reports().empty();
  // The user's choice is kept when the reports run out. With the results chosen and the last
  // report gone, the plugins or the empty page appear and the toggle is hidden; a new report then
  // brings the results back.
  const bool showResults = showingAutomationResults_ && hasReports;

  resultsToggle_->setVisible(hasReports);
  resultsToggle_->setText(showingAutomationResults_
                              ? QCoreApplication::translate("PluginManagerView", "Installed Plugins")
                              : QCoreApplication::translate("PluginManagerView", "Automation Results"));
  if (BarItem* look = BarItem::of(resultsToggle_)) look->setOn(showingAutomationResults_);
  // Hidden only on the empty page. With no plugins but results on show it stays, because the empty
  // page's own button is then out of sight.
  install_->setVisible(!installed.isEmpty() || showResults);

  if (showResults) {
    showReports();
    main_->setCurrentWidget(results_);
  } else if (!installed.isEmpty()) {
    showRows(installed);
    main_->setCurrentWidget(plugins_);
  } else {
    main_->setCurrentWidget(empty_);
  }

  const std::optional<QString>& name = plugins.runningName();
  running_->setVisible(name.has_value());
  if (name) {
    // A name without a phase is treated as running, so the row still has a text and a moving bar.
    const PluginController::Phase phase = plugins.phase().value_or(PluginController::Phase::running);
    // The bar moves only while the command itself works; in the parameter, result and preview
    // phases it is the user's turn.
    progress_->setVisible(phase == PluginController::Phase::running || phase == PluginController::Phase::stopping);
    switch (phase) {
      case PluginController::Phase::parameters:
        runningText_->setText(QCoreApplication::translate("PluginManagerView", "Configuring %1…").arg(*name));
        break;
      case PluginController::Phase::result:
      case PluginController::Phase::preview:
        runningText_->setText(QCoreApplication::translate("PluginManagerView", "Reviewing %1…").arg(*name));
        break;
      case PluginController::Phase::running:
      case PluginController::Phase::stopping:
        runningText_->setText(QCoreApplication::translate("PluginManagerView", "Running %1…").arg(*name));
        break;
    }
  }
  status_->setText(plugins.status());
  // An empty status hides the label, so it leaves no blank line in the column. The check's status
  // below follows the same rule.
  status_->setVisible(!plugins.status().isEmpty());

  MarkdownCheckController& check = MarkdownCheckController::shared();
  checkRow_->setVisible(check.isBusy());
  checkStatus_->setText(check.status());
  checkStatus_->setVisible(!check.status().isEmpty());
}

void PluginManagerView::showRows(const QList<InstalledPlugin>& installed) {
  // Nothing is shown at first or after a theme change, so the comparison fails and the rows are
  // built. With an equal list the existing rows stay, along with keyboard focus and scroll
  // position.
  if (shownPlugins_ == installed) return;
  shownPlugins_ = installed;
  // Conflicts are resolved among the visible plugins only, while every installed plugin gets a
  // row.
  const QList<InstalledPlugin> visible = PluginController::shared().visiblePlugins();
  const std::map<QString, PluginShortcutConflict> conflicts =
      PluginShortcutConflict::resolve(std::vector<InstalledPlugin>(visible.cbegin(), visible.cend()));
  // Taken from all installed plugins, so that a conflict message can name the plugin holding the
  // shortcut. These are manifest names, not the official titles.
  QHash<QString, QString> names;
  for (const InstalledPlugin& plugin : installed) names.insert(plugin.manifest.id(), plugin.manifest.name());

  clearManagerLayout(*rowList_);
  QWidget* list = rowList_->parentWidget();
  for (const InstalledPlugin& plugin : installed) {
    // A plugin that is not in the map has no refused shortcut, and its row gets an empty optional.
    const auto conflict = conflicts.find(plugin.manifest.id());
    rowList_->addWidget(new PluginManagerRow(
        plugin, conflict != conflicts.end() ? std::optional(conflict->second) : std::nullopt, names, *theme_, list));
  }
  // Keeps a short list at the top of the page. It is a layout item without a widget, which rows()
  // has to pass over; the next clearing removes it too.
  rowList_->addStretch(1);
}

void PluginManagerView::showReports() {
  const std::vector<PluginAutomations::Report>& reports = PluginAutomations::shared().reports();
  QList<QUuid> ids;
  for (const PluginAutomations::Report& report : reports) ids.append(report.id);
  // Reports are compared by id and order, so the entries are rebuilt when one is added, removed or
  // moved. For shown ids A, B and new ids A, B, C, all three entries are made again.
  if (shownReports_ == ids) return;
  shownReports_ = ids;

  clearManagerLayout(*reportList_);
  QWidget* list = reportList_->parentWidget();
  for (const PluginAutomations::Report& report : reports) {
    auto* entry = new QWidget(list);
    // Every entry and its labels carry the same object names. They stay distinct because
    // reportEntries() searches inside one entry at a time.
    entry->setObjectName(QStringLiteral("report"));
    auto* lines = new QVBoxLayout(entry);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    QLabel* heading =
        managerLabel(report.name + QStringLiteral(" · ") + report.workspace, platform::TextStyle::headline, entry);
    heading->setObjectName(QStringLiteral("reportHeading"));
    heading->setWordWrap(true);
    // Lets the label become narrower than its longest word, so that a long name or path cannot
    // widen the page. The text below needs the same.
    heading->setMinimumWidth(1);
    lines->addWidget(heading);
    QLabel* text = managerLabel(report.text, platform::TextStyle::body, entry);
    text->setObjectName(QStringLiteral("reportText"));
    text->setWordWrap(true);
    text->setMinimumWidth(1);
    // Makes the report text selectable for copying, by mouse or keyboard; the heading is not.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lines->addWidget(text);
    lines->addWidget(new ThemedDivider(false, theme_, entry));
    reportList_->addWidget(entry);
  }
  reportList_->addStretch(1);
}

PluginManagerView::MainArea PluginManagerView::mainArea() const {
  // Told by comparing page pointers, so the order in which the pages were added does not matter.
  // Whatever is neither of the two lists counts as empty.
  if (main_->currentWidget() == results_) return MainArea::results;
  return main_->currentWidget() == plugins_ ? MainArea::plugins : MainArea::empty;
}

QList<PluginManagerRow*> PluginManagerView::rows() const {
  QList<PluginManagerRow*> shown;
  for (int i = 0; i < rowList_->count(); ++i) {
    // The closing stretch has no widget, and the cast of a null pointer gives null, so it is
    // skipped. Rows waiting for deletion are already out of the layout and do not appear.
    if (auto* row = dynamic_cast<PluginManagerRow*>(rowList_->itemAt(i)->widget())) shown.append(row);
  }
  return shown;
}

// Reads the shown labels back rather than the reports themselves, so it gives what the last
// showReports() built, as pairs of heading and text, even while another page is in front.
QList<std::pair<QString, QString>> PluginManagerView::reportEntries() const {
  QList<std::pair<QString, QString>> entries;
  for (int i = 0; i < reportList_->count(); ++i) {
    QWidget* entry = reportList_->itemAt(i)->widget();
    // The stretch at the end of the list has no widget.
    if (!entry) continue;
    const auto* heading = entry->findChild<QLabel*>(QStringLiteral("reportHeading"));
    const auto* text = entry->findChild<QLabel*>(QStringLiteral("reportText"));
    if (heading && text) entries.append({heading->text(), text->text()});
  }
  return entries;
}

}  // namespace nv
