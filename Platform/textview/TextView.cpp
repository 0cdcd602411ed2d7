#include "Platform/textview/TextView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyleHints>

#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/QueuedInput.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/ContinuousSpelling.h"
#include "Platform/textview/TextViewAccessible.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/textview/TextViewPrivate.h"
#include "Platform/view/ScrollView.h"

namespace nv::platform {

namespace {

// Where `location` goes when `old` is replaced by `newLength` units.
qsizetype mapLocation(qsizetype location, Range old, qsizetype newLength) {
  if (location < old.location) return location;
  if (location >= old.end() && !(old.length > 0 && location == old.location)) {
    return location + newLength - old.length;
  }
  return old.location + newLength;
}

Range mapRange(Range range, Range old, qsizetype newLength) {
  const qsizetype start = mapLocation(range.location, old, newLength);
  // Text inserted right at a range's end stays outside it.
  const qsizetype end = range.isEmpty() ? start
                        : old.isEmpty() && range.end() == old.location
                            ? range.end()
                            : std::max(start, mapLocation(range.end(), old, newLength));
  return Range::fromBounds(start, end);
}

}  // namespace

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

  connect(storage_, &TextStorage::didProcessEditing, this, [this] {
    applyMappedSelection();
    afterEditProcessed();
  });
  connect(layout_, &LayoutManager::usedHeightChanged, this, [this] { sizeToUsedHeight(); });
  // Inside a scroll view the document passes appearance changes on; on its own the view listens itself.
  connect(&EffectiveAppearance::instance(), &EffectiveAppearance::changed, this, [this] {
    if (!enclosingScrollView()) viewDidChangeEffectiveAppearance();
  });
  connect(layout_, &LayoutManager::layoutInvalidated, this, [this] { update(); });
  connect(layout_, &LayoutManager::renderingAttributesChanged, this, [this] { update(); });
  connect(layout_, &LayoutManager::viewportLayoutRequested, this, [this] { update(); });

  auto* caret = new CaretIndicator(this);
  connect(caret, &CaretIndicator::needsDisplay, this, [this](QRectF r) { setNeedsDisplay(r.adjusted(-1, -1, 1, 1)); });
  indicators_.push_back(caret);
  blinkTimer_.setTimerType(Qt::CoarseTimer);
  connect(&blinkTimer_, &QTimer::timeout, this, [this] {
    blinkOn_ = !blinkOn_;
    for (CaretIndicator* indicator : indicators_) setNeedsDisplay(indicator->frame().adjusted(-1, -1, 1, 1));
  });
  autoscrollTimer_.setInterval(50);
  connect(&autoscrollTimer_, &QTimer::timeout, this, [this] { autoscrollTick(); });

  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression, false);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setCursor(Qt::IBeamCursor);
  setAcceptDrops(true);
  accessibility::install();
}

TextView::~TextView() {
  if (isTrackingMouse()) Scheduler::instance().endTracking();
  storage_->removeClient(this);
}

TextViewFrame* TextView::frameView() const { return frameView_.data(); }

// --- State

void TextView::setString(const QString& text) {
  flushDeferredTextChange();
  ++ownEditDepth_;
  storage_->replaceCharacters(Range(0, storage_->length()), AttributedString(text, typingAttributes_));
  --ownEditDepth_;
  discardMapping();
  marked_ = Range::notFound();
  typingRecord_.reset();
  setSelectedRanges({Range(std::min(selectedRange().location, storage_->length()), 0)}, affinity_, false);
  updateIndicatorsNow();
}

void TextView::setEditable(bool editable) {
  if (editable_ == editable) return;
  editable_ = editable;
  if (editable) selectable_ = true;
  updateIndicatorsNow();
}

void TextView::setSelectable(bool selectable) {
  selectable_ = selectable;
  if (!selectable) editable_ = false;
}

QFont TextView::textFont() const {
  if (storage_->length() > 0) {
    if (auto font = storage_->attributeValue<QFont>(AttrKey::font, 0)) return *font;
  }
  return typingAttributes_.get<QFont>(AttrKey::font).value_or(QFont());
}

QFont TextView::defaultTextFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

void TextView::setTextFont(const QFont& font) {
  typingAttributes_ = typingAttributes_.with(AttrKey::font, font);
  if (storage_->length() > 0) storage_->addAttribute(AttrKey::font, font, Range(0, storage_->length()));
}

void TextView::setSelectedTextAttributes(const AttributeDict& attributes) {
  selectedTextAttributes_ = attributes;
  update();
}

void TextView::setLinkTextAttributes(const AttributeDict& attributes) {
  for (Range run : linkRuns_) removeLinkAttributes(run);
  linkRuns_.clear();
  linkTextAttributes_ = attributes;
  refreshLinkAttributes(Range(0, storage_->length()));
  update();
}

void TextView::removeLinkAttributes(Range run) {
  for (const auto& [key, value] : linkTextAttributes_) {
    (void)value;
    if (key != AttrKey::cursor) layout_->removeRenderingAttribute(key, run);
  }
}

void TextView::refreshLinkAttributes(Range range) {
  const qsizetype length = storage_->length();
  range = range.intersection(Range(0, length));
  const Range paragraphs = textutil::paragraphRange(storage_->string(), range);
  for (auto it = linkRuns_.begin(); it != linkRuns_.end();) {
    if (it->intersects(paragraphs) || it->isEmpty()) {
      removeLinkAttributes(*it);
      it = linkRuns_.erase(it);
    } else {
      ++it;
    }
  }
  if (paragraphs.isEmpty()) return;
  storage_->enumerateAttribute(AttrKey::link, paragraphs, {}, [&](const QVariant* value, Range run, bool&) {
    if (!value || !value->isValid()) return;
    for (const auto& [key, attribute] : linkTextAttributes_) {
      if (key != AttrKey::cursor) layout_->addRenderingAttribute(key, attribute, run);
    }
    linkRuns_.push_back(run);
  });
}

void TextView::setBackgroundColor(const DynamicColor& color) {
  backgroundColor_ = color;
  update();
}

void TextView::setInsertionPointColor(const DynamicColor& color) {
  insertionPointColor_ = color;
  update();
}

void TextView::setTextContainerInset(QSizeF inset) {
  inset_ = inset;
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
  return QRectF(widgetFromView(rect.topLeft()), rect.size());
}

void TextView::setNeedsDisplay(const QRectF& rect) { update(widgetFromView(rect).toAlignedRect()); }

void TextView::setNeedsDisplay() { update(); }

void TextView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!enclosingScrollView() && frameView_) frameView_->setFrame(QRectF(QPointF(), QSizeF(size())));
}

// --- Change protocol

bool TextView::shouldChangeText(Range range, const std::optional<QString>& replacement) {
  if (!typingChange_) flushDeferredTextChange();
  if (!editable_ || range.isNotFound() || range.location < 0 || range.end() > storage_->length()) return false;
  if (delegate_) {
    // Edits the delegate makes in place of this one join the waiting change.
    ++askingDelegate_;
    const bool allowed = delegate_->shouldChangeText(this, range, replacement);
    --askingDelegate_;
    if (!allowed) return false;
  }
  recordChange(range, replacement ? replacement->size() : range.length, storage_->substring(range), typingChange_);
  return true;
}

bool TextView::shouldChangeText(const QList<Range>& ranges, const QStringList& replacements) {
  flushDeferredTextChange();
  if (ranges.isEmpty() || ranges.size() != replacements.size()) return false;
  if (!editable_) return false;
  for (qsizetype i = 0; i < ranges.size(); ++i) {
    const Range range = ranges[i];
    if (range.isNotFound() || range.location < 0 || range.end() > storage_->length()) return false;
    if (i > 0 && range.location < ranges[i - 1].end()) return false;
  }
  if (delegate_) {
    for (qsizetype i = 0; i < ranges.size(); ++i) {
      if (!delegate_->shouldChangeText(this, ranges[i], replacements[i])) return false;
    }
  }
  // Records in the text as it will be: each range moves by the changes before it.
  typingRecord_.reset();
  qsizetype shift = 0;
  for (qsizetype i = 0; i < ranges.size(); ++i) {
    const Range range = ranges[i];
    recordChange(range.shifted(shift), replacements[i].size(), storage_->substring(range), false);
    shift += replacements[i].size() - range.length;
  }
  return true;
}

void TextView::didChangeText() {
  // One call covers the typed changes left waiting.
  deferredTextChange_ = false;
  if (delegate_) delegate_->textDidChange(this);
  emit textDidChange();
  accessibility::textChanged(this);
  updateIndicatorsNow();
  requestAutomaticReveal();
}

int TextView::deferredTextChangeEventType() {
  static const int type = QEvent::registerEventType();
  return type;
}

void TextView::didChangeTypedText() {
  if (currentEvent().type != EventInfo::Type::keyDown || !isInputQueued()) {
    didChangeText();
    return;
  }
  deferredTextChange_ = true;
  postDeferredTextChangeEvent();
}

void TextView::postDeferredTextChangeEvent() {
  if (deferredTextChangePosted_) return;
  deferredTextChangePosted_ = true;
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(deferredTextChangeEventType())));
}

void TextView::flushDeferredTextChange() {
  if (deferredTextChange_ && askingDelegate_ == 0) didChangeText();
}

void TextView::breakUndoCoalescing() { typingRecord_.reset(); }

AttributedString TextView::withTypingAttributes(const AttributedString& text) const {
  AttributedString result(text.string(), typingAttributes_);
  text.enumerateAttributes(Range(0, text.length()), {}, [&](const AttributeDict& attributes, Range range, bool&) {
    if (!attributes.isEmpty()) result.addAttributes(attributes, range);
  });
  return result;
}

bool TextView::replaceThroughProtocol(Range range, const AttributedString& text, bool typing) {
  typingChange_ = typing;
  const bool allowed = shouldChangeText(range, text.string());
  typingChange_ = false;
  if (!allowed) return false;
  ++ownEditDepth_;
  storage_->replaceCharacters(range, text);
  discardMapping();
  typingSelection_ = typing;
  setSelectedRanges({Range(range.location + text.length(), 0)}, Affinity::downstream, false);
  typingSelection_ = false;
  --ownEditDepth_;
  if (typing) {
    didChangeTypedText();
  } else {
    didChangeText();
  }
  return true;
}

void TextView::insertText(const AttributedString& text, Range replacement) {
  if (hasMarkedText()) {
    // Commit: one typing change from the text before the composition.
    const Range target = marked_;
    suppressUndo_ = true;
    const bool allowed = shouldChangeText(target, text.string());
    suppressUndo_ = false;
    if (!allowed) {
      // A refused commit leaves no composition behind.
      cancelComposition();
      return;
    }
    const AttributedString typed = withTypingAttributes(text);
    breakUndoCoalescing();
    typingChange_ = true;
    recordChange(Range(target.location, compositionOriginal_.length()), typed.length(), compositionOriginal_, true);
    typingChange_ = false;
    clearMarking();
    ++ownEditDepth_;
    storage_->replaceCharacters(target, typed);
    discardMapping();
    typingSelection_ = true;
    setSelectedRanges({Range(target.location + typed.length(), 0)}, Affinity::downstream, false);
    typingSelection_ = false;
    --ownEditDepth_;
    didChangeText();
    return;
  }
  const Range target = replacement.isNotFound() ? selectedRange() : replacement;
  replaceThroughProtocol(target, withTypingAttributes(text), true);
}

void TextView::insertText(const QString& text, Range replacement) { insertText(AttributedString(text), replacement); }

bool TextView::replaceCharacters(Range range, const QString& text) {
  // The new text takes the attributes of the first replaced character.
  AttributeDict attributes = typingAttributes_;
  if (!range.isNotFound() && range.location < storage_->length() && !range.isEmpty()) {
    attributes = storage_->attributesAt(range.location);
  }
  return replaceCharacters(range, AttributedString(text, attributes));
}

bool TextView::replaceCharacters(Range range, const AttributedString& text) {
  typingRecord_.reset();
  if (!shouldChangeText(range, text.string())) return false;
  storage_->replaceCharacters(range, text);
  didChangeText();
  return true;
}

// --- Storage edits under the selection

void TextView::processEditing(TextStorage& storage) {
  const Range edited = storage.editedRange();
  if (edited.isNotFound()) return;
  const Range old(edited.location, edited.length - storage.changeInLength());
  if (storage.editedMask() & TextStorage::EditedCharacters) {
    for (Range& run : linkRuns_) run = mapRange(run, old, edited.length);
  }
  refreshLinkAttributes(edited);
  if (!(storage.editedMask() & TextStorage::EditedCharacters)) return;
  if (spelling_) spelling_->textEdited(old, edited.length);
  editedSinceLayout_ =
      editedSinceLayout_.isNotFound() ? edited : mapRange(editedSinceLayout_, old, edited.length).unionWith(edited);
  if (anchorLocation_ != NotFound) {
    if (old.location < anchorLocation_ && old.end() <= anchorLocation_)
      anchorLocation_ += edited.length - old.length;
    else if (old.location < anchorLocation_)
      anchorLocation_ = edited.location;
  }
  const qsizetype length = storage.length();
  if (!mappedSelection_) selectionBeforeMapping_ = selection_;
  QList<Range> mapped;
  for (Range range : selection_) {
    Range m = mapRange(range, old, edited.length);
    m.location = std::clamp<qsizetype>(m.location, 0, length);
    m.length = std::clamp<qsizetype>(m.length, 0, length - m.location);
    mapped.append(m);
  }
  selection_ = mapped;
  mappedSelection_ = mapped;
  if (hasMarkedText()) {
    const Range m = mapRange(marked_, old, edited.length);
    marked_ = m.isEmpty() ? Range::notFound() : m;
  }
  // An edit made by others moves the typing record with the text; one
  // inside the typed range ends coalescing.
  if (typingRecord_ && ownEditDepth_ == 0) {
    Range& affected = typingRecord_->affected;
    if (old.end() <= affected.location && !(old.isEmpty() && old.location == affected.location)) {
      affected = affected.shifted(edited.length - old.length);
    } else if (old.location < affected.end() || (old.isEmpty() && old.location == affected.location)) {
      typingRecord_.reset();
    }
  }
}

void TextView::discardMapping() {
  if (!mappedSelection_) return;
  mappedSelection_.reset();
  selection_ = selectionBeforeMapping_;
}

void TextView::applyMappedSelection() {
  if (ownEditDepth_ > 0) return;
  if (!mappedSelection_) {
    scheduleCaretUpdate();
    return;
  }
  const QList<Range> mapped = *mappedSelection_;
  discardMapping();
  selection_ = selectionBeforeMapping_;
  if (mapped != selection_) {
    // Following the text is no move of the user's: typing goes on.
    typingSelection_ = true;
    setSelectedRanges(mapped, affinity_, false);
    typingSelection_ = false;
  } else {
    scheduleCaretUpdate();
  }
}

// --- Selection

void TextView::setSelectedRanges(const QList<Range>& ranges, Affinity affinity, bool stillSelecting) {
  const qsizetype length = storage_->length();
  QList<Range> clean;
  for (Range range : ranges) {
    if (range.isNotFound()) continue;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype end = std::clamp<qsizetype>(range.end(), start, length);
    clean.append(Range::fromBounds(start, end));
  }
  if (clean.isEmpty()) clean.append(Range(std::min(selectedRange().location, length), 0));
  std::sort(clean.begin(), clean.end(), [](Range a, Range b) { return a.location < b.location; });
  // Overlapping ranges merge; carets go when there is a range of text.
  QList<Range> merged;
  const bool anyText = std::any_of(clean.begin(), clean.end(), [](Range r) { return !r.isEmpty(); });
  for (Range range : clean) {
    if (anyText && range.isEmpty()) continue;
    if (!anyText && !merged.isEmpty()) break;
    if (!merged.isEmpty() && range.location < merged.back().end()) {
      merged.back() = merged.back().unionWith(range);
    } else {
      merged.append(range);
    }
  }
  const bool changed = merged != selection_ || affinity != affinity_ || stillSelecting != stillSelecting_;
  const QList<Range> old = selection_;
  selection_ = merged;
  affinity_ = affinity;
  stillSelecting_ = stillSelecting;
  if (!changed) return;
  if (merged != old) {
    if (!typingSelection_) typingRecord_.reset();
    if (!verticalMove_) goalX_.reset();
  }
  updateTypingAttributes();
  update();
  if (storage_->isProcessingEditing()) {
    scheduleCaretUpdate();
  } else if (ownEditDepth_ == 0) {
    updateIndicatorsNow();
  }
  if (delegate_) delegate_->textViewDidChangeSelection(this);
  emit selectionDidChange();
  accessibility::selectionChanged(this);
}

void TextView::setSelectedRange(Range range) { setSelectedRanges({range}, Affinity::downstream, false); }

void TextView::updateTypingAttributes() {
  const qsizetype length = storage_->length();
  if (length == 0 || hasMarkedText()) return;
  const qsizetype location = selectedRange().location;
  const qsizetype index = location > 0 ? std::min(location - 1, length - 1) : 0;
  AttributeDict proposed = storage_->attributesAt(index).without(AttrKey::link).without(AttrKey::attachment);
  if (proposed == typingAttributes_) return;
  if (delegate_) proposed = delegate_->shouldChangeTypingAttributes(this, typingAttributes_, proposed);
  typingAttributes_ = proposed;
}

// --- Carets

QRectF TextView::caretRectForLocation(qsizetype location, Affinity affinity) {
  location = std::clamp<qsizetype>(location, 0, storage_->length());
  layout_->ensureLayout(Range(location, 0));
  QRectF rect;
  const auto options = affinity == Affinity::upstream
                           ? LayoutManager::SegmentOptions(LayoutManager::SegmentOption::upstreamAffinity)
                           : LayoutManager::SegmentOptions();
  layout_->enumerateSegments(Range(location, 0), LayoutManager::SegmentType::standard, options,
                             [&](Range, QRectF frame, qreal) {
                               rect = QRectF(frame.x(), frame.y(), caretWidth, frame.height());
                               return false;
                             });
  if (rect.isNull()) {
    if (storage_->length() > 0) return {};
    // An empty text: a caret of the typing font's height at the first line.
    const QFontMetricsF metrics(typingAttributes_.get<QFont>(AttrKey::font).value_or(QFont()));
    rect = QRectF(textContainer().lineFragmentPadding(), 0, caretWidth, metrics.height());
  }
  return rect.translated(textContainerOrigin());
}

void TextView::updateInsertionPointState() {
  // Fragments dropped by an edit come back where they belong before the caret is placed.
  layoutViewport();
  const Range selection = selectedRange();
  const bool empty = selection_.size() == 1 && selection.isEmpty();
  for (CaretIndicator* indicator : indicators_) {
    if (!empty || !editable_) {
      indicator->setHidden(true);
      continue;
    }
    const QRectF rect = caretRectForLocation(selection.location, affinity_);
    indicator->setFrame(rect);
    indicator->setHidden(rect.isNull());
  }
}

void TextView::updateIndicatorsNow() {
  caretUpdateScheduled_ = false;
  updateInsertionPointState();
  restartBlink();
}

void TextView::scheduleCaretUpdate() {
  if (caretUpdateScheduled_) return;
  caretUpdateScheduled_ = true;
  QPointer<TextView> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (!self || !self->caretUpdateScheduled_) return;
        self->caretUpdateScheduled_ = false;
        self->updateIndicatorsNow();
      },
      Qt::QueuedConnection);
}

void TextView::restartBlink() {
  blinkOn_ = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (flash > 0 && hasFocus()) {
    blinkTimer_.start(flash / 2);
  } else {
    blinkTimer_.stop();
  }
  for (CaretIndicator* indicator : indicators_) setNeedsDisplay(indicator->frame().adjusted(-1, -1, 1, 1));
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
