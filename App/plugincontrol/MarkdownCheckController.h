#pragma once
// The official Markdown check of an editor: run only from the installed,
// enabled and approved Markdown Check package, and closed when that package
// changes. This form keeps the open check and its status; the report panel
// and the run through the runner come later. Main thread only; one shared
// instance, made on first use.
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "Editor/plugins/InstalledPlugin.h"

namespace nv {

class MarkdownEditorProxy;

class MarkdownCheckController {
 public:
  using Source = std::function<QString()>;

  static MarkdownCheckController& shared();

  // Opens the check of `plugin` for the editor behind `proxy`; a plugin that
  // is not the approved Markdown check sets the status and opens nothing.
  void run(const InstalledPlugin& plugin, MarkdownEditorProxy* proxy, Source readSource);
  // Closes the open check when the approved Markdown check is no longer
  // installed and enabled as it was.
  void installedPluginsDidChange();
  bool isBusy() const { return false; }
  bool isOpen() const { return open_.has_value(); }
  const QString& status() const { return status_; }
  void cancel();

 private:
  MarkdownCheckController() = default;
  std::optional<InstalledPlugin> open_;
  QString status_;
};

}  // namespace nv
