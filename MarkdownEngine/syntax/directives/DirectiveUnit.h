// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The unit written after a directive length ("12pt", "1.5em", "120%").
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace nv {

enum class DirectiveUnit { none, point, em, percent };

namespace directiveunit {

// Every unit in declaration order.
const std::array<DirectiveUnit, 4>& allCases();
// "", "pt", "em", "%".
QString rawValue(DirectiveUnit unit);
// Exactly one of the four raw values, or nothing.
std::optional<DirectiveUnit> fromRawValue(QStringView raw);

}  // namespace directiveunit

inline size_t qHash(DirectiveUnit unit, size_t seed = 0) { return ::qHash(int(unit), seed); }

}  // namespace nv
