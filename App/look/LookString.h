// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stored value of an appearance key as text, for pages built outside the
// editor (export, preview).
#include <QString>
#include <optional>

namespace nv {

namespace platform {
class UserDefaults;
}

// The value under one of the nine lookKeys as UserDefaults::string gives
// it (a number as its decimal text); none for any other key or no value.
std::optional<QString> lookString(const QString& key, const platform::UserDefaults& defaults);

}  // namespace nv
