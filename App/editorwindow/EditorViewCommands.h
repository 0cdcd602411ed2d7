#pragma once
// The View menu's editor commands. This form reads the settings the
// commands follow (word count, font size, focus and typewriter modes) and
// adds no items yet. Main thread only.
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

  // The standard and the appearance suites.
  EditorViewCommands();
  EditorViewCommands(platform::UserDefaults& standard, platform::UserDefaults& appearance);

  // The stored values, each key's default while it is absent.
  Settings settings() const;

  void build(platform::CommandItems& items) override;

 private:
  platform::UserDefaults& standard_;
  platform::UserDefaults& appearance_;
};

}  // namespace nv
