// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The restorable state of one scene window: texts and Booleans by key, as
// the window's content keeps them between launches. A change to a key is
// signalled with that key; setting the value a key already holds changes
// nothing. Main thread only.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <type_traits>

#include "Platform/runtime/Binding.h"

namespace nv::platform {

class SceneStorage : public QObject {
  Q_OBJECT

 public:
  explicit SceneStorage(QObject* parent = nullptr) : QObject(parent) {}

  // The stored text or Boolean; an invalid variant for an absent key.
  QVariant value(const QString& key) const { return values_.value(key); }
  bool contains(const QString& key) const { return values_.contains(key); }
  // Only texts and Booleans are stored; anything else is ignored.
  void setValue(const QString& key, const QVariant& value);
  void removeValue(const QString& key);

  // Every stored value, for saving the window's state and restoring it.
  const QHash<QString, QVariant>& values() const { return values_; }
  void setValues(const QHash<QString, QVariant>& values);

  // A binding to `key` (QString or bool) that reads `fallback` while the key
  // is absent or holds the other type. It reads nothing once the storage is gone.
  template <typename T>
  Binding<T> binding(const QString& key, T fallback) {
    static_assert(std::is_same_v<T, QString> || std::is_same_v<T, bool>, "scene state holds texts and Booleans");
    QPointer<SceneStorage> storage = this;
    return {[storage, key, fallback] {
              if (!storage) return fallback;
              const QVariant stored = storage->value(key);
              return stored.metaType() == QMetaType::fromType<T>() ? stored.value<T>() : fallback;
            },
            [storage, key](const T& value) {
              if (storage) storage->setValue(key, QVariant::fromValue(value));
            }};
  }

 signals:
  void changed(const QString& key);

 private:
  QHash<QString, QVariant> values_;
};

}  // namespace nv::platform
