#pragma once
// The questions a document file asks its user: an alert with buttons and the
// save panel. Each answers through its completion; a window's document asks
// window-modally, a document without a window application-modally.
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
  // itself asks before replacing an existing file.
  virtual void savePanel(const QString& suggestedName, std::function<void(std::optional<QString>)> completion) = 0;
};

// QMessageBox and QFileDialog, sheet-like on `window` when there is one.
class WidgetDocumentPrompts : public DocumentPrompts {
 public:
  explicit WidgetDocumentPrompts(QWidget* window = nullptr) : window_(window) {}
  void setWindow(QWidget* window) { window_ = window; }

  void alert(const DocumentAlert& alert, std::function<void(int button)> completion) override;
  void savePanel(const QString& suggestedName, std::function<void(std::optional<QString>)> completion) override;

 private:
  QWidget* window_;
};

}  // namespace nv
