// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmark's own X client: finds a program's window, sizes and
// focuses it, sends keys and clicks through XTEST as a user's, and grabs
// a region of the window (through shared memory when the server has it)
// to see when the screen changes.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nv::windowbench {

struct Region {
  int x = 0, y = 0, width = 0, height = 0;
};

// What changed between two frames: the box around the pixels that differ.
struct FrameChange {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
  int width() const { return right - left + 1; }
};

class XDisplay {
 public:
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool isOpen() const { return display_ != nullptr; }
  // The largest viewable top-level window of process `pid`.
  std::optional<Window> windowOf(pid_t pid);
  void moveResize(Window window, int width, int height);
  // Gives `window` the keyboard.
  void focus(Window window);
  // A left click at (x, y) of `window`.
  void click(Window window, int x, int y);
  // Presses and releases the key of `keysym` with the modifier keysyms held.
  void key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
  // One key press and release per character of `text` (letters, digits,
  // space), all sent at once without waiting.
  void typeAtOnce(const std::string& text);

  // Starts grabbing `region` of `window` from the screen (instead of what
  // it grabbed before); grab() fills the current frame.
  bool watch(Window window, Region region);
  bool grab();
  // The change from the previous grab to this one.
  FrameChange changeSincePrevious() const;
  // How many rows of the current frame show something on its background
  // (more than a caret, left of a scroll bar): text shows as many such rows.
  int inkedRows() const;
  // Writes the current frame as a PPM image.
  bool saveFrame(const std::string& path) const;

 private:
  void fakeKey(unsigned keycode, bool press);
  void releaseImage();
  unsigned keycodeOf(const std::string& keysym);

  Display* display_ = nullptr;
  Window watched_ = 0;
  Region region_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool usesShm_ = false;
  std::vector<std::uint32_t> current_, previous_;
};

}  // namespace nv::windowbench
