// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/X11ThemeVariant.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "Platform/runtime/MainThread.h"

namespace nv::platform {

namespace {

// The value last set, kept on the native window's QWindow with its id.
const char* themeVariantProperty() { return "norvelThemeVariant"; }

// Asks the server for the atom and waits for the answer, one round trip a name. The 0 lets the
// server make a missing atom, so XCB_ATOM_NONE here means the request itself failed.
xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  // xcb allocates each reply with malloc and leaves it to the caller to free.
  free(reply);
  return atom;
}

}  // namespace

bool X11ThemeVariant::apply(QWidget& window, Appearance scheme) {
  Q_ASSERT(isMainThread());
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return false;
  // winId() makes the native window when there is none, so it must come before windowHandle(),
  // which could otherwise be null.
  const WId id = window.window()->winId();
  QWindow* handle = window.window()->windowHandle();
  const QByteArray value = scheme == Appearance::dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
  // The id is part of the record, so a native window made anew under the same QWindow gets the
  // property again: "dark:71" no longer matches once the id is 72.
  const QByteArray record = value + ':' + QByteArray::number(quint64(id));
  if (!handle || handle->property(themeVariantProperty()).toByteArray() == record) return false;

  xcb_connection_t* connection = x11->connection();
  const xcb_atom_t property = internAtom(connection, QByteArrayLiteral("_GTK_THEME_VARIANT"));
  const xcb_atom_t utf8 = internAtom(connection, QByteArrayLiteral("UTF8_STRING"));
  if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return false;
  // With format 8 the length counts bytes: 4 for "dark", 5 for "light".
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(id), property, utf8, 8, uint32_t(value.size()),
                      value.constData());
  xcb_flush(connection);
  // Recorded only once the request is sent, so a call that failed on an atom is tried again next
  // time.
  handle->setProperty(themeVariantProperty(), record);
  return true;
}

}  // namespace nv::platform
