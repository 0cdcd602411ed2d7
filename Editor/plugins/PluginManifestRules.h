// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The identity rules of a plugin manifest, matched by hand over ASCII against
// the whole text (so a trailing line feed never passes).
#include <QStringView>

namespace nv {

// A lower-case reverse-DNS id: at most 253 UTF-8 bytes, at least two labels
// separated by ".", each of 1 to 63 bytes, starting with a-z and going on
// with a-z and 0-9, single "-" allowed between them:
// ^[a-z][a-z0-9]*(?:-[a-z0-9]+)*(?:\.[a-z][a-z0-9]*(?:-[a-z0-9]+)*)+\z.
bool isPluginId(QStringView text);

// Three decimal numbers without leading zeros joined by ".", at most 80
// bytes: ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\z.
bool isPluginVersion(QStringView text);

// A host name for HTTPS requests: at most 253 bytes, at least two labels,
// each of 1 to 63 ASCII letters, digits and "-" neither starting nor ending
// with "-"; the last label starts with a letter.
bool isNetworkHost(QStringView text);

}  // namespace nv
