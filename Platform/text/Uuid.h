// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UUIDs as text in the one form the documents store.
#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

namespace nv {

// A UUID in its strict textual form: 36 characters, 8-4-4-4-12 hexadecimal
// digits in either case.
std::optional<QUuid> parseStrictUuid(QStringView text);
// Upper-case hexadecimal with hyphens.
QString uuidString(const QUuid& uuid);

}  // namespace nv
