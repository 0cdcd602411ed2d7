// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's alerts, open, save and print panels, behind one replaceable
// process-wide instance so that tests can script every answer. The widgets
// instance shows a QMessageBox, a non-native QFileDialog or a QPrintDialog; a modal alert
// or panel asked for while one of its own is still running is not shown
// and answers as cancelled. Main thread only.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;
class QWidget;

namespace nv::platform {

struct AlertSpec {
  QString messageText;
  QString informativeText;
  // In order; the first is the default button. Empty: one "OK" button.
  QStringList buttons;
  // The index of the button that Escape (and closing the alert) chooses.
  std::optional<int> escapeButton;
  // An informational alert (an About box) shows the application's icon;
  // any other shows a warning sign.
  bool informational = false;
  // A view shown below the texts, owned by the alert once it shows; none: none.
  QPointer<QWidget> accessory;

  bool operator==(const AlertSpec&) const = default;
};

// An alert begun on a window, which code may end: end() answers the
// alert's completion as if the user had chosen, unless it has ended.
class AlertHandle {
 public:
  AlertHandle() = default;
  explicit AlertHandle(std::function<void(int response)> end)
      : end_(std::make_shared<std::function<void(int)>>(std::move(end))) {}

  bool isValid() const { return bool(end_); }
  // Ends the alert with `response`: a button's (Dialogs::buttonResponse) or
  // Dialogs::abortResponse. Once; later calls and calls after the user
  // answered do nothing.
  void end(int response) const {
    if (!end_ || !*end_) return;
    const std::function<void(int)> end = std::exchange(*end_, {});
    end(response);
  }

  bool operator==(const AlertHandle&) const = default;

 private:
  std::shared_ptr<std::function<void(int)>> end_;
};

struct OpenPanelSpec {
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool canCreateDirectories = false;
  bool allowsMultipleSelection = false;
  // Where the panel starts; empty: where the panel last was.
  QString directory;
  // The confirming button's title; empty: the panel's own.
  QString prompt;
  // What the panel is for: a line inside it, and its title unless `title`
  // is given.
  QString message;
  // The panel's title; empty: the message.
  QString title;
  // The MIME types of the files it offers (by their file name patterns);
  // empty: every file.
  QStringList allowedMimeTypes;

  bool operator==(const OpenPanelSpec&) const = default;
};

struct SavePanelSpec {
  // The MIME type of the file saved: the panel's filter and default suffix.
  QString mimeType;
  // The name the panel offers.
  QString suggestedName;
  // Where the panel starts; empty: the panel's default.
  QString directory;
  bool canCreateDirectories = true;
  // A checkbox below the fields; no title: none.
  QString checkboxTitle;
  bool checkboxChecked = false;

  bool operator==(const SavePanelSpec&) const = default;
};

// A save panel's answer: the chosen path (none when cancelled) and the
// checkbox's state as the panel closed.
struct SavePanelResult {
  std::optional<QString> path;
  bool checked = false;

  bool operator==(const SavePanelResult&) const = default;
};

class Dialogs {
 public:
  // What runAlert answers when no button was chosen.
  static constexpr int noButton = -1;
  // The responses an alert ends with: the first button's, each next one
  // counting up, and that of an alert ended from code.
  static constexpr int firstButtonResponse = 1000;
  static constexpr int abortResponse = -1001;
  static constexpr int buttonResponse(int button) { return firstButtonResponse + button; }
  // The button index of a response; noButton for the abort response.
  static constexpr int buttonOfResponse(int response) {
    return response >= firstButtonResponse ? response - firstButtonResponse : noButton;
  }

  virtual ~Dialogs() = default;

  // The installed instance; the widgets one unless a test installed another.
  static Dialogs& shared();
  // Installs `dialogs` as the shared instance (null: the widgets one again)
  // and hands back the one it replaces, if it was installed this way.
  static std::unique_ptr<Dialogs> install(std::unique_ptr<Dialogs> dialogs);

  // An application-modal alert: the index of the chosen button, or noButton.
  virtual int runAlert(const AlertSpec& spec) = 0;
  // A window-modal alert on `window` (application-modal when null), a
  // dialog whose parent is `window`; returns at once and hands the chosen
  // button's index to `completion` later (noButton when ended from code
  // with abortResponse). A second alert on the same window waits until the
  // first has ended.
  virtual AlertHandle beginAlert(QWidget* window, const AlertSpec& spec,
                                 std::function<void(int button)> completion) = 0;
  // An application-modal open panel: the chosen paths, empty when cancelled.
  virtual QStringList runOpenPanel(const OpenPanelSpec& spec) = 0;
  // A window-modal open panel on `window` (application-modal when null);
  // returns at once and hands the chosen paths (empty when cancelled) to
  // `completion` later.
  virtual void beginOpenPanel(QWidget* window, const OpenPanelSpec& spec,
                              std::function<void(const QStringList& paths)> completion) = 0;
  // An application-modal save panel.
  virtual SavePanelResult runSavePanel(const SavePanelSpec& spec) = 0;
  // A window-modal save panel on `window` (application-modal when null);
  // returns at once and hands the answer to `completion` later.
  virtual void beginSavePanel(QWidget* window, const SavePanelSpec& spec,
                              std::function<void(const SavePanelResult&)> completion) = 0;
  // The print panel, window-modal on `window`, setting up `printer` (which
  // must outlive the panel); returns at once and hands `completion` whether
  // the user chose to print.
  virtual void beginPrintPanel(QWidget* window, QPrinter* printer, std::function<void(bool accepted)> completion) = 0;
  // The open panels showing now.
  virtual QList<QWidget*> openPanels() const = 0;
  // Cancels every open panel.
  virtual void closeOpenPanels() = 0;
};

// The alert's button titles: the given ones, or one localised "OK".
QStringList alertButtons(const AlertSpec& spec);

class WidgetDialogs : public Dialogs {
 public:
  int runAlert(const AlertSpec& spec) override;
  AlertHandle beginAlert(QWidget* window, const AlertSpec& spec, std::function<void(int button)> completion) override;
  QStringList runOpenPanel(const OpenPanelSpec& spec) override;
  void beginOpenPanel(QWidget* window, const OpenPanelSpec& spec,
                      std::function<void(const QStringList& paths)> completion) override;
  SavePanelResult runSavePanel(const SavePanelSpec& spec) override;
  void beginSavePanel(QWidget* window, const SavePanelSpec& spec,
                      std::function<void(const SavePanelResult&)> completion) override;
  void beginPrintPanel(QWidget* window, QPrinter* printer, std::function<void(bool accepted)> completion) override;
  QList<QWidget*> openPanels() const override;
  void closeOpenPanels() override;

  // Whether a modal alert or panel of this instance is running.
  bool isRunningModal() const { return runningModal_; }

 private:
  struct WaitingAlert;
  void showAlert(QWidget* window, std::shared_ptr<WaitingAlert> alert);
  void alertEnded(QWidget* window);

  bool runningModal_ = false;
  QList<QPointer<QWidget>> panels_;
  // Per window, the alert shown first and those waiting behind it.
  std::vector<std::pair<QPointer<QWidget>, std::vector<std::shared_ptr<WaitingAlert>>>> windowAlerts_;
};

}  // namespace nv::platform
