#pragma once
// Waits until another program has handled every X event sent to its window
// so far: a _NET_WM_PING goes to the window after them, and the program
// answers it on the root window only once its event loop reaches it. Keys
// typed with xdotool have then reached the program's widgets, however
// loaded the machine, before a test writes a file or sends a signal.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/support/EventLoopWait.h"

namespace nv::testing {

inline xcb_atom_t windowPingAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

// True once the program owning `window` answered; false after `timeoutMs`
// or when there is no X server.
inline bool pingWindow(xcb_window_t window, int timeoutMs = 60000) {
  int screenNumber = 0;
  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, &screenNumber),
                                                                            xcb_disconnect);
  if (!connection || xcb_connection_has_error(connection.get())) return false;
  xcb_connection_t* c = connection.get();
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return false;
  const xcb_window_t root = screens.data->root;
  const xcb_atom_t protocols = windowPingAtom(c, "WM_PROTOCOLS");
  const xcb_atom_t ping = windowPingAtom(c, "_NET_WM_PING");
  // The answer goes to the root window for substructure listeners.
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);

  const std::uint32_t stamp = 0x4e560000u ^ std::uint32_t(window);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = protocols;
  message.data.data32[0] = ping;
  message.data.data32[1] = stamp;
  message.data.data32[2] = window;
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(c);

  // The event loop runs meanwhile, so a window of this very process answers too.
  bool answered = false;
  testwait::until(
      [&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
          const auto* reply = reinterpret_cast<xcb_client_message_event_t*>(event);
          answered = answered || ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                                  reply->data.data32[0] == ping && reply->data.data32[1] == stamp);
          std::free(event);
        }
        return answered || xcb_connection_has_error(c);
      },
      timeoutMs);
  return answered;
}

}  // namespace nv::testing
