// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values a window publishes for the menus while it is key: one store per
// scene window, read through FocusedValues::current(). A pointer to a QObject
// is held as a QPointer, so a published model is never kept alive by it and
// reads as absent once destroyed. Main thread only.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <any>
#include <optional>
#include <type_traits>
#include <utility>

namespace nv::platform {

// A typed name under which a value is published.
template <class T>
class FocusedValueKey {
 public:
  explicit FocusedValueKey(QString name) : name_(std::move(name)) {}
  const QString& name() const { return name_; }

 private:
  QString name_;
};

// Sends `changed` once whenever the key window changes or its values do.
class FocusedValuesObserver : public QObject {
  Q_OBJECT

 signals:
  void changed();

 private:
  friend class WindowEnvironment;
  FocusedValuesObserver() = default;
};

class FocusedValues : public QObject {
  Q_OBJECT

  template <class T>
  static constexpr bool isModel = std::is_pointer_v<T>&& std::is_base_of_v<QObject, std::remove_pointer_t<T>>;

 public:
  FocusedValues();
  ~FocusedValues() override;

  template <class T>
  void set(const FocusedValueKey<T>& key, T value) {
    if constexpr (isModel<T>) {
      store(key.name(), QPointer<std::remove_pointer_t<T>>(value));
    } else {
      store(key.name(), std::move(value));
    }
  }
  template <class T>
  void remove(const FocusedValueKey<T>& key) {
    erase(key.name());
  }
  template <class T>
  std::optional<T> value(const FocusedValueKey<T>& key) const {
    const auto it = values_.constFind(key.name());
    if (it == values_.cend()) return std::nullopt;
    if constexpr (isModel<T>) {
      const auto* model = std::any_cast<QPointer<std::remove_pointer_t<T>>>(&*it);
      if (!model || model->isNull()) return std::nullopt;
      return model->data();
    } else {
      const auto* held = std::any_cast<T>(&*it);
      return held ? std::optional<T>(*held) : std::nullopt;
    }
  }

  // The key window's values; an empty store while no scene window is key.
  static const FocusedValues& current();
  static FocusedValuesObserver& observer();

 signals:
  // This store's values changed.
  void changed();

 private:
  void store(const QString& name, std::any value);
  void erase(const QString& name);

  QHash<QString, std::any> values_;
};

}  // namespace nv::platform
