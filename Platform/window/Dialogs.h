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

  bool operator==(const AlertSpec&) const = default;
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
  // What the panel is for: its title and a line inside it.
  QString message;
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

  virtual ~Dialogs() = default;

  // The installed instance; the widgets one unless a test installed another.
  static Dialogs& shared();
  // Installs `dialogs` as the shared instance (null: the widgets one again)
  // and hands back the one it replaces, if it was installed this way.
  static std::unique_ptr<Dialogs> install(std::unique_ptr<Dialogs> dialogs);

  // An application-modal alert: the index of the chosen button, or noButton.
  virtual int runAlert(const AlertSpec& spec) = 0;
  // A window-modal alert on `window` (application-modal when null); returns
  // at once and hands the chosen button's index to `completion` later.
  virtual void beginAlert(QWidget* window, const AlertSpec& spec, std::function<void(int button)> completion) = 0;
  // An application-modal open panel: the chosen paths, empty when cancelled.
  virtual QStringList runOpenPanel(const OpenPanelSpec& spec) = 0;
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
  void beginAlert(QWidget* window, const AlertSpec& spec, std::function<void(int button)> completion) override;
  QStringList runOpenPanel(const OpenPanelSpec& spec) override;
  SavePanelResult runSavePanel(const SavePanelSpec& spec) override;
  void beginSavePanel(QWidget* window, const SavePanelSpec& spec,
                      std::function<void(const SavePanelResult&)> completion) override;
  void beginPrintPanel(QWidget* window, QPrinter* printer, std::function<void(bool accepted)> completion) override;
  QList<QWidget*> openPanels() const override;
  void closeOpenPanels() override;

  // Whether a modal alert or panel of this instance is running.
  bool isRunningModal() const { return runningModal_; }

 private:
  bool runningModal_ = false;
  QList<QPointer<QWidget>> panels_;
};

}  // namespace nv::platform
