// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content of the "Plugins" window, 600 × 430: the header ("Plugins",
// the automation-results toggle while there are reports, "Install Plugin…"),
// a description and a line; then the reports of the automations, the
// installed plugins one row each (PluginManagerRow), or "No Plugins
// Installed" with ways to get one; under it the running command with its
// "Cancel", the controller's status, the busy Markdown check with its
// "Cancel" and the check's status. It keeps no plugin state: everything is
// read from the shared plugin controller, Markdown check and automations,
// and the view is brought up to date on the next main turn after anything
// it read changes, or the "editorTheme" setting does. Plugin names and
// report texts are shown as plain text. On a kernel without Landlock a
// line under the description says that plugins are confined without it.
// Main thread only.
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>
#include <utility>

#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "Editor/plugins/InstalledPlugin.h"

class QAbstractButton;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

namespace nv {

class CurrentTheme;
class PluginManagerRow;
class ThemedWindow;

class PluginManagerView : public QWidget {
 public:
  static constexpr QSize fixedSize{600, 430};

  // What the main area shows.
  enum class MainArea { results, plugins, empty };

  // `landlockABI`: the kernel's, as the runner will find it; 0 shows, once
  // under the description, that plugins run without the file-system layer.
  explicit PluginManagerView(QWidget* parent = nullptr, int landlockABI = kernelLandlockABI());

  QSize sizeHint() const override { return fixedSize; }

  bool showingAutomationResults() const { return showingAutomationResults_; }
  MainArea mainArea() const;
  // The rows of the plugin list, in order.
  QList<PluginManagerRow*> rows() const;
  // Each report entry as its heading and its text.
  QList<std::pair<QString, QString>> reportEntries() const;

 private:
  QAbstractButton* barButton(const QString& title, const QString& name, QWidget* parent);
  QLabel* secondaryLabel(QWidget* parent);
  void applyTheme();
  void scheduleRefresh();
  void refresh();
  void present();
  void showRows(const QList<InstalledPlugin>& installed);
  void showReports();

  CurrentTheme* theme_;
  ThemedWindow* themed_;
  QAbstractButton* resultsToggle_;
  QAbstractButton* install_;
  QStackedWidget* main_;
  QWidget* results_;
  QVBoxLayout* reportList_;
  QWidget* plugins_;
  QVBoxLayout* rowList_;
  QWidget* empty_;
  QWidget* running_;
  QProgressBar* progress_;
  QLabel* runningText_;
  QLabel* status_;
  QWidget* checkRow_;
  QLabel* checkStatus_;
  QList<QLabel*> secondaryLabels_;
  bool showingAutomationResults_ = false;
  bool refreshScheduled_ = false;
  // What the list and the results were last built from; none: build again.
  std::optional<QList<InstalledPlugin>> shownPlugins_;
  std::optional<QList<QUuid>> shownReports_;
};

}  // namespace nv
