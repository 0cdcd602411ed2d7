// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a plugin contract operation threw, for comparing in tests.
#include <QByteArray>
#include <QString>
#include <ostream>
#include <utility>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/PluginKitError.h"

namespace nv::testing {

struct PluginFailure {
  QString code;  // "(none)" when nothing was thrown
  QString path;
  QString message;

  // Code and path only: most tables name no message.
  PluginFailure(QString code, QString path = {}) : code(std::move(code)), path(std::move(path)) {}
  PluginFailure(QString code, QString path, QString message)
      : code(std::move(code)), path(std::move(path)), message(std::move(message)) {}

  friend bool operator==(const PluginFailure& a, const PluginFailure& b) {
    return a.code == b.code && a.path == b.path &&
           (a.message.isEmpty() || b.message.isEmpty() || a.message == b.message);
  }
  friend void PrintTo(const PluginFailure& failure, std::ostream* out) {
    *out << failure.code.toStdString() << " at \"" << failure.path.toStdString() << "\"";
    if (!failure.message.isEmpty()) *out << " (" << failure.message.toStdString() << ")";
  }
};

inline const PluginFailure& noFailure() {
  static const PluginFailure none("(none)");
  return none;
}

template <typename Operation>
PluginFailure failureOf(Operation&& operation) {
  try {
    operation();
  } catch (const PluginKitError& error) {
    return {error.code(), error.path(), error.message()};
  }
  return noFailure();
}

// The failure of reading `json` strictly as a T (within 1 MiB).
template <typename T>
PluginFailure decodeFailure(const QByteArray& json) {
  return failureOf([&] { strictDecode<T>(json, 1 << 20); });
}

}  // namespace nv::testing
