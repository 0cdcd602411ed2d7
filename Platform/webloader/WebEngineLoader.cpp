// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/webloader/WebEngineLoader.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace nv::platform::WebEngineLoader {

namespace {

// Loads the web engine module at most once and makes pages through the factory function found in
// it. The first call of makePage or loadError runs the load. Its outcome, a factory or an error
// text, is kept for the whole process, so a failed load is not tried again.
struct Module {
  WebPageFactory factory = nullptr;
  QString error;
};

// The folder of the library this code is part of: the module is built and
// installed beside it, and is looked for nowhere else.
QString ownFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&ownFolder), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
}

// Set as the load starts; isLoaded tests it first, because entering module() would itself start
// the load.
bool& attempted() {
  static bool once = false;
  return once;
}

Module& module() {
  static Module loaded = [] {
    attempted() = true;
    Module m;
    const QString folder = ownFolder();
    if (folder.isEmpty()) {
      m.error = QStringLiteral("the folder of the program's library is unknown");
      return m;
    }
    QLibrary library(QDir(folder).filePath(QString::fromLatin1(moduleFileName)));
    // Even an unload() leaves the module mapped, so the factory pointer kept in Module stays
    // valid.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
      m.error = library.errorString();
      return m;
    }
    m.factory = reinterpret_cast<WebPageFactory>(library.resolve(webPageFactoryName));
    if (!m.factory) m.error = library.errorString();
    return m;
  }();
  return loaded;
}

}  // namespace

std::unique_ptr<WebPage> makePage(QSize viewSize) {
  const Module& loaded = module();
  if (!loaded.factory) return nullptr;
  return std::unique_ptr<WebPage>(loaded.factory(viewSize.width(), viewSize.height()));
}

QString loadError() { return module().error; }

bool isLoaded() { return attempted() && module().factory != nullptr; }

}  // namespace nv::platform::WebEngineLoader
