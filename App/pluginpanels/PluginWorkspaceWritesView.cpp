// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginWorkspaceWritesView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "App/pluginpanels/PluginPanelParts.h"
#include "App/pluginpanels/PluginPlainText.h"
#include "Editor/plugins/PluginTextRules.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

using WritesReview = PluginWorkspaceAccess::Review;

// Lays out a plugin's proposed file writes for the reader to judge, and sends the answer to the
// panel's model as a cancel or apply event; it writes no file itself. The constructor resolves the
// theme's colours once and passes them down to addWritesRow(), which stacks each write's path, any
// name warnings, and then either a text diff or a before and after pair of images. Nothing here
// listens for later appearance changes, so a view keeps the colours it was built with.
constexpr int writesRowSpacing = 12;
constexpr int writesColumnSpacing = 12;
constexpr int writesColumnLineSpacing = 6;
constexpr double writesThumbnailWidth = 256;
constexpr double writesThumbnailHeight = 144;

// A thumbnail at the largest size that fits within 256 × 144 points and its
// width, proportions kept, small images scaled up; drawn at the top left.
class WriteThumbnail : public QWidget {
 public:
  // The ignored width leaves the horizontal size to the column instead of the image, and the
  // height then follows from the width granted. The policy is a copy, so the height-for-width flag
  // has to be set before it is handed over.
  WriteThumbnail(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setObjectName(QStringLiteral("thumbnail"));
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  // The smaller of the two ratios wins, so neither side leaves the box. At width 300 the box is
  // 256 wide: a 1920 × 1080 image becomes 256 × 144, and a 100 × 100 one grows by 1.44 to 144 ×
  // 144. At width 128 the first shrinks to 128 × 72. A null image gives an invalid size before any
  // division by zero; a negative width counts as zero.
  QSizeF fitted(int width) const {
    if (image_.isNull() || image_.width() <= 0 || image_.height() <= 0) return {};
    const double boxWidth = std::min(writesThumbnailWidth, double(std::max(width, 0)));
    const double scale = std::min(boxWidth / image_.width(), writesThumbnailHeight / image_.height());
    return {image_.width() * scale, image_.height() * scale};
  }

  bool hasHeightForWidth() const override { return true; }
  // Rounded up so that a fractional last row is not cut: a 1000 × 333 image at width 256 is 85.248
  // high and reserves 86.
  int heightForWidth(int width) const override { return int(std::ceil(fitted(width).height())); }
  QSize sizeHint() const override { return fitted(int(writesThumbnailWidth)).toSize(); }
  // Lets a narrow panel squeeze the thumbnail below its preferred width; fitted() then scales the
  // image down to match.
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Uses the same fitted() as the height calculation, so the picture fills the height reserved
    // for it at this width.
    painter.drawImage(QRectF(QPointF(0, 0), fitted(width())), image_);
  }

 private:
  QImage image_;
};

// Colours already resolved for one appearance, so the helpers below need neither the theme nor a
// widget to look them up.
struct WritesColors {
  QColor text;
  QColor secondaryText;
  QColor field;
};

QFont writesPathFont() {
  QFont font = platform::textStyleFont(platform::TextStyle::callout);
  font.setWeight(QFont::DemiBold);
  return font;
}

QLabel* writesCaptionLabel(const QString& text, const WritesColors& colors, QWidget* parent) {
  QLabel* label = makePanelLabel(text, platform::textStyleFont(platform::TextStyle::caption), parent);
  setPanelLabelColor(*label, colors.secondaryText);
  // A narrow column wraps its caption rather than cutting it.
  label->setWordWrap(true);
  return label;
}

// One side of an image write: its label, its pixel size and its thumbnail.
QWidget* writesImageColumn(const QString& label, const std::optional<WritesReview::ImageSize>& size,
                           const std::optional<QImage>& thumbnail, const WritesColors& colors, QWidget* parent) {
  // With its own preferred width ignored, a column takes its share from the stretch factors in
  // addWritesRow(), so a long caption on one side does not squeeze the other. Its height depends
  // on its width because the captions wrap and the thumbnail scales.
  auto* column = new QWidget(parent);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  column->setSizePolicy(policy);
  auto* lines = new QVBoxLayout(column);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(writesColumnLineSpacing);
  auto* caption = new QHBoxLayout;
  caption->setContentsMargins(0, 0, 0, 0);
  caption->addWidget(writesCaptionLabel(label, colors, column), 0, Qt::AlignVCenter);
  // Size and thumbnail are independent: either may be absent, and a column with neither still
  // shows its label, as for a new file.
  if (size) {
    caption->addWidget(writesCaptionLabel(QCoreApplication::translate("PluginWorkspaceWritesView", "%1 × %2 pixels")
                                              .arg(size->width)
                                              .arg(size->height),
                                          colors, column),
                       0, Qt::AlignVCenter);
  }
  caption->addStretch(1);
  lines->addLayout(caption);
  if (thumbnail) lines->addWidget(new WriteThumbnail(*thumbnail, column));
  // Takes up spare height below, so the caption and thumbnail stay together at the top.
  lines->addStretch(1);
  return column;
}

void addWritesRow(QVBoxLayout& stack, const WritesReview& review, const WritesColors& colors, QWidget* parent) {
  QLabel* path = makePanelLabel(review.path, writesPathFont(), parent);
  path->setObjectName(QStringLiteral("path"));
  setPanelLabelColor(*path, colors.text);
  stack.addWidget(path);
  // A new name the reader could take for an existing one.
  const auto warnLookalike = [&](const QString& text) {
    QLabel* warning = writesCaptionLabel(text, colors, parent);
    warning->setObjectName(QStringLiteral("lookalike"));
    // Replaces the secondary colour set by writesCaptionLabel(), so that a warning stands out from
    // ordinary captions.
    setPanelLabelColor(*warning, colors.text);
    stack.addWidget(warning);
  };
  if (review.lookalikeOf) {
    warnLookalike(
        QCoreApplication::translate("PluginWorkspaceWritesView",
                                    "Looks like the existing \u201C%1\u201D: the names differ only in letter "
                                    "case or in how their accents are encoded, and the folder will hold both.")
            .arg(shownWithEscapes(*review.lookalikeOf)));
  }
  // Checked separately from the case above, so one write can carry both warnings, each naming its
  // own existing file.
  if (review.confusableWith) {
    warnLookalike(QCoreApplication::translate("PluginWorkspaceWritesView",
                                              "Looks like the existing \u201C%1\u201D: the names differ only in "
                                              "characters that look alike, and the folder will hold both.")
                      .arg(shownWithEscapes(*review.confusableWith)));
  }
  // The presence of a diff, not its content, marks a text document. An empty diff still takes this
  // branch: a new empty document shows its path and "New file" but no diff box, and never reaches
  // the image columns.
  if (review.documentDiff) {
    // Tests whether a size is held, not its value: an existing file of zero bytes is not called
    // new.
    if (!review.beforeBytes)
      stack.addWidget(
          writesCaptionLabel(QCoreApplication::translate("PluginWorkspaceWritesView", "New file"), colors, parent));
    if (!review.documentDiff->isEmpty()) {
      auto* diff = new PluginPlainText(parent);
      diff->setObjectName(QStringLiteral("diff"));
      // A fixed height keeps one long diff from pushing the other writes far down the list.
      diff->setFixedHeight(PluginWorkspaceWritesView::diffHeight);
      diff->setText(*review.documentDiff);
      diff->setColors(colors.field, colors.text);
      // The callback returns false each time, so this view never grants a copy of the diff.
      diff->setAuthorizeCopy([] { return false; });
      stack.addWidget(diff);
    }
    return;
  }
  auto* images = new QWidget(parent);
  images->setObjectName(QStringLiteral("images"));
  auto* columns = new QHBoxLayout(images);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(writesColumnSpacing);
  // The byte count is passed as the translation's number, which fills in %n and lets a language
  // choose its plural form.
  const QString before = review.beforeBytes
                             ? QCoreApplication::translate("PluginWorkspaceWritesView", "Existing file: %n byte(s)",
                                                           nullptr, int(*review.beforeBytes))
                             : QCoreApplication::translate("PluginWorkspaceWritesView", "New file");
  // Both columns have stretch 1 and so share the width equally; top alignment keeps their captions
  // level when the thumbnails differ in height.
  columns->addWidget(writesImageColumn(before, review.beforeImageSize, review.beforeThumbnail, colors, images), 1,
                     Qt::AlignTop);
  columns->addWidget(
      writesImageColumn(QCoreApplication::translate("PluginWorkspaceWritesView", "Proposed file: %n byte(s)", nullptr,
                                                    int(review.afterBytes)),
                        review.afterImageSize, review.afterThumbnail, colors, images),
      1, Qt::AlignTop);
  stack.addWidget(images);
}

}  // namespace

PluginWorkspaceWritesView::PluginWorkspaceWritesView(const QList<WritesReview>& reviews, const WindowStyle& style,
                                                     PluginNativePanel::Model& model, QWidget* parent)
    : QWidget(parent), model_(&model), list_(new QScrollArea(this)) {
  Q_ASSERT(platform::isMainThread());
  const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(parent ? parent : this);
  const WritesColors colors{style.text.resolved(appearance), style.secondaryText.resolved(appearance),
                            style.field.resolved(appearance)};

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QLabel* title = makePanelLabel(QCoreApplication::translate("PluginWorkspaceWritesView", "Review Workspace Changes"),
                                 platform::textStyleFont(platform::TextStyle::headline), this);
  title->setObjectName(QStringLiteral("title"));
  setPanelLabelColor(*title, colors.text);
  layout->addWidget(title);

  list_->setObjectName(QStringLiteral("reviews"));
  list_->setFixedHeight(listHeight);
  list_->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, which lets captions wrap, but does not go below its
  // minimum width; beyond that the list scrolls sideways.
  list_->setWidgetResizable(true);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A path too long for the width scrolls sideways rather than being cut.
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setBackgroundRole(QPalette::NoRole);
  auto* content = new QWidget(list_);
  content->setAutoFillBackground(false);
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(writesRowSpacing);
  for (const WritesReview& review : reviews) addWritesRow(*stack, review, colors, content);
  // Without it, a few short writes would be spread over the list's fixed height instead of staying
  // at the top.
  stack->addStretch(1);
  // Called once the layout is in place, as QScrollArea requires: a layout added afterwards would
  // leave the content invisible. The scroll area owns the content from here on.
  list_->setWidget(content);
  list_->viewport()->setAutoFillBackground(false);
  layout->addWidget(list_);

  QPushButton* cancel = makePanelButton(QCoreApplication::translate("PluginWorkspaceWritesView", "Cancel"), this,
                                        [this] { send(PluginNativePanel::Event::Kind::cancel); });
  cancel->setObjectName(QStringLiteral("cancel"));
  QPushButton* apply = makePanelButton(QCoreApplication::translate("PluginWorkspaceWritesView", "Apply Changes"), this,
                                       [this] { send(PluginNativePanel::Event::Kind::apply); });
  apply->setObjectName(QStringLiteral("apply"));
  layout->addLayout(makePanelButtonRow({cancel, apply}));

  // Escape clicks the cancel button rather than sending an event itself, so both take one path and
  // a disabled button would block the key too. The context limits the shortcut to times when the
  // focus is in this view or a child of it.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, cancel, &QPushButton::click);
}

void PluginWorkspaceWritesView::send(PluginNativePanel::Event::Kind kind) const {
  // With no model the answer is dropped. The event carries only its kind; its other field stays
  // empty.
  if (model_) model_->send(PluginNativePanel::Event{kind, {}});
}

}  // namespace nv
