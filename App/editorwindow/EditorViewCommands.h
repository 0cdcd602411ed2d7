// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The View menu's editor commands, after the toolbar items: the word count
// and its details, the source, focus and typewriter modes and the zoom of
// the editor font. Word count, focus and typewriter modes and the font size
// are settings of every window; source mode and the details belong to the
// focused editor's presentation. A change of any of the settings asks the
// command table for a new evaluation. Main thread only.
#include <memory>

#include "Platform/window/CommandGroup.h"

namespace nv {

namespace platform {
class UserDefaults;
}

class EditorViewCommands : public platform::CommandGroup {
 public:
  struct Settings {
    bool wordCountVisible = true;  // "wordCountVisible", standard suite
    double editorFontSize = 16.0;  // "editorFontSize", appearance suite
    bool focusMode = false;        // "focusMode", standard suite
    bool typewriterMode = false;   // "typewriterMode", standard suite

    friend bool operator==(const Settings&, const Settings&) = default;
  };
  enum class ZoomDirection { in, out };

  // The standard and the appearance suites.
  EditorViewCommands();
  EditorViewCommands(platform::UserDefaults& standard, platform::UserDefaults& appearance);
  ~EditorViewCommands() override;

  // The stored values, each key's default while it is absent.
  Settings settings() const;

  // One step along the ladder 11…32 from the stored size: a size that is
  // not finite counts as 16, one outside the ladder is clamped first; past
  // either end the clamped size stays.
  static double zoomedFontSize(double stored, ZoomDirection direction);

  void build(platform::CommandItems& items) override;

 private:
  class KeyWatch;

  platform::UserDefaults& standard_;
  platform::UserDefaults& appearance_;
  std::unique_ptr<KeyWatch> watch_;
};

}  // namespace nv
