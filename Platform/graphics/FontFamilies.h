// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The font families of this machine as fontconfig classifies them: the
// family that serves a generic design (serif, monospace), when one of the
// families configured for it is installed, and exact family lookup.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace nv::platform::fontfamilies {

enum class Generic { serif, monospace };

// The installed family fontconfig prefers for the design; nothing when none
// of the families configured for it is installed (fontconfig would then
// answer a font of another design). For monospace, the first such family
// whose faces are fixed-pitch.
std::optional<QString> generic(Generic design);
// The first installed family, in sorted order, whose name holds the word
// "Rounded" or ends in " Round"; fontconfig has no rounded design.
std::optional<QString> rounded();
// The installed families whose faces are fixed-pitch, sorted without regard to
// letter case: the fonts to offer for code.
QStringList monospacedFamilies();
// True when a family of exactly this name (letter case included) is installed.
bool hasFamily(QStringView name);
// The characters of `text` that no installed face has, each once, in the
// order they first appear; white space, controls and other characters that
// draw nothing are never counted. Text in them can only be drawn blank or
// as the missing-glyph box.
QString uncoveredCharacters(QStringView text);

}  // namespace nv::platform::fontfamilies
