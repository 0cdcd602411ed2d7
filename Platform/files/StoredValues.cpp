// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/StoredValues.h"

#include <QVariant>

#include "Platform/files/UserDefaults.h"

namespace nv::platform {

namespace {

// Reads settings in their stored type without converting them. The string, bool and data readers
// pass through storedOfType, which compares the variant's type id before they unwrap it, so the
// text "1" is absent to storedBool. storedStringArray makes its own check because a list can come
// in two forms. The functions hold no state of their own.
std::optional<QVariant> storedOfType(const UserDefaults& defaults, const QString& key, int type) {
  std::optional<QVariant> stored = defaults.object(key);
  if (!stored || stored->typeId() != type) return std::nullopt;
  return stored;
}

}  // namespace

std::optional<QString> storedString(const UserDefaults& defaults, const QString& key) {
  const auto stored = storedOfType(defaults, key, QMetaType::QString);
  return stored ? std::optional(stored->toString()) : std::nullopt;
}

std::optional<bool> storedBool(const UserDefaults& defaults, const QString& key) {
  const auto stored = storedOfType(defaults, key, QMetaType::Bool);
  return stored ? std::optional(stored->toBool()) : std::nullopt;
}

std::optional<QStringList> storedStringArray(const UserDefaults& defaults, const QString& key) {
  const std::optional<QVariant> stored = defaults.object(key);
  if (!stored) return std::nullopt;
  // A list set in this process as a QStringList keeps that type in memory, so it can be returned
  // as it is.
  if (stored->typeId() == QMetaType::QStringList) return stored->toStringList();
  // A list read back from the suite's file holds its texts as variants.
  if (stored->typeId() != QMetaType::QVariantList) return std::nullopt;
  QStringList texts;
  for (const QVariant& element : stored->toList()) {
    // One element of another type makes the whole list absent, so a caller does not get a
    // shortened list.
    if (element.typeId() != QMetaType::QString) return std::nullopt;
    texts.append(element.toString());
  }
  return texts;
}

std::optional<QByteArray> storedData(const UserDefaults& defaults, const QString& key) {
  const auto stored = storedOfType(defaults, key, QMetaType::QByteArray);
  return stored ? std::optional(stored->toByteArray()) : std::nullopt;
}

}  // namespace nv::platform
