// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Strict UTF-8: well-formed by the Unicode standard or refused as a whole.
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace nv::platform::utf8 {

// Whether `bytes` is well-formed UTF-8: no stray continuation byte, no
// sequence cut short (at the end either), no overlong form, no encoded
// surrogate and nothing above U+10FFFF.
bool isValid(QByteArrayView bytes);

// The text of well-formed `bytes`, every character as written (a leading
// byte-order mark stays U+FEFF); nothing for anything else.
std::optional<QString> decode(QByteArrayView bytes);

}  // namespace nv::platform::utf8
