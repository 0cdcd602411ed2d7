#pragma once
// The automations of installed plugins: the workspaces each plugin may run
// in on events (granted for one install of the plugin and one workspace
// root, kept in memory), the reports automation runs leave, and the run in
// progress, which gives way when the user starts a command. This form runs
// nothing yet; it keeps grants and reports and drops those of plugins that
// changed. Main thread only; one shared instance, made on first use.
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "Editor/plugins/InstalledPlugin.h"

namespace nv {

class PluginAutomations : public QObject {
  Q_OBJECT

 public:
  struct Report {
    QString id;
    QString name;
    QString workspace;
    QString text;
    bool operator==(const Report&) const = default;
  };

  static PluginAutomations& shared();

  // Drops grants, reports and the run of plugins that are gone, disabled,
  // installed again or no longer allowed automations.
  void reconcile(const QList<InstalledPlugin>& installed);
  // A user command took the command gate: the automation run stops.
  void userCommandDidBegin();
  void cancelActive();
  bool isRunning() const { return active_.has_value(); }

  const std::vector<Report>& reports() const { return reports_; }
  // Keeps what an automation run of `plugin` reported for `workspace`.
  void addReport(const InstalledPlugin& plugin, const QString& workspace, const QString& text);

  bool isGranted(const InstalledPlugin& plugin, const QString& root) const;
  void setGranted(const InstalledPlugin& plugin, const QString& root, bool granted);

 signals:
  void changed();

 private:
  PluginAutomations() = default;
  struct Active {
    QString id;
    QUuid generation;
  };
  using Grant = std::tuple<QString, QUuid, QString>;

  std::set<Grant> grants_;
  std::vector<Report> reports_;
  // The generation of the plugin each report came from, in step with reports_.
  std::vector<QUuid> reportGenerations_;
  std::optional<Active> active_;
};

}  // namespace nv
