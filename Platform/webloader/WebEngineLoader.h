// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pages of the off-screen web engine for a program that does not link it:
// the web engine module (libNorvelWebEngine.so, beside libNorvelKit.so) is
// loaded on the first request and stays loaded. Main thread only.
#include <QSize>
#include <QString>
#include <memory>

#include "Platform/web/WebPage.h"

namespace nv::platform::WebEngineLoader {

inline constexpr char moduleFileName[] = "libNorvelWebEngine.so";

// A new page whose view has `viewSize`; none when the module cannot be
// loaded, and then loadError says why.
std::unique_ptr<WebPage> makePage(QSize viewSize);
QString loadError();
// Whether the module has been loaded (it is never unloaded); never loads it.
bool isLoaded();

}  // namespace nv::platform::WebEngineLoader
