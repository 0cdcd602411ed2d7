// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Visible stand-ins for the control characters that copied text must not
// carry raw: HTML readers reject them and RTF has no way to write them. C0
// controls other than tab, line feed and carriage return show as their
// control picture (U+2400 onwards), DEL as U+2421, NEL as U+2424 and the
// other C1 controls as U+FFFD.
#include <QString>

namespace nv::platform::controlpictures {

// The stand-in of `unit`, or 0 when `unit` may stay as it is.
char16_t standIn(char16_t unit);

// `text` with every such control replaced by its stand-in.
QString replaced(const QString& text);

}  // namespace nv::platform::controlpictures
