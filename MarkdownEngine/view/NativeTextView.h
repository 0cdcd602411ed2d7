#pragma once
// The editor's text view: a TextView with the state the styling and the
// drawing read — the configuration in force, the body font, the overscroll
// limits copied from the configuration, and the view's layout bridge.
#include <QFont>
#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/view/HeadingFolds.h"
#include "Platform/textview/TextView.h"

namespace nv {

class LayoutBridge;
class ViewportLayout;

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

  // Viewport-only layout (NativeTextViewViewport.cpp). The viewport layout,
  // made on first use, manages the frame's height from then on.
  ViewportLayout& viewportLayout();
  HeadingFolds headingFolds;
  // The text's estimated height with the insets, and the overscroll below it.
  qreal baseContentHeight = 0;
  qreal activeBottomOverscroll = 0;
  // Files dropped on the editor's document.
  std::function<void(const QList<QUrl>& files)> onOpenFiles;
  // Lays out around the visible area and re-applies the frame.
  void refreshViewportLayout();
  // Sizes the frame to the content height less the viewport layout's slide (at least 1).
  void applyManagedFrameSize(qreal width);
  // The fold whose hidden body holds `offset` (the end of a text ending inside one counts).
  std::optional<HeadingFold> hiddenFold(qsizetype offset) const;
  // Lays out the range's paragraph through the viewport layout before revealing it.
  void scrollRangeToVisible(platform::Range range) override;

 private:
  MarkdownEditorConfiguration configuration_ = MarkdownEditorConfiguration::defaults();
  std::unique_ptr<ViewportLayout> viewportLayout_;
};

}  // namespace nv
