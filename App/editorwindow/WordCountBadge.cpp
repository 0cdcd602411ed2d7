// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/WordCountBadge.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/StatisticsModel.h"
#include "App/editorwindow/WordCountText.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

// Closing the popup in any way turns the details off.
class DetailsPopup : public QFrame {
 public:
  // The popup holds the presentation only to write the setting back when it hides.
  DetailsPopup(EditorPresentation& presentation, QWidget* parent)
      : QFrame(parent, Qt::Popup), presentation_(&presentation) {
    // A click on the badge that closes the popup does not reopen it.
    setAttribute(Qt::WA_NoMouseReplay);
    // close() deletes the popup later through the event loop, and the badge's QPointer popup_ then
    // turns null by itself, so nothing has to reset it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
  }

  // Closes without touching the setting, as when the badge goes away.
  void dismissQuietly() {
    // With the pointer cleared, hideEvent finds no presentation to write to and
    // showsWordCountDetails stays as it was.
    presentation_ = nullptr;
    // The popup must come from new, and the caller may not touch it after this call.
    delete this;
  }

 protected:
  void hideEvent(QHideEvent* event) override {
    QFrame::hideEvent(event);
    // Runs for a click outside as well as for close(). When refresh closes the popup because the
    // setting is already off, this only stores false again.
    if (presentation_) presentation_->setShowsWordCountDetails(false);
  }

 private:
  // Turns null if the presentation is destroyed while the popup is still open.
  QPointer<EditorPresentation> presentation_;
};

// The system font, whose digits are of equal width in the desktop fonts.
QFont digitsFont(double points) {
  QFont font;
  font.setPointSizeF(points);
  return font;
}

}  // namespace

// The model and the presentation are kept by reference, so both must outlive the badge. A
// didChange from either runs refresh, while theme and appearance changes only recolour the label.
WordCountBadge::WordCountBadge(StatisticsModel& model, EditorPresentation& presentation, MenuAnchor::Box& region,
                               QWidget* parent)
    : FloatingChrome(ChromeSize::capsule, 0, nullptr, parent), model_(model), presentation_(presentation) {
  setObjectName(QStringLiteral("wordCountBadge"));
  setToolTip(QCoreApplication::translate("WordCountBadge", "Word Count"));
  setAccessibleName(QCoreApplication::translate("WordCountBadge", "Word Count"));
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  label_ = new QLabel(this);
  label_->setFont(digitsFont(11));
  // Mouse events pass through the label to the badge, which handles the click and the hover
  // itself.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->addWidget(label_);
  // The anchor is a child outside the layout, so resizeEvent has to give it its geometry.
  anchor_ = new MenuAnchor(region, this);
  connect(&model_, &platform::ObservableObject::didChange, this, [this] { refresh(); });
  connect(&presentation_, &platform::ObservableObject::didChange, this, [this] { refresh(); });
  connect(theme(), &CurrentTheme::changed, this, [this] { showLabelColour(); });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          [this] { showLabelColour(); });
  showLabelColour();
  // The badge is not visible yet, so this sets only the text; a popup whose setting is already on
  // opens from showEvent.
  refresh();
}

// The popup is a child and the base destructor would delete it too, but dismissing it here clears
// its presentation first. The cast holds because showDetails, the one place that sets popup_,
// stores a DetailsPopup.
WordCountBadge::~WordCountBadge() {
  // Closing with the badge is no dismissal by the user.
  if (popup_) static_cast<DetailsPopup*>(popup_.data())->dismissQuietly();
}

QString WordCountBadge::countText(const MarkdownTextStatistics& statistics) { return wordCountText(statistics); }

// Brings the text and the popup in line with the model and the setting. It may run at any time, as
// it acts only on differences.
void WordCountBadge::refresh() {
  const QString text = countText(model_.value());
  setAccessibleDescription(text);
  // An unchanged text skips the resize, so a change elsewhere in the model or presentation does
  // not disturb the layout.
  if (text != label_->text()) {
    label_->setText(text);
    adjustSize();
  }
  // A hidden badge never opens the popup, even with the setting on; the refresh in showEvent
  // catches up.
  const bool open = presentation_.showsWordCountDetails() && isVisible();
  if (open && !popup_) showDetails();
  // close() ends in the popup's hideEvent, which turns the setting off. For a hidden badge the
  // popup is therefore left to the badge's own hideEvent, which keeps the setting.
  if (!open && popup_ && isVisible()) popup_->close();
}

// Builds a new popup from the current statistics each time it opens, sizes and places it, then
// shows it.
void WordCountBadge::showDetails() {
  const MarkdownTextStatistics& statistics = model_.value();
  auto* popup = new DetailsPopup(presentation_, this);
  popup->setObjectName(QStringLiteral("wordCountDetails"));
  // The theme's surface and text colours, as on the badge.
  const WindowStyle& style = this->style();
  QPalette colours = popup->palette();
  colours.setColor(QPalette::Window, barColor(style.surface, this));
  colours.setColor(QPalette::WindowText, barColor(style.text, this));
  // The placeholder role merely carries the secondary colour to the row labels, which read it back
  // below.
  colours.setColor(QPalette::PlaceholderText, barColor(style.secondaryText, this));
  popup->setPalette(colours);
  popup->setAutoFillBackground(true);
  auto* grid = new QGridLayout(popup);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(6);
  const QLocale locale;
  const QList<std::pair<QString, QString>> rows{
      {QCoreApplication::translate("WordCountBadge", "Words"), locale.toString(statistics.words)},
      {QCoreApplication::translate("WordCountBadge", "Characters"), locale.toString(statistics.characters)},
      {QCoreApplication::translate("WordCountBadge", "Reading Time"), readingTimeText(statistics.readingMinutes())}};
  for (int i = 0; i < rows.size(); ++i) {
    auto* label = new QLabel(rows[i].first, popup);
    QPalette secondary = colours;
    secondary.setColor(QPalette::WindowText, colours.color(QPalette::PlaceholderText));
    label->setPalette(secondary);
    label->setFont(digitsFont(12));
    auto* value = new QLabel(rows[i].second, popup);
    // The index follows the order of rows: 0 is words, 1 characters, 2 reading time. Reordering
    // the rows changes which value a name finds.
    value->setObjectName(QStringLiteral("wordCountDetailsValue%1").arg(i));
    value->setFont(digitsFont(12));
    grid->addWidget(label, i, 0, Qt::AlignLeading);
    grid->addWidget(value, i, 1, Qt::AlignLeading);
  }
  // The size must be settled before placement, which reads the popup's width and height.
  popup->adjustSize();
  // Below the badge, above it when the screen has no room there.
  const QRect badge(mapToGlobal(QPoint(0, 0)), size());
  // For a badge at (500, 700) of 80 by 24, center x is 539 and bottom 723, so a popup of 200 by
  // 100 goes to (439, 727). If the room ends at 767, 727 + 100 is too low and y becomes 700 - 4 -
  // 100 = 596.
  QPoint at(badge.center().x() - popup->width() / 2, badge.bottom() + 4);
  if (const QScreen* screen = this->screen()) {
    const QRect room = screen->availableGeometry();
    if (at.y() + popup->height() > room.bottom()) at.setY(badge.top() - 4 - popup->height());
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; a popup wider than the room starts at its left edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
  }
  popup->move(at);
  // Stored before show(), so that a refresh arriving meanwhile finds a popup and does not build a
  // second.
  popup_ = popup;
  popup->show();
}

// The theme's text colours over its surface: primary while hovered, else secondary.
void WordCountBadge::showLabelColour() {
  QPalette palette = label_->palette();
  const WindowStyle style = theme()->style();
  palette.setColor(QPalette::WindowText, barColor(hovered_ ? style.text : style.secondaryText, this));
  label_->setPalette(palette);
}

void WordCountBadge::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return FloatingChrome::mousePressEvent(event);
  // The click only flips the setting; the popup opens or closes when the presentation's didChange
  // reaches refresh.
  presentation_.setShowsWordCountDetails(!presentation_.showsWordCountDetails());
  event->accept();
}

void WordCountBadge::enterEvent(QEnterEvent* event) {
  FloatingChrome::enterEvent(event);
  hovered_ = true;
  showLabelColour();
}

void WordCountBadge::leaveEvent(QEvent* event) {
  FloatingChrome::leaveEvent(event);
  hovered_ = false;
  showLabelColour();
}

void WordCountBadge::resizeEvent(QResizeEvent* event) {
  FloatingChrome::resizeEvent(event);
  // The anchor covers the whole badge and is lowered so that it stays behind the label.
  anchor_->setGeometry(rect());
  anchor_->lower();
}

void WordCountBadge::showEvent(QShowEvent* event) {
  FloatingChrome::showEvent(event);
  // isVisible() is already true here, so a setting that was left on opens the popup again.
  refresh();
}

// Hiding the badge leaves the presentation's setting as it was.
void WordCountBadge::hideEvent(QHideEvent* event) {
  FloatingChrome::hideEvent(event);
  if (popup_) static_cast<DetailsPopup*>(popup_.data())->dismissQuietly();
}

}  // namespace nv
