// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/TypographyKeys.h"

#include <cmath>

#include "Platform/files/UserDefaults.h"
#include "Platform/text/NumberText.h"

namespace nv {

namespace {

// Holds the setting names of the look and moves the font size from the standard suite to the
// appearance suite. The move reads both suites by domain name, judges each value with
// validFontSize, and writes or removes through the suite objects. The key lists are built once and
// shared, and the font size key has its own function because the move and the reset need it alone.
const QString& fontSizeKey() {
  static const QString key = QStringLiteral("editorFontSize");
  return key;
}

std::optional<QVariant> domainValue(const platform::UserDefaults& defaults, const QString& domain, const QString& key) {
  const auto values = defaults.persistentDomain(domain);
  if (!values || !values->contains(key)) return std::nullopt;
  return values->value(key);
}

}  // namespace

const QStringList& typographyKeys() {
  // The order matters: TypographySettings::fromLookValues reads by position and expects the font
  // size at index 3.
  static const QStringList keys = {
      QStringLiteral("editorFont"),
      QStringLiteral("editorHeadingFont"),
      QStringLiteral("editorCodeFont"),
      fontSizeKey(),
      QStringLiteral("editorLineWidth"),
      QStringLiteral("editorLineSpacing"),
      QStringLiteral("editorFirstLineIndent"),
      QStringLiteral("editorParagraphSpacing"),
  };
  return keys;
}

const QStringList& lookKeys() {
  static const QStringList keys = QStringList{QStringLiteral("editorTheme")} + typographyKeys();
  return keys;
}

std::optional<double> validFontSize(const std::optional<QVariant>& stored) {
  if (!stored) return std::nullopt;
  std::optional<double> size;
  switch (stored->typeId()) {
    case QMetaType::QString:
      size = platform::parseDouble(stored->toString());
      break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Float:
      size = stored->toDouble();
      break;
    // Other types, Booleans among them, leave `size` empty and are rejected below.
    default:
      break;
  }
  // 11 and 32 themselves pass. A stored 40 gives none here, whereas clampFontSize would make it
  // 32.
  if (!size || !std::isfinite(*size) || *size < 11 || *size > 32) return std::nullopt;
  return size;
}

void migrateEditorFontSize(platform::UserDefaults& standard, const QString& domainName,
                           platform::UserDefaults& appearance) {
  // `appearance` must be the suite kept under this name, since the size is written through the
  // object but checked by domain.
  const QString lookDomain = domainName + QStringLiteral(".look");
  const auto old = validFontSize(domainValue(standard, domainName, fontSizeKey()));
  if (!validFontSize(domainValue(appearance, lookDomain, fontSizeKey())) && old) {
    appearance.set(*old, fontSizeKey());
  }
  // Read again after the write, so the old size goes only once the appearance domain really shows
  // a valid one.
  if (validFontSize(domainValue(appearance, lookDomain, fontSizeKey()))) standard.remove(fontSizeKey());
}

void removeTypographyKeys(platform::UserDefaults& appearance, platform::UserDefaults& standard) {
  // The old place is cleared too; a valid size left there would be copied back by the next
  // migrateEditorFontSize.
  standard.remove(fontSizeKey());
  for (const QString& key : typographyKeys()) appearance.remove(key);
}

}  // namespace nv
