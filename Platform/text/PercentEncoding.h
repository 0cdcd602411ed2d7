// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Percent-escapes of UTF-8 bytes, as URLs carry them.
#include <QString>
#include <QStringView>
#include <optional>

namespace nv::platform::percent {

// `text` with every character other than the ASCII letters and digits and
// the ASCII characters of `keep` written as its UTF-8 bytes, each "%" and
// two upper-case hexadecimal digits.
QString encoded(QStringView text, QStringView keep);

// `text` with every "%" and two hexadecimal digits replaced by that byte and
// the bytes read as UTF-8; nothing for a "%" without two digits after it or
// bytes that are not well-formed UTF-8.
std::optional<QString> decoded(QStringView text);

}  // namespace nv::platform::percent
