#include "Platform/layout/LayoutManager.h"

#include <QFontMetricsF>
#include <algorithm>

#include "Platform/text/TextUtil.h"

namespace nv::platform {

LayoutManager::LayoutManager(QObject* parent) : QObject(parent) {
  container_.setGeometryChangedHandler([this] { dropAll(); });
}

LayoutManager::~LayoutManager() {
  if (storage_) storage_->removeClient(this);
}

void LayoutManager::setTextStorage(TextStorage* storage) {
  if (storage == storage_) return;
  if (storage_) storage_->removeClient(this);
  storage_ = storage;
  if (storage_) storage_->addClient(this);
  fragments_.clear();
  rendering_ = RenderingAttributes();
}

Range LayoutManager::documentRange() const { return Range(0, storage_ ? storage_->length() : 0); }

void LayoutManager::setUsesFontLeading(bool uses) {
  if (uses == usesFontLeading_) return;
  usesFontLeading_ = uses;
  dropAll();
}

void LayoutManager::setAppearance(Appearance appearance) {
  if (appearance == appearance_) return;
  appearance_ = appearance;
  // Colours are part of the typeset runs; the geometry stays the same.
  for (auto& [start, fragment] : fragments_) {
    const qreal y = fragment->layoutFragmentFrame().y();
    typeset(*fragment);
    fragment->setOrigin(y);
  }
  emit renderingAttributesChanged(documentRange());
}

Range LayoutManager::paragraphAt(qsizetype location) const {
  const qsizetype n = storage_ ? storage_->length() : 0;
  if (n == 0) return Range();
  return textutil::paragraphRange(storage_->string(), Range(std::clamp<qsizetype>(location, 0, n - 1), 0));
}

TextElement LayoutManager::elementFor(Range paragraph) const {
  return TextElement{paragraph, storage_->substring(paragraph)};
}

bool LayoutManager::isVisible(Range paragraph) const {
  return !filter_ || filter_->shouldEnumerate(elementFor(paragraph));
}

bool LayoutManager::onlyHiddenBetween(qsizetype from, qsizetype to) const {
  if (from == to) return true;
  if (from > to || !filter_) return false;
  for (qsizetype at = from; at < to;) {
    const Range paragraph = paragraphAt(at);
    if (isVisible(paragraph)) return false;
    at = paragraph.end();
  }
  return true;
}

std::unique_ptr<LayoutFragment> LayoutManager::makeFragment(const TextElement& element) {
  std::unique_ptr<LayoutFragment> fragment;
  if (delegate_) fragment = delegate_->makeFragment(element, *this);
  if (!fragment) fragment = std::make_unique<LayoutFragment>(element, this);
  return fragment;
}

void LayoutManager::typeset(LayoutFragment& fragment) {
  const Range range = fragment.rangeInElement();
  const QString& text = storage_->string();
  TypesetOptions options;
  options.width = container_.width();
  options.padding = container_.lineFragmentPadding();
  options.usesFontLeading = usesFontLeading_;
  options.extraLine = range.end() == text.size() && range.length > 0 &&
                      textutil::isParagraphTerminator(text[range.end() - 1].unicode());
  options.extraLineAttributes = fragment.extraLineFragmentAttributes();
  options.appearance = appearance_;
  fragment.setLayout(paragraphtypesetter::typeset(fragment.textElement().attributedString, options));
  fragment.setWidth(container_.width());
}

LayoutFragment* LayoutManager::layOut(Range paragraph) {
  const auto existing = fragments_.find(paragraph.location);
  if (existing != fragments_.end()) return existing->second.get();

  std::unique_ptr<LayoutFragment> fragment = makeFragment(elementFor(paragraph));
  typeset(*fragment);
  const qreal height = fragment->layoutFragmentFrame().height();

  const auto after = fragments_.lower_bound(paragraph.location);
  LayoutFragment* next = nullptr;
  LayoutFragment* before = nullptr;
  bool adjacentBefore = false;
  if (after != fragments_.end() && onlyHiddenBetween(paragraph.end(), after->first)) next = after->second.get();
  if (after != fragments_.begin()) {
    before = std::prev(after)->second.get();
    adjacentBefore = onlyHiddenBetween(before->rangeInElement().end(), paragraph.location);
  }
  qreal y = 0;
  if (adjacentBefore) {
    y = before->layoutFragmentFrame().bottom();
  } else if (next) {
    y = next->layoutFragmentFrame().top() - height;
  } else if (const auto top = orphanTop_ ? orphanTop_(paragraph.location) : std::nullopt) {
    y = *top;
  } else if (before) {
    y = before->layoutFragmentFrame().bottom();
  }
  fragment->setOrigin(y);

  // The run below, up to its next gap, follows a new height.
  if (adjacentBefore && next) {
    const qreal delta = y + height - next->layoutFragmentFrame().top();
    if (delta != 0) {
      for (auto it = after; it != fragments_.end(); ++it) {
        LayoutFragment& f = *it->second;
        f.setOrigin(f.layoutFragmentFrame().top() + delta);
        const auto following = std::next(it);
        if (following == fragments_.end() || !onlyHiddenBetween(f.rangeInElement().end(), following->first)) break;
      }
    }
  }
  LayoutFragment* result = fragment.get();
  fragments_.emplace(paragraph.location, std::move(fragment));
  emit fragmentsLaidOut(paragraph);
  return result;
}

void LayoutManager::ensureLayout(Range range) {
  if (!storage_ || storage_->length() == 0 || range.isNotFound()) return;
  const qsizetype n = storage_->length();
  Range paragraph = paragraphAt(range.location);
  while (true) {
    if (isVisible(paragraph)) layOut(paragraph);
    if (paragraph.end() >= std::min(range.end(), n)) break;
    paragraph = paragraphAt(paragraph.end());
  }
}

void LayoutManager::dropFragments(const std::function<bool(Range)>& touched) {
  for (auto it = fragments_.begin(); it != fragments_.end();)
    it = touched(it->second->rangeInElement()) ? fragments_.erase(it) : std::next(it);
}

void LayoutManager::dropAll() {
  if (fragments_.empty()) return;
  fragments_.clear();
  emit layoutInvalidated(documentRange());
}

void LayoutManager::invalidateLayout(Range range) {
  if (!storage_ || range.isNotFound()) return;
  const qsizetype n = storage_->length();
  dropFragments([&](Range r) {
    return range.isEmpty() ? r.contains(range.location) || (range.location == n && r.end() == n) : r.intersects(range);
  });
  emit layoutInvalidated(range);
}

void LayoutManager::processEditing(TextStorage& storage) {
  const Range edited = storage.editedRange();
  if (edited.isNotFound()) return;
  if (storage.editedMask() & TextStorage::EditedCharacters) {
    const qsizetype delta = storage.changeInLength();
    const Range old(edited.location, edited.length - delta);
    const qsizetype oldLength = storage.length() - delta;
    const QString& text = storage.string();
    // The paragraphs the edit reaches, a neighbour whose CR may join an LF,
    // and the paragraph that stops or starts being the last.
    dropFragments([&](Range r) {
      if (r.location <= old.end() && r.end() > old.location) return true;
      return r.end() == old.location &&
             (old.end() == oldLength || (old.location > 0 && text[old.location - 1] == u'\r'));
    });
    FragmentMap shifted;
    for (auto& [start, fragment] : fragments_) {
      if (start >= old.end()) fragment->shiftRange(delta);
      shifted.emplace(fragment->rangeInElement().location, std::move(fragment));
    }
    fragments_ = std::move(shifted);
    rendering_.applyEdit(old, edited.length);
  } else {
    dropFragments([&](Range r) { return edited.isEmpty() ? r.contains(edited.location) : r.intersects(edited); });
  }
  emit layoutInvalidated(edited);
}

void LayoutManager::enumerateFragments(qsizetype from, EnumerationOptions options, const FragmentVisitor& visit) {
  if (!storage_ || storage_->length() == 0) return;
  const bool reverse = options.testFlag(EnumerationOption::reverse);
  Range paragraph = paragraphAt(from);
  while (true) {
    if (isVisible(paragraph)) {
      std::unique_ptr<LayoutFragment> placeholder;
      LayoutFragment* fragment = nullptr;
      if (options.testFlag(EnumerationOption::ensuresLayout)) {
        fragment = layOut(paragraph);
      } else if (const auto it = fragments_.find(paragraph.location); it != fragments_.end()) {
        fragment = it->second.get();
      } else {
        placeholder = makeFragment(elementFor(paragraph));
        fragment = placeholder.get();
      }
      if (!visit(*fragment)) return;
    }
    if (!storage_ || storage_->length() == 0) return;
    if (reverse) {
      if (paragraph.location <= 0) return;
      paragraph = paragraphAt(paragraph.location - 1);
    } else {
      if (paragraph.end() >= storage_->length()) return;
      paragraph = paragraphAt(paragraph.end());
    }
  }
}

LayoutFragment* LayoutManager::fragmentForLocation(qsizetype location) const {
  if (!storage_ || location < 0 || location > storage_->length()) return nullptr;
  const auto it = fragments_.find(paragraphAt(location).location);
  return it == fragments_.end() ? nullptr : it->second.get();
}

LayoutFragment* LayoutManager::fragmentForPoint(QPointF point) const {
  for (const auto& [start, fragment] : fragments_) {
    const QRectF frame = fragment->layoutFragmentFrame();
    if (point.y() >= frame.top() && point.y() < frame.bottom()) return fragment.get();
  }
  return nullptr;
}

void LayoutManager::enumerateSegments(Range range, SegmentType type, SegmentOptions options,
                                      const SegmentVisitor& visit) const {
  if (!storage_ || range.isNotFound() || range.location < 0 || range.end() > storage_->length()) return;
  if (range.isEmpty()) {
    const LayoutFragment* fragment = fragmentForLocation(range.location);
    if (!fragment) return;
    const TypesetParagraph& p = *fragment->typesetParagraph();
    const qsizetype local = range.location - fragment->rangeInElement().location;
    const TypesetLine* chosen = nullptr;
    for (size_t i = 0; i < p.lines.size(); ++i) {
      const TypesetLine& line = p.lines[i];
      const bool isLast = i + 1 == p.lines.size();
      if (line.characterRange.contains(local) || (isLast && local >= line.characterRange.location)) {
        chosen = &line;
        const bool softWrap = i > 0 && p.lines[i - 1].layoutLine >= 0 && line.layoutLine >= 0 &&
                              local == line.characterRange.location &&
                              p.text.string()[local - 1] != QChar::LineSeparator;
        if (softWrap && options.testFlag(SegmentOption::upstreamAffinity)) chosen = &p.lines[i - 1];
        break;
      }
    }
    if (!chosen) return;
    // At the end of a text ending with a terminator the caret is on the extra line.
    if (p.hasExtraLine() && local == p.text.length()) chosen = &p.lines.back();
    const qreal x = p.xForIndex(*chosen, local);
    const QRectF bounds = chosen->typographicBounds;
    const qreal top = fragment->layoutFragmentFrame().y() + bounds.y();
    visit(range, QRectF(x, top, 0, bounds.height()), chosen->baseline - bounds.y());
    return;
  }
  auto it = fragments_.upper_bound(range.location);
  if (it != fragments_.begin()) --it;
  for (; it != fragments_.end() && it->first < range.end(); ++it) {
    const LayoutFragment& fragment = *it->second;
    const Range paragraph = fragment.rangeInElement();
    if (!paragraph.intersects(range)) continue;
    const TypesetParagraph& p = *fragment.typesetParagraph();
    const QRectF frame = fragment.layoutFragmentFrame();
    for (size_t i = 0; i < p.lines.size(); ++i) {
      const TypesetLine& line = p.lines[i];
      if (line.layoutLine < 0) continue;
      const Range lineRange = line.characterRange.shifted(paragraph.location);
      const Range part = range.intersection(lineRange);
      if (part.isEmpty()) continue;
      const qreal x1 = p.xForIndex(line, part.location - paragraph.location);
      const qreal x2 = p.xForIndex(line, part.end() - paragraph.location);
      qreal left = std::min(x1, x2), right = std::max(x1, x2);
      if (type == SegmentType::selection) {
        const bool lastTextLine = i + 1 == p.lines.size() || p.lines[i + 1].layoutLine < 0;
        const qsizetype contentsEnd =
            lastTextLine ? std::min(lineRange.end(), paragraph.location + p.contentsLength) : lineRange.end();
        if (range.end() > contentsEnd) right = std::max(right, frame.width());
        const bool blank = lastTextLine && lineRange.location == paragraph.location + p.contentsLength;
        if (blank) {
          const QFont font = paragraphtypesetter::fontOf(p.text.attributesAt(line.characterRange.location));
          right = std::max(right, left + QFontMetricsF(font).horizontalAdvance(u' '));
        }
      }
      const QRectF bounds = line.typographicBounds;
      if (!visit(part, QRectF(left, frame.y() + bounds.y(), right - left, bounds.height()), line.baseline - bounds.y()))
        return;
    }
  }
}

void LayoutManager::addRenderingAttribute(AttrKey key, const QVariant& value, Range range) {
  rendering_.add(key, value, range);
  emit renderingAttributesChanged(range);
}

void LayoutManager::removeRenderingAttribute(AttrKey key, Range range) {
  rendering_.remove(key, range);
  emit renderingAttributesChanged(range);
}

}  // namespace nv::platform
