// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers to and from text in the C locale, whatever the process locale is.
#include <QString>
#include <optional>

namespace nv::platform {

// The whole text as a double: optional sign, decimal or hexadecimal digits,
// exponents, "inf"/"infinity" and "nan" (any case). No surrounding
// whitespace, no trailing characters, no empty text.
std::optional<double> parseDouble(QStringView text);

// The shortest text that reads back to the same double; integral values keep
// a ".0" ("12.0", "-1.0", "0.5"). Infinities and NaN read "inf", "-inf", "nan".
QString formatDouble(double value);

}  // namespace nv::platform
