// SPDX-License-Identifier: GPL-3.0-or-later
// What one evaluation of the pane builds: the settings, the typography, the
// editor configuration with its host services, and the wrapper's arguments.
#include <QFileInfo>
#include <cmath>

#include "App/documents/MarkdownDocument.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/LocalImageProvider.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/MermaidBridge.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/look/MarkdownExtensions.h"
#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "App/look/Typography.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/FileWikiResolver.h"
#include "App/pluginpanels/PluginEditorContributions.h"
#include "Editor/documents/ThemeFile.h"
#include "Editor/documents/ThemeLibrary.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "MarkdownEngineLatex/MathTypesetterBridge.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/view/ReduceMotion.h"

namespace nv {

namespace {

// A stored Boolean; anything else reads as the key's default.
bool paneStoredBool(const platform::UserDefaults& suite, const SettingsKey<bool>& key) {
  // The type is tested because QVariant converts freely: a stored integer 1 would pass as true
  // through toBool(), whereas here it yields the key's fallback.
  const std::optional<QVariant> stored = suite.object(key.key());
  if (!stored || stored->typeId() != QMetaType::Bool) return key.fallback;
  return stored->toBool();
}

// A stored text; anything else reads as none.
std::optional<QString> paneStoredText(const platform::UserDefaults& suite, const QString& key) {
  // As with the Booleans, nothing is converted: a stored number 5 reads as no text, not as "5".
  const std::optional<QVariant> stored = suite.object(key);
  if (!stored || stored->typeId() != QMetaType::QString) return std::nullopt;
  return stored->toString();
}

// The fallback is reached in two ways: no text is stored, or the text is not a raw value of this
// Choice, such as one that the enumeration does not know.
template <class Choice>
Choice paneStoredChoice(const platform::UserDefaults& suite, const SettingsKey<Choice>& key) {
  const std::optional<QString> raw = paneStoredText(suite, key.key());
  return raw ? typography::fromRawValue<Choice>(*raw).value_or(key.fallback) : key.fallback;
}

}  // namespace

// The static local is initialised once, even if several threads ask at the same moment. Callers
// get a copy of the pointer, and the one kept here holds the count above zero, so the typesetter
// outlives whatever releases its copy.
std::shared_ptr<MathTypesetterBridge> sharedMathTypesetter() {
  // Never destroyed: its disk queue may still run while the process ends.
  static const auto* const bridge =
      new std::shared_ptr<MathTypesetterBridge>(std::make_shared<MathTypesetterBridge>(1.0));
  return *bridge;
}

// Only numeric types count. A stored text "18" or a Boolean gives 16, while an integer 40 goes
// through the clamp and comes out as 32.
double MarkdownEditorPane::effectiveFontSize(const std::optional<QVariant>& stored) {
  if (!stored) return 16;
  switch (stored->typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return TypographySettings::clampFontSize(stored->toDouble());
    default:
      return 16;
  }
}

// The suite passed for each key matters: the look (theme, fonts, spacing, widths) is in the
// appearance suite, the switches for what is shown and how editing behaves are in the standard
// one. A key read from the other suite would silently give its default. Nothing is cached, so a
// later call sees later values.
MarkdownEditorPane::Settings MarkdownEditorPane::Settings::read(const platform::UserDefaults& standard,
                                                                const platform::UserDefaults& appearance) {
  Settings settings;
  namespace keys = settingskeys;
  settings.fontSize = effectiveFontSize(appearance.object(keys::editorFontSize().key()));
  settings.wordCountVisible = paneStoredBool(standard, keys::wordCountVisible());
  settings.stylesBarVisible = paneStoredBool(standard, keys::stylesBarVisible());
  settings.outlineVisible = paneStoredBool(standard, keys::outlineVisible());
  // The name is not checked here; it is turned into a theme when the configuration and the wrapper
  // are built.
  settings.theme = paneStoredText(appearance, keys::editorTheme().key()).value_or(keys::editorTheme().fallback);
  settings.font = paneStoredChoice(appearance, keys::editorFont());
  settings.headingFont = paneStoredChoice(appearance, keys::editorHeadingFont());
  // One stored text feeds both fields, the choice and the family picked by name, so it is read
  // once and the two cannot come from different values.
  const std::optional<QString> code = paneStoredText(appearance, keys::editorCodeFont().key());
  settings.codeFont = typography::fromStored<CodeFontChoice>(code);
  settings.codeFamily = typography::codeFamily(code);
  settings.firstLineIndent = paneStoredChoice(appearance, keys::editorFirstLineIndent());
  settings.paragraphSpacing = paneStoredChoice(appearance, keys::editorParagraphSpacing());
  settings.lineWidth = paneStoredChoice(appearance, keys::editorLineWidth());
  settings.lineSpacing = paneStoredChoice(appearance, keys::editorLineSpacing());
  settings.spellChecking = paneStoredBool(standard, keys::spellChecking());
  settings.movesDoneTodosToBottom = paneStoredBool(standard, keys::movesDoneTodosToBottom());
  settings.focusMode = paneStoredBool(standard, keys::focusMode());
  settings.typewriterMode = paneStoredBool(standard, keys::typewriterMode());
  // This one is in neither suite: the platform is asked at each read.
  settings.reduceMotion = platform::motion::shouldReduceMotion();
  return settings;
}

// Copies the text-related settings into the form the engine's configuration takes. The font size
// is already within its limits, because Settings::read() clamps it.
TypographySettings MarkdownEditorPane::typography() const {
  const Settings current = settings();
  TypographySettings typography;
  typography.body = current.font;
  typography.heading = current.headingFont;
  typography.code = current.codeFont;
  typography.codeFamily = current.codeFamily;
  typography.fontSize = current.fontSize;
  typography.width = current.lineWidth;
  typography.lineSpacing = current.lineSpacing;
  typography.firstLineIndent = current.firstLineIndent;
  typography.paragraphSpacing = current.paragraphSpacing;
  return typography;
}

// The size parameter is unused: the size arrives inside `typography`. The typography step needs
// the theme and works on the configuration built so far, so it comes after the extensions, modes
// and theme are in place.
MarkdownEditorConfiguration MarkdownEditorPane::configuration(const TypographySettings& typography,
                                                              double /*fontSize*/) const {
  // 1. Observed: a new render token builds a new configuration.
  diagrams_->generation();
  // 2.
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  const Settings current = settings();
  const ThemeFile theme = ThemeStore::shared().theme(current.theme);
  // 3. Host services.
  configuration.services.latex = sharedMathTypesetter();
  // The pane's one diagram bridge is handed over each time, so it carries on from one
  // configuration to the next, whereas the image provider and the wiki resolver are made anew.
  configuration.services.diagrams = diagrams_;
  // A document at /notes/a.md gives the folder /notes. An untitled one has no folder, and the
  // provider is told so with an empty optional.
  std::optional<QString> folder;
  if (inputs_.fileURL) folder = QFileInfo(*inputs_.fileURL).absolutePath();
  configuration.services.images = std::make_shared<LocalImageProvider>(folder);
  // The generation goes with the names it was read with, so the resolver carries the state of the
  // index its names belong to. The names are moved, as this local result is not used again.
  auto [names, generation] = inputs_.index->wikiResolver();
  configuration.services.wikiLinks = std::make_shared<FileWikiResolver>(std::move(names), generation);
  configuration.services.syntaxHighlighter = codeHighlighter(theme);
  // 4. Extensions and completions.
  configuration.extensions = markdownExtensions();
  // The plugins' extensions are appended after the application's own, so the order of the list is
  // the built-in ones first.
  for (MarkdownExtensionRef& extension : pluginEditor_->markdownExtensions())
    configuration.extensions.push_back(std::move(extension));
  // A copy: pluginEditor_ keeps its completions for the next evaluation.
  configuration.completions = pluginEditor_->completions;
  // 5. Modes.
  configuration.rawSourceMode = presentation_->sourceMode();
  // Fixed on, unlike the modes below it, which follow the settings.
  configuration.showsHeadingFoldControls = true;
  configuration.focusMode = current.focusMode;
  configuration.typewriterMode = current.typewriterMode;
  configuration.movesDoneTodosToBottom = current.movesDoneTodosToBottom;
  // 6. Theme.
  configuration.theme = editorTheme(theme);
  // 7. Typography.
  typography.apply(configuration, theme);
  // 8. Spelling.
  configuration.spellChecking.continuousSpellChecking = current.spellChecking;
  // Only the continuous check follows the user's setting. Grammar checking, correction and quote
  // substitution stay off whatever it says, so these services do not rewrite typed text.
  configuration.spellChecking.grammarChecking = false;
  configuration.spellChecking.automaticSpellingCorrection = false;
  configuration.spellChecking.automaticQuoteSubstitution = false;
  return configuration;
}

// The settings are read several times on the way (for the typography, the theme and the
// configuration). That gives one consistent picture because it all happens in a single run on the
// main thread.
NativeTextViewWrapper MarkdownEditorPane::editorView() const {
  const TypographySettings typography = this->typography();
  const ThemeFile theme = ThemeStore::shared().theme(settings().theme);
  NativeTextViewWrapper wrapper;
  wrapper.text = inputs_.text;
  // The bindings' setters change the pane, though this method is const. They hold a plain pointer,
  // so the wrapper and whatever keeps its bindings must not use them after the pane is gone.
  auto* self = const_cast<MarkdownEditorPane*>(this);
  // Getter and setter work on the pane's live member, not on a value copied now, so the editor
  // sees changes made after the wrapper was built.
  wrapper.isWikiLinkActive = {[self] { return self->isLinkActive_; }, [self](bool on) { self->setLinkActive(on); }};
  if (inputs_.isActive) {
    wrapper.pendingInlineReplacement = {
        [self] { return self->pendingReplacement_; },
        [self](const std::optional<InlineReplacementRequest>& request) { self->setPendingReplacement(request); }};
  } else {
    // An inactive pane's editor sees no request and its writes are dropped, so a request already
    // stored in pendingReplacement_ is neither applied nor cleared by it.
    wrapper.pendingInlineReplacement = {[] { return std::optional<InlineReplacementRequest>(); },
                                        [](const std::optional<InlineReplacementRequest>&) {}};
  }
  // The same typography object serves the configuration and the wrapper's font name and size,
  // which keeps them in agreement.
  wrapper.configuration = configuration(typography, typography.fontSize);
  wrapper.fontName = typography.bodyFamily(theme);
  wrapper.fontSize = typography.fontSize;
  wrapper.documentId = inputs_.documentID;
  // Editable follows the pane's activity only; canEdit is asked separately by each editing service
  // at the time it is used.
  wrapper.isEditable = inputs_.isActive;
  installCallbacks(wrapper);
  wrapper.editorProxy = inputs_.ownSide->sharedProxy();
  wrapper.headerCollapsedHeight = 0;
  wrapper.headerExpanded = true;
  wrapper.undoManager = inputs_.undoManager;
  return wrapper;
}

}  // namespace nv
