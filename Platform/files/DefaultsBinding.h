// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A setting as a view shows or edits it: one key of one suite with the
// default its reader states. value() reads strictly (a Boolean for bool, a
// number for double, a text for QString and for enumerations, a list of texts
// for QStringList, bytes for QByteArray); anything else, and an enumeration
// text that names no case, reads as the default. setValue() stores at once.
// valueChanged() fires when value() changes, whoever changed the suite.
// Main thread only; the suite outlives the binding.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <optional>
#include <type_traits>

#include "Platform/files/StoredValues.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Binding.h"

namespace nv::platform {

// How an enumeration is stored: the text of its case name. An enumeration
// read through a DefaultsBinding specialises it with
//   static QString name(E value);
//   static std::optional<E> fromName(QStringView name);
template <class E>
struct DefaultsCodec;

class DefaultsBindingBase : public QObject {
  Q_OBJECT

 public:
  const QString& key() const { return key_; }
  UserDefaults* suite() const { return suite_; }

 signals:
  void valueChanged();

 protected:
  DefaultsBindingBase(UserDefaults& suite, QString key);
  // Reads the value again; true when it differs from the last one read.
  virtual bool reread() = 0;

  QPointer<UserDefaults> suite_;
  QString key_;
};

template <class T>
class DefaultsBinding : public DefaultsBindingBase {
 public:
  DefaultsBinding(UserDefaults& suite, QString key, T fallback)
      : DefaultsBindingBase(suite, std::move(key)), fallback_(std::move(fallback)), last_(read()) {}

  T value() const { return read(); }
  const T& defaultValue() const { return fallback_; }
  // False when the suite refuses the value (read-only, not finite).
  bool setValue(const T& value) {
    if (!suite_) return false;
    if constexpr (std::is_enum_v<T>) {
      return suite_->set(DefaultsCodec<T>::name(value), key_);
    } else {
      return suite_->set(QVariant::fromValue(value), key_);
    }
  }
  // For a control; the binding must outlive it.
  Binding<T> binding() {
    return {[this] { return value(); }, [this](const T& value) { setValue(value); }};
  }

 private:
  T read() const {
    if (!suite_) return fallback_;
    if constexpr (std::is_same_v<T, bool>) {
      return storedBool(*suite_, key_).value_or(fallback_);
    } else if constexpr (std::is_same_v<T, double>) {
      const std::optional<QVariant> stored = suite_->object(key_);
      if (!stored) return fallback_;
      switch (stored->typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
          return stored->toDouble();
        default:
          return fallback_;
      }
    } else if constexpr (std::is_same_v<T, QString>) {
      return storedString(*suite_, key_).value_or(fallback_);
    } else if constexpr (std::is_same_v<T, QStringList>) {
      return storedStringArray(*suite_, key_).value_or(fallback_);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
      return storedData(*suite_, key_).value_or(fallback_);
    } else {
      static_assert(std::is_enum_v<T>, "a Boolean, number, text, list of texts, bytes or enumeration");
      const std::optional<QString> name = storedString(*suite_, key_);
      if (!name) return fallback_;
      return DefaultsCodec<T>::fromName(*name).value_or(fallback_);
    }
  }

  bool reread() override {
    T now = read();
    if (now == last_) return false;
    last_ = std::move(now);
    return true;
  }

  T fallback_;
  T last_;
};

}  // namespace nv::platform
