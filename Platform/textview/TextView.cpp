// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/textview/TextView.h"

#include <QApplication>
#include <QFontDatabase>
#include <limits>

#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/textview/ContinuousSpelling.h"
#include "Platform/textview/TextViewAccessible.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/textview/TextViewPrivate.h"
#include "Platform/view/ScrollView.h"

namespace nv::platform {

// Sets up the text view and holds its basic state, geometry and focus handling. The constructor
// creates the storage, layout, frame view and undo manager and joins them by signals: a processed
// storage edit settles the selection and then the layout, and layout changes come back as
// repaints. The geometry methods work in two modes, asking the frame view inside a scroll view and
// using the widget's own rectangle otherwise. Drawing, keys and selection logic are reached
// through calls such as setSelectedRanges and updateIndicatorsNow.
TextView::TextView(QWidget* parent) : QWidget(parent) {
  storage_ = new TextStorage(this);
  layout_ = new LayoutManager(this);
  layout_->setTextStorage(storage_);
  storage_->addClient(this);
  textContainer().setTextView(this);
  textContainer().setWidthTracksTextView(true);
  frameView_ = new TextViewFrame(this);
  ownUndo_ = new UndoManager(this);

  typingAttributes_ =
      AttributeDict{{AttrKey::font, defaultTextFont()},
                    {AttrKey::foregroundColor, QVariant::fromValue(Color::system(SystemColor::textColor))}};
  selectedTextAttributes_ = AttributeDict{
      {AttrKey::backgroundColor, QVariant::fromValue(Color::system(SystemColor::selectedTextBackgroundColor))}};
  markedTextAttributes_ = AttributeDict{{AttrKey::underlineStyle, 1}};
  linkTextAttributes_ =
      AttributeDict{{AttrKey::foregroundColor, QVariant::fromValue(Color::system(SystemColor::linkColor))},
                    {AttrKey::underlineStyle, 1},
                    {AttrKey::cursor, int(Qt::PointingHandCursor)}};

  // The order matters: the mapped selection is applied first, so it already refers to the new text
  // when afterEditProcessed lays out what the edit touched.
  connect(storage_, &TextStorage::didProcessEditing, this, [this] {
    applyMappedSelection();
    afterEditProcessed();
  });
  connect(layout_, &LayoutManager::usedHeightChanged, this, [this] { sizeToUsedHeight(); });
  // Inside a scroll view the document passes appearance changes on; on its own the view listens itself.
  connect(&EffectiveAppearance::instance(), &EffectiveAppearance::changed, this, [this] {
    if (!enclosingScrollView()) viewDidChangeEffectiveAppearance();
  });
  // Text below the shown part can change without a repaint: styling a long
  // text's far parts at idle would otherwise redraw the view each time.
  connect(layout_, &LayoutManager::layoutInvalidated, this, [this](Range range) { noteLayoutInvalidated(range); });
  // Rendering attributes change how text is drawn and not its height, so nothing below moves. The
  // infinite movedFrom limits the redraw to the paragraphs of the range.
  connect(layout_, &LayoutManager::renderingAttributesChanged, this, [this](Range range) {
    if (!layout_->isPastViewport(range)) setNeedsDisplayForParagraphs(range, std::numeric_limits<qreal>::infinity());
  });
  connect(layout_, &LayoutManager::viewportLayoutRequested, this, [this] { update(); });

  auto* caret = new CaretIndicator(this);
  // The margin of one unit covers edges that fall between pixels: a caret from x 10 to 11 repaints
  // 9 to 12.
  connect(caret, &CaretIndicator::needsDisplay, this, [this](QRectF r) { setNeedsDisplay(r.adjusted(-1, -1, 1, 1)); });
  indicators_.push_back(caret);
  blinkTimer_.setTimerType(Qt::CoarseTimer);
  // Focus starts and stops this timer. One shared flag makes several carets blink together.
  connect(&blinkTimer_, &QTimer::timeout, this, [this] {
    blinkOn_ = !blinkOn_;
    for (CaretIndicator* indicator : indicators_) setNeedsDisplay(indicator->frame().adjusted(-1, -1, 1, 1));
  });
  autoscrollTimer_.setInterval(50);
  connect(&autoscrollTimer_, &QTimer::timeout, this, [this] { autoscrollTick(); });

  setAttribute(Qt::WA_InputMethodEnabled);
  // With compression Qt may merge queued key presses into one event with longer text, but each key
  // has to pass the change protocol on its own.
  setAttribute(Qt::WA_KeyCompression, false);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking Qt reports moves only while a button is held, and the pointer could not
  // change over links.
  setMouseTracking(true);
  setCursor(Qt::IBeamCursor);
  setAcceptDrops(true);
  accessibility::install();
}

TextView::~TextView() {
  // A view destroyed in the middle of a press must still close the tracking, since no release will
  // reach it.
  if (isTrackingMouse()) Scheduler::instance().endTracking();
  storage_->removeClient(this);
}

TextViewFrame* TextView::frameView() const { return frameView_.data(); }

// --- State

void TextView::setString(const QString& text) {
  // A typed change still waiting is reported while the text it belongs to is in place.
  flushDeferredTextChange();
  ++ownEditDepth_;
  storage_->replaceCharacters(Range(0, storage_->length()), AttributedString(text, typingAttributes_));
  --ownEditDepth_;
  // The mapping, the marked range and the typing record all describe the old text. If the record
  // were kept, the next typed key could coalesce with text that is gone.
  discardMapping();
  marked_ = Range::notFound();
  typingRecord_.reset();
  // The selection collapses to its start, clamped to the new length: a caret at 10 ends at 4 in a
  // text of 4 units and stays at 10 in one of 50.
  setSelectedRanges({Range(std::min(selectedRange().location, storage_->length()), 0)}, affinity_, false);
  updateIndicatorsNow();
}

void TextView::setEditable(bool editable) {
  if (editable_ == editable) return;
  editable_ = editable;
  // Editable implies selectable. Turning editing off leaves the text selectable, while
  // setSelectable(false) also ends editing.
  if (editable) selectable_ = true;
  updateIndicatorsNow();
}

void TextView::setSelectable(bool selectable) {
  selectable_ = selectable;
  if (!selectable) editable_ = false;
}

QFont TextView::textFont() const {
  if (storage_->length() > 0) {
    // The first character speaks for the whole text, even when later runs use other fonts.
    if (auto font = storage_->attributeValue<QFont>(AttrKey::font, 0)) return *font;
  }
  return typingAttributes_.get<QFont>(AttrKey::font).value_or(QFont());
}

QFont TextView::defaultTextFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

void TextView::setTextFont(const QFont& font) {
  typingAttributes_ = typingAttributes_.with(AttrKey::font, font);
  if (storage_->length() > 0) storage_->addAttribute(AttrKey::font, font, Range(0, storage_->length()));
}

// Set again after every key by those who style the text: the same value redraws nothing.
void TextView::setSelectedTextAttributes(const AttributeDict& attributes) {
  if (attributes == selectedTextAttributes_) return;
  selectedTextAttributes_ = attributes;
  update();
}

void TextView::setBackgroundColor(const DynamicColor& color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  update();
}

void TextView::setInsertionPointColor(const DynamicColor& color) {
  if (color == insertionPointColor_) return;
  insertionPointColor_ = color;
  for (CaretIndicator* indicator : indicators_) setNeedsDisplay(indicator->frame().adjusted(-1, -1, 1, 1));
  // The drop location is not one of the indicators, so their rectangles do not cover it.
  if (dropLocation_ != NotFound) update();
}

void TextView::setTextContainerInset(QSizeF inset) {
  inset_ = inset;
  // The size is the same, but setting it again sends it through setFrameSize with the new inset in
  // force.
  if (frameView_) frameView_->setFrameSize(frame().size());
  updateIndicatorsNow();
  update();
}

UndoManager* TextView::undoManager() {
  if (delegate_) {
    if (UndoManager* manager = delegate_->undoManagerForTextView(this)) return manager;
  }
  return ownUndo_;
}

// --- Geometry

ScrollView* TextView::enclosingScrollView() const { return frameView_ ? frameView_->enclosingScrollView() : nullptr; }

void TextView::setFrameSize(const QSizeF& size) {
  // Must not call the frame view's setFrameSize, which leads back to this method and would
  // recurse.
  if (frameView_) frameView_->applyFrameSize(size);
}

QRectF TextView::frame() const {
  if (enclosingScrollView()) return frameView_->frame();
  return QRectF(QPointF(), QSizeF(size()));
}

QRectF TextView::visibleRect() const {
  if (enclosingScrollView()) return frameView_->visibleRect();
  return isVisible() ? bounds() : QRectF();
}

QPointF TextView::viewFromWidget(QPointF point) const {
  return enclosingScrollView() ? frameView_->mapFromViewport(point) : point;
}

QPointF TextView::widgetFromView(QPointF point) const {
  return enclosingScrollView() ? frameView_->mapToViewport(point) : point;
}

QRectF TextView::widgetFromView(const QRectF& rect) const {
  // Only the corner is mapped and the size is kept, as the two coordinate systems differ by an
  // offset and not by scale.
  return QRectF(widgetFromView(rect.topLeft()), rect.size());
}

// Rounds outwards to whole pixels: x from 10.4 to 11.4 becomes 10 to 12, so no partly covered
// pixel is left stale.
void TextView::setNeedsDisplay(const QRectF& rect) { update(widgetFromView(rect).toAlignedRect()); }

void TextView::setNeedsDisplay() { update(); }

void TextView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Inside a scroll view the widget is the viewport, and its size must not overwrite the frame in
  // the document.
  if (!enclosingScrollView() && frameView_) frameView_->setFrame(QRectF(QPointF(), QSizeF(size())));
}

// --- Appearance and focus

Appearance TextView::effectiveAppearance() const { return EffectiveAppearance::instance().of(this); }

QString TextView::effectiveAppearanceName() const { return EffectiveAppearance::name(effectiveAppearance()); }

void TextView::viewDidChangeEffectiveAppearance() {
  layout_->setAppearance(effectiveAppearance());
  update();
}

bool TextView::isInKeyWindow() const { return window() && window()->isActiveWindow(); }

void TextView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Qt has already moved the focus by now, so the answer is not used; overrides serve as
  // notifications.
  becomeFirstResponder();
  restartBlink();
  update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  resignFirstResponder();
  blinkTimer_.stop();
  update();
}

}  // namespace nv::platform
