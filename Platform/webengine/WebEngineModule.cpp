// SPDX-License-Identifier: GPL-3.0-or-later
// The web engine module: the off-screen web engine built as a library of its
// own, which the application loads (WebEngineLoader) only when a page is
// first printed or exported, so that starting the program neither loads Qt
// WebEngine nor lets it make its OpenGL context.
#include <QtGui/private/qopenglcontext_p.h>

#include <QOpenGLContext>

#include "Platform/web/OffscreenWebPage.h"

namespace {

// Qt WebEngine composites with the application's shared OpenGL context,
// which it makes itself only when it is loaded with the program and which it
// dereferences unchecked. Loaded later, it gets one here, on first use; it
// lives as long as the process.
void shareOpenGLContext() {
  if (qt_gl_global_share_context()) return;
  auto* context = new QOpenGLContext;
  context->create();
  qt_gl_set_global_share_context(context);
}

}  // namespace

extern "C" Q_DECL_EXPORT nv::platform::WebPage* norvel_make_web_page(int width, int height) {
  shareOpenGLContext();
  return new nv::platform::OffscreenWebPage(QSize(width, height));
}
