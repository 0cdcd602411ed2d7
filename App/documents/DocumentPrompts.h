// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions a document file asks its user: an alert with buttons and the
// save panel. Each answers through its completion; a window's document asks
// window-modally, a document without a window application-modally.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace nv {

struct DocumentAlert {
  QString message;
  QString informativeText;
  QStringList buttons;  // the first is the default
  bool operator==(const DocumentAlert&) const = default;
};

class DocumentPrompts {
 public:
  virtual ~DocumentPrompts() = default;
  // `completion` gets the index of the chosen button.
  virtual void alert(const DocumentAlert& alert, std::function<void(int button)> completion) = 0;
  // `completion` gets the chosen path, or nothing when cancelled. The panel
  // starts at `suggestedPath` (its folder and name) and itself asks before
  // replacing an existing file.
  virtual void savePanel(const QString& suggestedPath, std::function<void(std::optional<QString>)> completion) = 0;
  // Ends every alert and panel still open as if the user dismissed it: an
  // alert answers its last button, a panel nothing.
  virtual void dismissAll() {}
  // Ends the open alert asking `alert`, if any, as if the user dismissed it.
  virtual void dismiss(const DocumentAlert& alert) { (void)alert; }
};

// QMessageBox and QFileDialog, sheet-like on `window` when there is one.
class WidgetDocumentPrompts : public DocumentPrompts {
 public:
  explicit WidgetDocumentPrompts(QWidget* window = nullptr) : window_(window) {}
  void setWindow(QWidget* window) { window_ = window; }

  void alert(const DocumentAlert& alert, std::function<void(int button)> completion) override;
  void savePanel(const QString& suggestedPath, std::function<void(std::optional<QString>)> completion) override;
  void dismissAll() override;
  void dismiss(const DocumentAlert& alert) override;

 private:
  QWidget* window_;
  QList<QPointer<QDialog>> open_;
};

}  // namespace nv
