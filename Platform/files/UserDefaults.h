#pragma once
// A settings store of typed values by key, one per suite. A named suite lives
// in a JSON file under the user's configuration folder
// ($XDG_CONFIG_HOME/norvel/<suite>.json), written whole on every change;
// values keep their types (bool, integer, double, text, bytes, date, list,
// map). An in-memory suite keeps nothing. Main thread only.
//
// Every set or removal that changes a stored value emits changed(key), so a
// reader bound to a key re-reads it.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace nv::platform {

class UserDefaults : public QObject {
  Q_OBJECT

 public:
  // The suite `name`, read from its file (an unreadable file reads as empty);
  // none for an empty name or when the user has no configuration folder.
  static std::unique_ptr<UserDefaults> suite(const QString& name);
  // A suite kept in memory; a name lets persistentDomain() find it.
  static std::unique_ptr<UserDefaults> inMemory(const QString& name = {});
  // The suite named by the application identifier, opened on first use and
  // kept for the life of the process (in memory when it cannot be opened).
  static UserDefaults& standard();
  ~UserDefaults() override;

  const QString& name() const { return name_; }

  std::optional<QVariant> object(const QString& key) const;
  bool contains(const QString& key) const { return values_.contains(key); }
  // Stores `value` (of a supported type; others are refused with false).
  bool set(const QVariant& value, const QString& key);
  void remove(const QString& key);
  void removeObject(const QString& key) { remove(key); }
  const QVariantMap& dictionary() const { return values_; }

  // Typed reads. string: a text as stored, a number as its shortest decimal
  // text ("16", "18.5"), a Boolean as "1" or "0"; none for anything else.
  std::optional<QString> string(const QString& key) const;
  // A number or Boolean as a number, a text as its number; 0 for anything
  // else and for a missing key.
  double doubleValue(const QString& key) const;
  // A Boolean; a number other than 0; a text "true" or "yes" in any case or
  // a non-zero number text. False for anything else.
  bool boolValue(const QString& key) const;

  // The stored values of the suite `name`: of an open suite of that name,
  // else of its file. None when that suite holds nothing.
  std::optional<QVariantMap> persistentDomain(const QString& name) const;

  // The file of a suite.
  static QString path(const QString& name);

 signals:
  // After a set or removal that changed the value stored under `key`.
  void changed(const QString& key);

 private:
  UserDefaults(QString name, QString file);
  void save() const;

  QString name_;
  QString file_;  // empty in memory
  QVariantMap values_;
};

}  // namespace nv::platform
