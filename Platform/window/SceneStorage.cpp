// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/SceneStorage.h"

#include <QSet>

namespace nv::platform {

namespace {

// Keeps a window's state as text or Boolean variants and signals each key that changes. setValues
// works through setValue and removeValue, so a bulk restore signals by the same rules.
bool isStorable(const QVariant& value) {
  const QMetaType type = value.metaType();
  return type == QMetaType::fromType<QString>() || type == QMetaType::fromType<bool>();
}

}  // namespace

void SceneStorage::setValue(const QString& key, const QVariant& value) {
  if (!isStorable(value)) return;
  const auto it = values_.constFind(key);
  if (it != values_.cend() && it->metaType() == value.metaType() && *it == value) return;
  values_.insert(key, value);
  emit changed(key);
}

void SceneStorage::removeValue(const QString& key) {
  if (values_.remove(key) > 0) emit changed(key);
}

void SceneStorage::setValues(const QHash<QString, QVariant>& values) {
  // The keys are copied first because the loop changes values_. With a and b stored and b and c
  // given, a is removed, b set and c added.
  QSet<QString> keys;
  for (auto it = values_.cbegin(); it != values_.cend(); ++it) keys.insert(it.key());
  for (auto it = values.cbegin(); it != values.cend(); ++it) keys.insert(it.key());
  for (const QString& key : keys) {
    const QVariant value = values.value(key);
    if (isStorable(value)) {
      setValue(key, value);
    } else {
      removeValue(key);
    }
  }
}

}  // namespace nv::platform
