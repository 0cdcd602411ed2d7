// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/EditorViewCommands.h"

#include <QCoreApplication>
#include <array>
#include <cmath>

#include "App/chrome/EditorFocusKeys.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/editorwindow/ToolbarCustomizer.h"
#include "App/look/AppearanceSuite.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Observation.h"
#include "Platform/window/FocusedValues.h"
#include "Platform/window/KeyEquivalent.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

namespace {

using platform::CommandItem;
using platform::KeyEquivalent;
using platform::KeyModifier;

// Adds the editor's view commands: toolbar customizing, word count, source, focus and typewriter
// modes, and zoom. Most state lives in two settings suites, read afresh by small closures whenever
// a command is asked or run; source mode and word count details live in the focused pane's
// presentation instead. A command that writes a setting sets off the suite's change signal,
// KeyWatch raises its counter, and the evaluation that called build() runs again with the new
// values. Commands that need an editor check for it again when run, not only when enabled.
QString wordCountKey() { return settingskeys::wordCountVisible().key(); }
QString fontSizeKey() { return settingskeys::editorFontSize().key(); }
QString focusModeKey() { return settingskeys::focusMode().key(); }
QString typewriterModeKey() { return settingskeys::typewriterMode().key(); }

constexpr double actualSize = 16.0;
// Must stay in ascending order: the first and last entries are the limits, and zooming takes the
// first step beyond the current size. The count must match too, since missing entries would be
// filled with 0 and become the upper limit.
constexpr std::array<double, 13> fontLadder{11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 28, 32};

bool storedFlag(const platform::UserDefaults& suite, const QString& key, bool fallback) {
  // Tells a stored false from a key never stored, which must give the setting's own default.
  return suite.contains(key) ? suite.boolValue(key) : fallback;
}

EditorPresentation* viewFocusedPresentation() {
  // No published presentation and a published null both come out as null, so callers need one
  // test.
  return platform::FocusedValues::current().value(editorPresentationKey()).value_or(nullptr);
}

}  // namespace

// Turns a change of one of the followed keys into an observed change, so
// that the evaluation that read it runs again.
class EditorViewCommands::KeyWatch : public platform::ObservableObject {
 public:
  KeyWatch(platform::UserDefaults& standard, platform::UserDefaults& appearance) {
    connect(&standard, &platform::UserDefaults::changed, this, [this](const QString& key) {
      // The suites signal for each key; the filter keeps unrelated settings from causing a
      // rebuild. The font size is followed below, in the other suite.
      if (key == wordCountKey() || key == focusModeKey() || key == typewriterModeKey()) bump();
    });
    connect(&appearance, &platform::UserDefaults::changed, this, [this](const QString& key) {
      if (key == fontSizeKey()) bump();
    });
  }
  // The number is of no interest; reading it is what ties the running evaluation to later changes.
  void read() const { (void)revision_.get(); }

 private:
  // Adding 1 makes the value differ from the one before, so observers are told even when a setting
  // flips there and back.
  void bump() { revision_.set(revision_.peek() + 1); }

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<int> revision_{registrar_, QStringLiteral("revision"), 0};
};

EditorViewCommands::EditorViewCommands() : EditorViewCommands(platform::UserDefaults::standard(), appearanceSuite()) {}

EditorViewCommands::EditorViewCommands(platform::UserDefaults& standard, platform::UserDefaults& appearance)
    : standard_(standard), appearance_(appearance), watch_(std::make_unique<KeyWatch>(standard, appearance)) {}

// Defined here because KeyWatch is complete only in this file, and the unique_ptr needs the full
// type to delete it.
EditorViewCommands::~EditorViewCommands() = default;

EditorViewCommands::Settings EditorViewCommands::settings() const {
  Settings settings;
  settings.wordCountVisible = storedFlag(standard_, wordCountKey(), settingskeys::wordCountVisible().fallback);
  // Without a stored size the default given in Settings itself stays in place.
  if (appearance_.contains(fontSizeKey())) settings.editorFontSize = appearance_.doubleValue(fontSizeKey());
  settings.focusMode = storedFlag(standard_, focusModeKey(), settingskeys::focusMode().fallback);
  settings.typewriterMode = storedFlag(standard_, typewriterModeKey(), settingskeys::typewriterMode().fallback);
  return settings;
}

double EditorViewCommands::zoomedFontSize(double stored, ZoomDirection direction) {
  // The finite test must come before the clamp: NaN passes through std::clamp unchanged, no step
  // compares greater or smaller, and NaN would be stored again. It counts as 16 instead, so
  // zooming in from it gives 17.
  const double value = std::isfinite(stored) ? std::clamp(stored, fontLadder.front(), fontLadder.back()) : actualSize;
  if (direction == ZoomDirection::in) {
    // A size between steps moves to its neighbour: 19 goes to 20 when zooming in and to 18 when
    // zooming out.
    for (double size : fontLadder) {
      if (size > value) return size;
    }
  } else {
    for (auto it = fontLadder.rbegin(); it != fontLadder.rend(); ++it) {
      if (*it < value) return *it;
    }
  }
  // Reached at either end of the ladder. A stored 40 is clamped to 32 and stays 32 when zooming
  // in, while zooming out gives 28.
  return value;
}

void EditorViewCommands::build(platform::CommandItems& items) {
  Q_ASSERT(platform::isMainThread());
  // Has to happen during the build. Without it a setting changed elsewhere would not bring about a
  // new build.
  watch_->read();
  const auto view = [&items](CommandItem item) { items.add(platform::CommandPlace::viewToolbar, std::move(item)); };
  platform::UserDefaults* standard = &standard_;
  platform::UserDefaults* appearance = &appearance_;
  // Gives back a reader and not a value, so a command that outlives a change still sees the
  // current setting.
  const auto flag = [standard](const QString& key, bool fallback) {
    return [standard, key, fallback] { return storedFlag(*standard, key, fallback); };
  };
  const auto hasPresentation = [] { return viewFocusedPresentation() != nullptr; };
  // Font size and typewriter changes apply only to an editor whose document may change.
  const auto editing = [] { return viewFocusedPresentation() != nullptr && hasEditableDocument(); };
  // Captures this object, so it must live as long as the items built here are in use.
  const auto fontSize = [this] { return settings().editorFontSize; };

  view(CommandItem::action(
      QCoreApplication::translate("EditorViewCommands", "Customize Toolbar…"), {},
      [] {
        const platform::SceneWindow* key = platform::WindowEnvironment::shared().keyWindow();
        return key && key->toolbarLayout();
      },
      [] { (void)ToolbarCustomizer::showForKeyWindow(); }));
  view(CommandItem::separator());
  const auto wordCountVisible = flag(wordCountKey(), settingskeys::wordCountVisible().fallback);
  view(CommandItem::toggle(QCoreApplication::translate("EditorViewCommands", "Show Word Count"), {}, {},
                           wordCountVisible,
                           [standard, wordCountVisible] { standard->set(!wordCountVisible(), wordCountKey()); }));
  view(CommandItem::action(
      QCoreApplication::translate("EditorViewCommands", "Word Count Details"), {},
      [wordCountVisible] {
        // Details belong to a visible word count, so hiding the count disables this command too.
        return wordCountVisible() && viewFocusedPresentation() != nullptr && hasEditableDocument();
      },
      [] {
        if (EditorPresentation* presentation = viewFocusedPresentation()) presentation->setShowsWordCountDetails(true);
      }));
  view(CommandItem::toggle(
      QCoreApplication::translate("EditorViewCommands", "Source Mode"),
      platform::keySequence(KeyEquivalent{Qt::Key_Slash, unsigned(KeyModifier::command)}), hasPresentation,
      [] {
        const EditorPresentation* presentation = viewFocusedPresentation();
        return presentation && presentation->sourceMode();
      },
      [] {
        EditorPresentation* presentation = viewFocusedPresentation();
        // The item is enabled for a focused pane even when its document cannot be edited; the mode
        // then stays as it is.
        if (presentation && hasEditableDocument()) presentation->setSourceMode(!presentation->sourceMode());
      }));
  const auto focusMode = flag(focusModeKey(), settingskeys::focusMode().fallback);
  // Unlike typewriter mode it has no enabling condition and no editing check, so it can be
  // switched with no editor focused.
  view(CommandItem::toggle(QCoreApplication::translate("EditorViewCommands", "Focus Mode"),
                           platform::keySequence(KeyEquivalent{Qt::Key_J, KeyModifier::command | KeyModifier::shift}),
                           {}, focusMode, [standard, focusMode] { standard->set(!focusMode(), focusModeKey()); }));
  const auto typewriterMode = flag(typewriterModeKey(), settingskeys::typewriterMode().fallback);
  view(CommandItem::toggle(QCoreApplication::translate("EditorViewCommands", "Typewriter Mode"), {}, hasPresentation,
                           typewriterMode, [standard, typewriterMode, editing] {
                             if (editing()) standard->set(!typewriterMode(), typewriterModeKey());
                           }));
  view(CommandItem::separator());
  // The size is read when the command runs, not when it is built, so repeated zooming in goes 16,
  // 17, 18, 20.
  const auto zoom = [appearance, editing, fontSize](ZoomDirection direction) {
    return [appearance, editing, fontSize, direction] {
      if (editing()) appearance->set(zoomedFontSize(fontSize(), direction), fontSizeKey());
    };
  };
  CommandItem zoomIn =
      CommandItem::action(QCoreApplication::translate("EditorViewCommands", "Zoom In"),
                          QKeySequence(QKeySequence::ZoomIn), hasPresentation, zoom(ZoomDirection::in));
  // The zoom-in key of a keyboard whose plus shares the equals key.
  zoomIn.alternateShortcuts.append(platform::keySequence(KeyEquivalent{Qt::Key_Equal, unsigned(KeyModifier::command)}));
  view(std::move(zoomIn));
  view(CommandItem::action(QCoreApplication::translate("EditorViewCommands", "Zoom Out"),
                           QKeySequence(QKeySequence::ZoomOut), hasPresentation, zoom(ZoomDirection::out)));
  view(CommandItem::action(
      QCoreApplication::translate("EditorViewCommands", "Actual Size"),
      platform::keySequence(KeyEquivalent{Qt::Key_0, unsigned(KeyModifier::command)}),
      [hasPresentation, fontSize] { return hasPresentation() && fontSize() != actualSize; },
      [appearance, editing] {
        // Stores 16 explicitly and does not remove the key, so from then on the size no longer
        // comes from the default in Settings.
        if (editing()) appearance->set(actualSize, fontSizeKey());
      }));
}

}  // namespace nv
