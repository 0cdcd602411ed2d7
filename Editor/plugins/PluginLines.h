// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a plugin's short text: a script answer or a fenced block's
// body. Main thread or any thread; pure.
#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace nv {

// LF, CR, VT, FF, U+0085, U+2028 or U+2029.
bool isPluginLineBreak(QChar c);

// The pieces between line breaks (LF, CR, CR LF, VT, FF, U+0085, U+2028,
// U+2029), empty pieces dropped.
QList<QStringView> nonEmptyPluginLines(QStringView text);

// A script's answer is shown only with 1 to 16 non-empty lines and at most
// 4096 UTF-8 bytes in all.
bool isUsablePluginText(QStringView text);
// The rule an answer breaks, as a clause for its author ("the text has 17
// non-empty lines; ..."); none when usable.
std::optional<QString> pluginTextFault(QStringView text);

}  // namespace nv
