// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Free names for new items: the base name, then the base name with " 2",
// " 3" and so on, the extension after the number.
#include <QString>
#include <functional>
#include <optional>

namespace nv::platform {

// "base" for 1, else "base N"; then "." and the extension when there is one.
QString numberedName(const QString& base, quint64 number, const std::optional<QString>& extension);
// The first of base, base 2, base 3… (with the extension) that `exists`
// says is free, asking once per candidate in that order.
QString uniqueName(const QString& base, const std::optional<QString>& extension,
                   const std::function<bool(const QString&)>& exists);

}  // namespace nv::platform
