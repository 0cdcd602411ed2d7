// SPDX-License-Identifier: GPL-3.0-or-later
// Link runs of the text drawn with the link text attributes.
#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextView.h"

namespace nv::platform {

// Draws links through rendering attributes of the layout, leaving the storage unchanged, and
// remembers the drawn runs in linkRuns_. removeLinkAttributes reads the keys from
// linkTextAttributes_, so the old runs must be cleared before the new attributes are stored.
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
    // The cursor is not drawn; updatePointer reads it.
    if (key != AttrKey::cursor) layout_->removeRenderingAttribute(key, run);
  }
}

void TextView::refreshLinkAttributes(Range range) {
  const qsizetype length = storage_->length();
  range = range.intersection(Range(0, length));
  // Widened to whole paragraphs: each recorded run that touches them is dropped, then the links
  // found there are drawn and recorded anew.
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

}  // namespace nv::platform
