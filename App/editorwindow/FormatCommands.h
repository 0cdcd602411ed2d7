// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu commands of Markdown formatting: the "Format" menu, the Edit
// menu's "Transformations" and the View menu's styles-bar, outline and
// folding items. Every build reads the key window's focused values
// (documentActions, editorPresentation, formatState) and the front
// workspace's state; the formatting items are enabled while the key window
// has a focused editor whose document may change, and each tests that again
// when it runs before it sends its command along the focus chain. Folding
// items call the focused editor's proxy. The two toggles only write
// "stylesBarVisible" and "outlineVisible"; a change of either key asks the
// command table for a new evaluation. Main thread only.
#include <QDateTime>
#include <QLocale>
#include <functional>
#include <memory>

#include "Platform/window/CommandGroup.h"

namespace nv {

namespace platform {
class UserDefaults;
}

class FormatCommands : public platform::CommandGroup {
 public:
  using Clock = std::function<QDateTime()>;

  // The standard defaults, the system clock and locale.
  FormatCommands();
  // `now` answers the current moment in the user's time zone.
  FormatCommands(platform::UserDefaults& defaults, Clock now, QLocale locale);
  ~FormatCommands() override;

  void build(platform::CommandItems& items) override;

 private:
  class KeyWatch;

  platform::UserDefaults& defaults_;
  Clock now_;
  QLocale locale_;
  std::unique_ptr<KeyWatch> watch_;
};

}  // namespace nv
