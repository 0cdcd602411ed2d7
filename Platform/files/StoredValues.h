// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typed reads of a settings store that take a value only in its own type:
// a key holding a value of another type reads as absent. Main thread only,
// as the store.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace nv::platform {

class UserDefaults;

std::optional<QString> storedString(const UserDefaults& defaults, const QString& key);
std::optional<bool> storedBool(const UserDefaults& defaults, const QString& key);
// A list whose every element is a text; none when any element is not.
std::optional<QStringList> storedStringArray(const UserDefaults& defaults, const QString& key);
std::optional<QByteArray> storedData(const UserDefaults& defaults, const QString& key);

}  // namespace nv::platform
