#pragma once
// The content of the "Plugins" window. This form lists the installed
// plugins by name and version, or says that there are none, and offers
// "Install Plugin…"; it follows the shared plugin controller's list. Its layout fixes the window to the size
// of its content. Main thread only.
#include <QPointer>
#include <QWidget>

class QLabel;

namespace nv {

class PluginManagerView : public QWidget {
 public:
  explicit PluginManagerView(QWidget* parent = nullptr);

  // The text of the list, for the window and its tests.
  QLabel* list() const { return list_; }

 private:
  void showInstalled();

  QLabel* list_;
};

}  // namespace nv
