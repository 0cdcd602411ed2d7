// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/TextAttachment.h"

namespace nv::platform {

// Builds a one-character string whose attributes are the given ones with the attachment added,
// held by shared pointer so the picture itself is not copied.
AttributedString TextAttachment::attributedString(std::shared_ptr<const TextAttachment> attachment,
                                                  const AttributeDict& attributes) {
  return AttributedString(QString(QChar(character)),
                          attributes.with(AttrKey::attachment, QVariant::fromValue(std::move(attachment))));
}

}  // namespace nv::platform
