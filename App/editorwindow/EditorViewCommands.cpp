#include "App/editorwindow/EditorViewCommands.h"

#include "App/settings/AppearanceSuite.h"
#include "Platform/files/UserDefaults.h"

namespace nv {

namespace {

bool storedFlag(const platform::UserDefaults& suite, const QString& key, bool fallback) {
  return suite.contains(key) ? suite.boolValue(key) : fallback;
}

}  // namespace

EditorViewCommands::EditorViewCommands() : EditorViewCommands(platform::UserDefaults::standard(), appearanceSuite()) {}

EditorViewCommands::EditorViewCommands(platform::UserDefaults& standard, platform::UserDefaults& appearance)
    : standard_(standard), appearance_(appearance) {}

EditorViewCommands::Settings EditorViewCommands::settings() const {
  Settings settings;
  settings.wordCountVisible = storedFlag(standard_, QStringLiteral("wordCountVisible"), true);
  const QString fontSize = QStringLiteral("editorFontSize");
  if (appearance_.contains(fontSize)) settings.editorFontSize = appearance_.doubleValue(fontSize);
  settings.focusMode = storedFlag(standard_, QStringLiteral("focusMode"), false);
  settings.typewriterMode = storedFlag(standard_, QStringLiteral("typewriterMode"), false);
  return settings;
}

void EditorViewCommands::build(platform::CommandItems&) {}

}  // namespace nv
