#pragma once
// A settings store of typed values by key, one per suite. A named suite lives
// in a JSON file under the user's configuration folder
// ($XDG_CONFIG_HOME/norvel/<suite>.json), written whole on every change;
// values keep their types (bool, integer, double, text, bytes, date, list,
// map). An in-memory suite keeps nothing. Main thread only.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace nv::platform {

class UserDefaults {
 public:
  // The suite `name`, read from its file (an unreadable file reads as empty).
  static std::unique_ptr<UserDefaults> suite(const QString& name);
  static std::unique_ptr<UserDefaults> inMemory();
  ~UserDefaults();

  std::optional<QVariant> object(const QString& key) const;
  bool contains(const QString& key) const { return values_.contains(key); }
  // Stores `value` (of a supported type; others are refused with false).
  bool set(const QVariant& value, const QString& key);
  void remove(const QString& key);
  const QVariantMap& dictionary() const { return values_; }

  // The file of a suite.
  static QString path(const QString& name);

 private:
  explicit UserDefaults(QString file);
  void save() const;

  QString file_;  // empty in memory
  QVariantMap values_;
};

}  // namespace nv::platform
