// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/UserDefaults.h"

#include <QStandardPaths>
#include <algorithm>
#include <vector>

#include "Platform/files/SuiteFileFormat.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/text/NumberText.h"

namespace nv::platform {

namespace {

// The suites open in this process, oldest first.
std::vector<UserDefaults*>& openSuites() {
  // A function-local static is made at first use, so the list exists before the first suite
  // registers itself.
  static std::vector<UserDefaults*> suites;
  return suites;
}

// Bool is left out on purpose: callers handle it as a case of its own.
bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

}  // namespace

UserDefaults::UserDefaults(QString name, QString file, bool readOnly)
    : name_(std::move(name)), file_(std::move(file)), readOnly_(readOnly) {
  openSuites().push_back(this);
}

UserDefaults::~UserDefaults() {
  // The flush runs while the suite is still whole and listed, so changes waiting for the timer are
  // written before it goes.
  if (!readOnly_) flush();
  std::erase(openSuites(), this);
}

QString UserDefaults::path(const QString& name) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + applicationIdentifier() +
         u'/' + name + QStringLiteral(".json");
}

bool UserDefaults::isValidName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != u"." && name != u"..";
}

std::unique_ptr<UserDefaults> UserDefaults::suite(const QString& name) { return open(name, false); }

std::unique_ptr<UserDefaults> UserDefaults::openReadOnly(const QString& name) { return open(name, true); }

std::unique_ptr<UserDefaults> UserDefaults::open(const QString& name, bool readOnly) {
  if (!isValidName(name) || QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).isEmpty()) {
    return nullptr;
  }
  // Values are loaded before the folder is watched, so a reload always has an earlier state to
  // compare with.
  std::unique_ptr<UserDefaults> defaults(new UserDefaults(name, path(name), readOnly));
  defaults->load();
  defaults->watchFolder();
  return defaults;
}

void UserDefaults::flushAll() {
  // A copy, because a flush can emit changed(), and a handler that opens a suite would alter the
  // list during the loop.
  const std::vector<UserDefaults*> suites = openSuites();
  for (UserDefaults* suite : suites) suite->flush();
}

std::unique_ptr<UserDefaults> UserDefaults::inMemory(const QString& name) {
  // The empty file path is what marks a suite as in memory: loading, marking dirty, flushing and
  // watching all return early on it.
  return std::unique_ptr<UserDefaults>(new UserDefaults(name, {}, false));
}

UserDefaults& UserDefaults::standard() {
  // Never destroyed: readers may outlive the application object.
  static UserDefaults* const standard = [] {
    const QString name = applicationIdentifier();
    auto defaults = suite(name);
    // Since the destructor does not run for this suite, its last changes depend on the timer,
    // aboutToQuit or flushAll().
    return (defaults ? std::move(defaults) : inMemory(name)).release();
  }();
  return *standard;
}

std::optional<QVariant> UserDefaults::object(const QString& key) const {
  const auto found = values_.constFind(key);
  if (found == values_.cend()) return std::nullopt;
  return *found;
}

bool UserDefaults::set(const QVariant& value, const QString& key) {
  // The encoded form is thrown away here; encoding serves as the test that a later flush can write
  // the value.
  if (readOnly_ || !suiteformat::encode(value)) return false;
  const auto found = values_.constFind(key);
  // A value of another type is a change even where QVariant calls it equal.
  if (found != values_.cend() && found->typeId() == value.typeId() && *found == value) return true;
  // The value is in place and marked before the signal goes out, so a handler that reads the key
  // gets the new value.
  values_.insert(key, value);
  markDirty(key);
  emit changed(key);
  return true;
}

void UserDefaults::remove(const QString& key) {
  // Removing a key that is not there changes nothing, so it neither schedules a write nor emits a
  // signal.
  if (readOnly_ || !values_.remove(key)) return;
  markDirty(key);
  emit changed(key);
}

std::optional<QString> UserDefaults::string(const QString& key) const {
  const auto found = values_.constFind(key);
  if (found == values_.cend()) return std::nullopt;
  switch (found->typeId()) {
    case QMetaType::QString:
      return found->toString();
    case QMetaType::Bool:
      return found->toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
      QString text = formatDouble(found->toDouble());
      // A whole number loses its ".0", so 16.0 reads as "16" while 18.5 is left alone.
      if (text.endsWith(u".0")) text.chop(2);
      return text;
    }
    default:
      // Double and Float were handled above, so only the integer types get here.
      if (isNumber(*found)) return QString::number(found->toLongLong());
      return std::nullopt;
  }
}

double UserDefaults::doubleValue(const QString& key) const {
  const auto found = values_.constFind(key);
  if (found == values_.cend()) return 0;
  if (isNumber(*found) || found->typeId() == QMetaType::Bool) return found->toDouble();
  // Text that does not parse counts as 0, the same as a missing key.
  if (found->typeId() == QMetaType::QString) return parseDouble(found->toString().trimmed()).value_or(0);
  return 0;
}

bool UserDefaults::boolValue(const QString& key) const {
  const auto found = values_.constFind(key);
  if (found == values_.cend()) return false;
  if (found->typeId() == QMetaType::Bool) return found->toBool();
  if (isNumber(*found)) return found->toDouble() != 0;
  if (found->typeId() == QMetaType::QString) {
    const QString text = found->toString().trimmed();
    if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text.compare(u"yes", Qt::CaseInsensitive) == 0) {
      return true;
    }
    // "2" is true, while "0" and a word that is no number, such as "on", are false.
    return parseDouble(text).value_or(0) != 0;
  }
  return false;
}

std::optional<QVariantMap> UserDefaults::persistentDomain(const QString& name) const {
  if (name.isEmpty()) return std::nullopt;
  QVariantMap values;
  const auto& suites = openSuites();
  // Searching from the back finds the most recently opened suite when several share a name.
  const auto open =
      std::find_if(suites.rbegin(), suites.rend(), [&](const UserDefaults* s) { return s->name_ == name; });
  // This suite's own values come first, even when a newer suite has the same name. Values of open
  // suites include changes not yet flushed.
  if (name == name_) {
    values = values_;
  } else if (open != suites.rend()) {
    values = (*open)->values_;
  } else if (isValidName(name) && !QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).isEmpty()) {
    // Reads the file without opening a suite: nothing is registered, watched or moved aside, and
    // an unreadable file gives the backup's values.
    values = suiteformat::decodeAll(suiteformat::readSuiteOrBackup(path(name)).object);
  }
  if (values.isEmpty()) return std::nullopt;
  return values;
}

}  // namespace nv::platform
