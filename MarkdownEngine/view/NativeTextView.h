#pragma once
// The editor's text view: a TextView with the state the styling and the
// drawing read — the configuration in force, the body font, the overscroll
// limits copied from the configuration, and the view's layout bridge.
#include <QFont>
#include <memory>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "Platform/textview/TextView.h"

namespace nv {

class LayoutBridge;

class NativeTextView : public platform::TextView {
  Q_OBJECT

 public:
  explicit NativeTextView(QWidget* parent = nullptr);
  ~NativeTextView() override;

  const MarkdownEditorConfiguration& configuration() const { return configuration_; }
  // Stores the configuration and copies its overscroll limits.
  void setConfiguration(const MarkdownEditorConfiguration& configuration);

  QFont baseFont = defaultTextFont();
  double overscrollPercent = 0;
  double maxOverscrollPoints = 0;
  double minOverscrollPoints = 0;
  // Owned by the editor's coordinator; empty once it is gone.
  std::weak_ptr<LayoutBridge> layoutBridge;

 private:
  MarkdownEditorConfiguration configuration_ = MarkdownEditorConfiguration::defaults();
};

}  // namespace nv
