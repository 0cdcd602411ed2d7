// SPDX-License-Identifier: GPL-3.0-or-later
#include "XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace nv::windowbench {

namespace {

// Xlib's default handler ends the process on an error. A window can vanish between being listed
// and being asked about, and with this handler the failed request just returns its failure.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

std::optional<pid_t> windowPid(Display* display, Window window) {
  // True means the atom is only looked up, not created. None says that nobody on this server has
  // used the name yet, so no window can carry the property.
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      !data) {
    return std::nullopt;
  }
  std::optional<pid_t> pid;
  // Xlib hands out 32-bit properties as an array of longs, even where a long has 64 bits, hence
  // the cast to `unsigned long`. A property of another type comes back with a count of 0 and gives
  // no pid.
  if (count == 1 && format == 32) pid = pid_t(*reinterpret_cast<unsigned long*>(data));
  XFree(data);
  return pid;
}

}  // namespace

// Connects to the server named by DISPLAY. On failure `display_` stays null, and the other methods
// use it unchecked, so callers must ask `isOpen()` first.
XDisplay::XDisplay() : display_(XOpenDisplay(nullptr)) {
  if (display_) XSetErrorHandler(ignoreXErrors);
}

// The image goes first, because detaching its shared memory needs the open connection.
XDisplay::~XDisplay() {
  if (!display_) return;
  releaseImage();
  XCloseDisplay(display_);
}

// Does nothing without an image, so `watch` and the destructor can both call it. Destroying a
// shared-memory image does not unmap its segment, so that is detached separately.
void XDisplay::releaseImage() {
  if (!image_) return;
  if (usesShm_) {
    XShmDetach(display_, &shm_);
    shmdt(shm_.shmaddr);
  }
  XDestroyImage(image_);
  image_ = nullptr;
  usesShm_ = false;
}

// Looks only at direct children of the root window. Taking the largest keeps a popup from winning:
// 1400x900 is 1260000 pixels, a 200x30 tooltip 6000.
std::optional<Window> XDisplay::windowOf(pid_t pid) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> best;
  long bestArea = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    // An empty pid compares unequal to every number, so windows without the property are skipped
    // here as well.
    if (windowPid(display_, children[i]) != pid) continue;
    const long area = long(attributes.width) * attributes.height;
    if (area > bestArea) {
      bestArea = area;
      best = children[i];
    }
  }
  if (children) XFree(children);
  return best;
}

// Waits until the server has handled the request, not until the program has drawn itself at the
// new size.
void XDisplay::moveResize(Window window, int width, int height) {
  XMoveResizeWindow(display_, window, 0, 0, unsigned(width), unsigned(height));
  XSync(display_, False);
}

// Raising matters as well as the focus: frames are grabbed from the screen, where a window on top
// would be seen instead.
void XDisplay::focus(Window window) {
  XRaiseWindow(display_, window);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

void XDisplay::click(Window window, int x, int y) {
  Window child = 0;
  int rootX = 0, rootY = 0;
  // XTEST moves the pointer in screen coordinates, so the point is translated from the window
  // first.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

// Takes an X keysym name, such as "space". Returns 0 for an unknown name or one with no key on
// this keyboard, which `fakeKey` skips.
unsigned XDisplay::keycodeOf(const std::string& keysym) {
  const KeySym symbol = XStringToKeysym(keysym.c_str());
  return symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
}

void XDisplay::fakeKey(unsigned keycode, bool press) {
  if (keycode) XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime);
}

// Modifiers are released in the reverse order of pressing: Control, Shift, key down, key up,
// Shift, Control. A capital letter needs Shift passed as a modifier, since the keycode alone does
// not carry it.
void XDisplay::key(const std::string& keysym, const std::vector<std::string>& modifiers) {
  for (const std::string& modifier : modifiers) fakeKey(keycodeOf(modifier), true);
  fakeKey(keycodeOf(keysym), true);
  fakeKey(keycodeOf(keysym), false);
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
    fakeKey(keycodeOf(*modifier), false);
  XSync(display_, False);
}

void XDisplay::typeAtOnce(const std::string& text) {
  for (const char c : text) {
    // The keysym names of letters and digits are the characters themselves; the space has a name
    // of its own.
    const unsigned keycode = c == ' ' ? keycodeOf("space") : keycodeOf(std::string(1, c));
    fakeKey(keycode, true);
    fakeKey(keycode, false);
  }
  // Sends the queued events without waiting for the server's answer, unlike the `XSync` in `key`.
  XFlush(display_);
}

bool XDisplay::watch(Window window, Region region) {
  releaseImage();
  // The screen itself, where the window is: what any of its child windows show counts too.
  watched_ = DefaultRootWindow(display_);
  Window child = 0;
  // Turns the region's corner into screen coordinates once. Moving the window afterwards does not
  // move the region, so place the window before calling `watch`.
  XTranslateCoordinates(display_, window, watched_, region.x, region.y, &region.x, &region.y, &child);
  region_ = region;
  Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
  const int depth = DefaultDepth(display_, DefaultScreen(display_));
  if (XShmQueryExtension(display_)) {
    image_ = XShmCreateImage(display_, visual, unsigned(depth), ZPixmap, nullptr, &shm_, unsigned(region.width),
                             unsigned(region.height));
    if (image_) {
      shm_.shmid =
          shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * std::size_t(image_->height), IPC_CREAT | 0600);
      shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
      shm_.readOnly = False;
      usesShm_ = shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_);
      shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
      // Without shared memory `grab` falls back to `XGetImage`.
      if (!usesShm_) {
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
      }
    }
  }
  current_.assign(std::size_t(region.width) * std::size_t(region.height), 0);
  previous_ = current_;
  // Two grabs, so that both frames hold real pixels. After only one, the previous frame would
  // still be zeros and the first comparison would report a false change.
  return grab() && grab();
}

bool XDisplay::grab() {
  XImage* image = nullptr;
  if (usesShm_) {
    if (!XShmGetImage(display_, watched_, image_, region_.x, region_.y, AllPlanes)) return false;
    image = image_;
  } else {
    image = XGetImage(display_, watched_, region_.x, region_.y, unsigned(region_.width), unsigned(region_.height),
                      AllPlanes, ZPixmap);
    if (!image) return false;
  }
  // Swapped only once the new image has arrived, so a failed grab leaves both frames as they were.
  current_.swap(previous_);
  for (int row = 0; row < region_.height; ++row) {
    // Copied row by row because the image's rows may be padded to more than the region's width.
    // The frame buffers hold four bytes per pixel without padding.
    std::memcpy(&current_[std::size_t(row) * std::size_t(region_.width)], image->data + row * image->bytes_per_line,
                std::size_t(region_.width) * sizeof(std::uint32_t));
  }
  if (!usesShm_) XDestroyImage(image);
  return true;
}

FrameChange XDisplay::changeSincePrevious() const {
  FrameChange change;
  if (std::memcmp(current_.data(), previous_.data(), current_.size() * sizeof(std::uint32_t)) == 0) return change;
  // Left and top start past the far edge so that the first differing pixel lowers them. Both ends
  // are inclusive: differences in columns 10 and 14 give left 10, right 14 and a width of 5.
  change.left = region_.width;
  change.top = region_.height;
  for (int row = 0; row < region_.height; ++row) {
    const std::uint32_t* now = &current_[std::size_t(row) * std::size_t(region_.width)];
    const std::uint32_t* before = &previous_[std::size_t(row) * std::size_t(region_.width)];
    if (std::memcmp(now, before, std::size_t(region_.width) * sizeof(std::uint32_t)) == 0) continue;
    change.top = std::min(change.top, row);
    change.bottom = row;
    for (int column = 0; column < region_.width; ++column) {
      if (now[column] == before[column]) continue;
      change.left = std::min(change.left, column);
      change.right = std::max(change.right, column);
    }
  }
  return change;
}

int XDisplay::inkedRows() const {
  if (current_.empty()) return 0;
  // The background: the commonest of a sample of the pixels.
  std::vector<std::uint32_t> sample;
  // Every 97th pixel is enough and keeps the sort short: a 1400x760 region gives 10970 samples. As
  // 97 does not divide 1400, the sampled columns shift from row to row.
  for (std::size_t i = 0; i < current_.size(); i += 97) sample.push_back(current_[i]);
  std::sort(sample.begin(), sample.end());
  std::uint32_t background = sample.front();
  std::size_t longest = 0;
  // Equal colours lie together after sorting, so each pass measures one run from i to j, and the
  // longest run is the background.
  for (std::size_t i = 0, j = 0; i < sample.size(); i = j) {
    for (j = i; j < sample.size() && sample[j] == sample[i]; ++j) {
    }
    if (j - i > longest) longest = j - i, background = sample[i];
  }
  // A caret or a scroll bar along the right edge is no text.
  constexpr int inkPerRow = 6;
  constexpr int scrollBarWidth = 40;
  const int columns = std::max(0, region_.width - scrollBarWidth);
  int rows = 0;
  for (int row = 0; row < region_.height; ++row) {
    const std::uint32_t* pixels = &current_[std::size_t(row) * std::size_t(region_.width)];
    // A row counts from six differing pixels on, so a thin caret alone does not make it inked.
    if (std::count_if(pixels, pixels + columns, [&](std::uint32_t pixel) { return pixel != background; }) >= inkPerRow)
      ++rows;
  }
  return rows;
}

bool XDisplay::saveFrame(const std::string& path) const {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", region_.width, region_.height);
  for (const std::uint32_t pixel : current_) {
    // Reads the pixel as 0xRRGGBB: 0x336699 is written as the bytes 33, 66, 99.
    const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                  static_cast<unsigned char>(pixel)};
    std::fwrite(rgb, 1, 3, file);
  }
  // Closing flushes the buffered data, so a full disk can show up only here.
  return std::fclose(file) == 0;
}

}  // namespace nv::windowbench
