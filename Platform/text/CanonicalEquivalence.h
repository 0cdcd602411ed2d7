// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether two texts are the same text under Unicode canonical equivalence
// (the same decomposed form), looking only at the part where they differ,
// so an edit in a long text costs a scan for the differing part rather
// than the decomposition of both whole texts.
#include <QString>

namespace nv::platform {

bool canonicallyEquivalent(const QString& a, const QString& b);

}  // namespace nv::platform
