// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/CloudVersionsView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "App/shell/WindowStyleSource.h"
#include "Editor/documents/MarkdownFile.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/text/DateFormatting.h"
#include "Platform/view/ElidedLabel.h"

namespace nv {

namespace {

// Seconds from the Unix epoch to the first instant of 2001, where the
// store's dates count from.
constexpr qint64 storeEpochOffset = 978'307'200;

// The scroll area's ground: a rounded rectangle of one colour.
class VersionsPanel : public QWidget {
 public:
  using QWidget::QWidget;
  // Both are plain fields, so whoever changes them must call update() to have the panel repainted.
  QColor fill;
  double radius = 10;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, fill);
  }
};

}  // namespace

// Shows the disagreeing versions of one document, one at a time, and lets the user copy the text
// of the chosen one. The picker leads to setSelection(), which records the index in selection_,
// and showSelection() then decodes that version and fills the text, date and button. applyStyle()
// runs after each selection and each style change, because the text colour depends on both. The
// dialog only reads the versions; it offers no way to choose a winner.
CloudVersionsView::CloudVersionsView(CloudConflict conflict, platform::UserDefaults* suite, QWidget* parent)
    : QDialog(parent),
      conflict_(std::move(conflict)),
      styles_(new WindowStyleSource(suite, this)),
      title_(new QLabel(QCoreApplication::translate("CloudVersionsView", "Synced Versions"), this)),
      fileLabel_(new platform::ElidedLabel(QFileInfo(conflict_.url).fileName(), Qt::ElideMiddle, this)),
      picker_(new QComboBox(this)),
      date_(new QLabel(this)),
      panel_(new VersionsPanel(this)),
      scroll_(new QScrollArea(panel_)),
      content_(new QLabel),
      copy_(new QPushButton(QCoreApplication::translate("CloudVersionsView", "Copy Version"), this)),
      close_(new QPushButton(QCoreApplication::translate("CloudVersionsView", "Close"), this)) {
  Q_ASSERT(conflict_.versions.size() >= 2);
  setObjectName(QStringLiteral("cloudVersionsView"));
  setWindowTitle(QCoreApplication::translate("CloudVersionsView", "Synced Versions"));
  setMinimumSize(460, 320);
  resize(560, 400);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  QFont headline = title_->font();
  headline.setWeight(QFont::Bold);
  title_->setFont(headline);
  column->addWidget(title_);
  column->addWidget(fileLabel_);

  auto* pickerRow = new QHBoxLayout;
  picker_->setAccessibleName(QCoreApplication::translate("CloudVersionsView", "Synced Versions"));
  // Items stand in the order of the versions, so a picker index is also a version index, while the
  // labels count from 1. Filling the picker before its signal is connected keeps the first item's
  // automatic selection from reaching setSelection().
  for (qsizetype i = 0; i < conflict_.versions.size(); ++i)
    picker_->addItem(QCoreApplication::translate("CloudVersionsView", "Version %1").arg(i + 1), int(i));
  pickerRow->addWidget(picker_);
  pickerRow->addStretch(1);
  date_->setTextFormat(Qt::PlainText);
  pickerRow->addWidget(date_);
  column->addLayout(pickerRow);

  auto* panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // A scroll bar that is always present keeps the text width, and so the wrapping, the same for
  // short and long versions. Wrapped lines need no horizontal bar.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport and the label leave their backgrounds unpainted so that the rounded panel behind
  // them shows through.
  scroll_->viewport()->setAutoFillBackground(false);
  content_->setAutoFillBackground(false);
  // Document text may contain markup; as plain text it appears literally instead of being
  // rendered.
  content_->setTextFormat(Qt::PlainText);
  content_->setWordWrap(true);
  content_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  content_->setContentsMargins(12, 12, 12, 12);
  content_->setObjectName(QStringLiteral("cloudVersionContent"));
  scroll_->setWidget(content_);
  panelLayout->addWidget(scroll_);
  column->addWidget(panel_, 1);

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(copy_);
  buttonRow->addStretch(1);
  buttonRow->addWidget(close_);
  column->addLayout(buttonRow);
  // Buttons in a dialog are auto-default unless told otherwise, and Return could then trigger a
  // copy or close the dialog.
  copy_->setAutoDefault(false);
  close_->setAutoDefault(false);

  connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The combo box reports -1 when it has no current item.
    if (index >= 0) setSelection(index);
  });
  connect(copy_, &QPushButton::clicked, this, &CloudVersionsView::copyVersion);
  // Escape rejects the dialog as "Close" does.
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(styles_, &WindowStyleSource::changed, this, &CloudVersionsView::applyStyle);
  applyStyle();
  showSelection();
}

void CloudVersionsView::setSelection(int index) {
  if (index < 0 || index >= conflict_.versions.size()) return;
  // Must be worked out before selection_ changes; it decides below whether the view scrolls back
  // to the top.
  const bool moved = index != selection_;
  selection_ = index;
  // Moving the picker emits its signal and enters this method again. By then selection_ and the
  // picker both hold the new index, so the nested call just refreshes and stops.
  if (picker_->currentIndex() != index) picker_->setCurrentIndex(index);
  showSelection();
  if (moved) scroll_->verticalScrollBar()->setValue(0);
}

std::optional<QString> CloudVersionsView::selectedText() const {
  const auto decoded = MarkdownFile::decode(conflict_.versions[selection_].data);
  // Undecodable and empty versions both count as having no text, which is what copying and the
  // text colour go by.
  if (!decoded || decoded.value().isEmpty()) return std::nullopt;
  return decoded.value();
}

void CloudVersionsView::copyVersion() {
  const std::optional<QString> text = selectedText();
  // Leaving before the pasteboard is cleared preserves what the user had there.
  if (!text) return;
  platform::Pasteboard pasteboard = platform::Pasteboard::general();
  pasteboard.clearContents();
  auto item = std::make_unique<platform::PasteboardItem>();
  item->setStringForType(QStringLiteral("text/plain"), *text);
  pasteboard.writeItem(std::move(item));
}

void CloudVersionsView::showSelection() {
  const CloudDocumentVersion& version = conflict_.versions[selection_];
  // Decoded afresh each time it is shown.
  const auto decoded = MarkdownFile::decode(version.data);
  // Three cases follow: text, a version that decodes to nothing, and one that cannot be decoded.
  // Only the first can be selected and copied; the others show a message in the dialog's own font.
  const bool hasText = decoded && !decoded.value().isEmpty();
  if (hasText) {
    content_->setText(decoded.value());
  } else if (decoded) {
    content_->setText(QCoreApplication::translate("CloudVersionsView", "This version is empty."));
  } else {
    content_->setText(MarkdownFileErrorInfo::localizedDescription(decoded.error()));
  }
  content_->setTextInteractionFlags(hasText ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                            : Qt::NoTextInteraction);
  content_->setFont(hasText ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font());
  copy_->setEnabled(hasText);
  if (version.modified) {
    // The stored date counts seconds from 2001 and may have a fraction. For 0.5 the sum is
    // 978307200.5, which becomes 978307200500 milliseconds, half a second into 2001 in UTC.
    // Multiplying before the cast keeps the fraction.
    const auto moment = QDateTime::fromMSecsSinceEpoch(qint64((*version.modified + storeEpochOffset) * 1000.0));
    date_->setText(platform::dateformat::format(moment, u"yMMMdjmm"));
  } else {
    date_->clear();
  }
  date_->setVisible(version.modified.has_value());
  // The content's colour depends on whether this version has text, so a new selection needs
  // restyling even when the style is unchanged.
  applyStyle();
}

void CloudVersionsView::applyStyle() {
  const WindowStyle style = styles_->style();
  const QColor text = WindowStyleSource::resolved(style.text, this);
  const QColor secondary = WindowStyleSource::resolved(style.secondaryText, this);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, WindowStyleSource::resolved(style.background, this));
  colours.setColor(QPalette::WindowText, text);
  colours.setColor(QPalette::Text, text);
  colours.setColor(QPalette::Highlight, WindowStyleSource::resolved(style.accent, this));
  // The dialog's palette is set first because its children inherit from it; the labels below then
  // replace only their WindowText colour.
  setPalette(colours);
  setAutoFillBackground(true);
  for (QLabel* secondaryLabel : {fileLabel_, date_}) {
    QPalette labelColours = secondaryLabel->palette();
    labelColours.setColor(QPalette::WindowText, secondary);
    secondaryLabel->setPalette(labelColours);
  }
  QPalette contentColours = content_->palette();
  // Messages standing in for text take the secondary colour, to set them apart from document
  // content.
  contentColours.setColor(QPalette::WindowText, selectedText() ? text : secondary);
  content_->setPalette(contentColours);
  // The cast holds because the constructor always makes panel_ a VersionsPanel.
  auto* panel = static_cast<VersionsPanel*>(panel_);
  panel->fill = WindowStyleSource::resolved(style.control, this);
  panel->radius = style.radius;
  panel->update();
}

}  // namespace nv
