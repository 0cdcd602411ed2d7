// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture that stands in the text on one U+FFFC character. Its bounds give
// the room it takes: the width it reserves, the height, and a y that moves it
// relative to the baseline (negative y lowers it). Held in attributes as a
// shared object, so two attachments are equal only when they are the same.
#include <QMetaType>
#include <QRectF>
#include <memory>

#include "Platform/graphics/Picture.h"
#include "Platform/text/AttributedString.h"

namespace nv::platform {

struct TextAttachment {
  static constexpr char16_t character = 0xFFFC;

  PictureRef picture;
  QRectF bounds;

  // One U+FFFC carrying the attachment over `attributes`.
  static AttributedString attributedString(std::shared_ptr<const TextAttachment> attachment,
                                           const AttributeDict& attributes = {});
};

using TextAttachmentRef = std::shared_ptr<const TextAttachment>;

}  // namespace nv::platform

Q_DECLARE_METATYPE(nv::platform::TextAttachmentRef)
