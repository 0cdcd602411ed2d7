// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/FormatCommands.h"

#include <QCoreApplication>

#include "App/chrome/EditorFocusKeys.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/FormatInsertions.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/tables/MarkdownTablePosition.h"
#include "Platform/files/StoredValues.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Observation.h"
#include "Platform/window/KeyEquivalent.h"

namespace nv {

namespace {

using platform::CommandItem;
using platform::KeyEquivalent;
using platform::KeyModifier;
using Command = MarkdownFormatCommand;

// Translates a title that is held in a variable. Qt's extraction tool collects literals only, so
// such titles are marked with QT_TRANSLATE_NOOP under the same "FormatCommands" context. A title
// without a translation comes back as its source text.
QString formatTr(const char* text) { return QCoreApplication::translate("FormatCommands", text); }

// The toggles in build() and the test in KeyWatch both take their keys from these two functions,
// so the key that is written and the key that is watched stay the same.
QString stylesBarKey() { return settingskeys::stylesBarVisible().key(); }
QString outlineKey() { return settingskeys::outlineVisible().key(); }

// The one table of the formatting key equivalents. A desktop that claims
// one of these is answered here.
struct FormatShortcuts {
  // A single modifier needs the cast to become a plain unsigned mask like the combinations below,
  // which are joined with |.
  static constexpr unsigned cmd = unsigned(KeyModifier::command);
  static constexpr unsigned cmdShift = KeyModifier::command | KeyModifier::shift;
  static constexpr unsigned cmdOption = KeyModifier::command | KeyModifier::option;
  static constexpr unsigned cmdControl = KeyModifier::command | KeyModifier::control;

  // Passed for items that have no shortcut of their own, such as Body or Math Block.
  static constexpr KeyEquivalent none{};
  static constexpr KeyEquivalent bold{Qt::Key_B, cmd};
  static constexpr KeyEquivalent italic{Qt::Key_I, cmd};
  static constexpr KeyEquivalent strikethrough{Qt::Key_U, cmdShift};
  static constexpr KeyEquivalent highlight{Qt::Key_M, cmdShift};
  static constexpr KeyEquivalent link{Qt::Key_K, cmd};
  static constexpr KeyEquivalent wikiLink{Qt::Key_K, cmdOption};
  static constexpr KeyEquivalent inlineCode{Qt::Key_K, cmdShift};
  static constexpr KeyEquivalent codeBlock{Qt::Key_B, cmdOption};
  static constexpr KeyEquivalent bulletList{Qt::Key_L, cmd};
  static constexpr KeyEquivalent orderedList{Qt::Key_L, cmdShift};
  static constexpr KeyEquivalent todo{Qt::Key_L, cmdOption};
  static constexpr KeyEquivalent toggleTodoDone{Qt::Key_Period, cmdOption};
  static constexpr KeyEquivalent quote{Qt::Key_T, cmdShift};
  static constexpr KeyEquivalent divider{Qt::Key_S, cmdOption};
  static constexpr KeyEquivalent date{Qt::Key_D, cmdShift};
  // Command+Option with an arrow is split by axis: up and down move lines, left and right move
  // table columns. Move Row Up and Move Row Down therefore can't take the vertical pair and have
  // no key.
  static constexpr KeyEquivalent moveLineUp{Qt::Key_Up, cmdOption};
  static constexpr KeyEquivalent moveLineDown{Qt::Key_Down, cmdOption};
  static constexpr KeyEquivalent indent{Qt::Key_BracketRight, cmd};
  static constexpr KeyEquivalent outdent{Qt::Key_BracketLeft, cmd};
  static constexpr KeyEquivalent insertTable{Qt::Key_T,
                                             KeyModifier::command | KeyModifier::option | KeyModifier::shift};
  // Command+Control with an arrow inserts on the side the arrow points to: up adds a row above,
  // right adds a column after.
  static constexpr KeyEquivalent insertRowAbove{Qt::Key_Up, cmdControl};
  static constexpr KeyEquivalent insertRowBelow{Qt::Key_Down, cmdControl};
  static constexpr KeyEquivalent insertColumnBefore{Qt::Key_Left, cmdControl};
  static constexpr KeyEquivalent insertColumnAfter{Qt::Key_Right, cmdControl};
  static constexpr KeyEquivalent moveColumnLeft{Qt::Key_Left, cmdOption};
  static constexpr KeyEquivalent moveColumnRight{Qt::Key_Right, cmdOption};
  static constexpr KeyEquivalent deleteRow{Qt::Key_Backspace, cmdControl};
  // Differs from deleteRow by Shift alone; dropping it would give two items the same key.
  static constexpr KeyEquivalent deleteColumn{Qt::Key_Backspace,
                                              KeyModifier::command | KeyModifier::control | KeyModifier::shift};
  static constexpr KeyEquivalent stylesBar{Qt::Key_Y, cmdShift};
  static constexpr KeyEquivalent outline{Qt::Key_I, cmdOption};

  // Qt numbers the digit keys consecutively from Key_0, so level 3 gives Key_0 + 3 = Key_3, that
  // is Command+3. This holds for 0 to 9; headingItems() asks for 1 to 6.
  static KeyEquivalent heading(int level) { return {Qt::Key(Qt::Key_0 + level), cmd}; }
};

const platform::FocusedValues& formatFocus() { return platform::FocusedValues::current(); }
// Two cases end in a null pointer here and in the two functions below: the focus offers no such
// value, or it offers a null one. Callers need a single test for both. The lookup is made anew on
// each call, so the answer follows the focus.
DocumentActions* focusedDocumentActions() { return formatFocus().value(documentActionsKey()).value_or(nullptr); }
EditorPresentation* focusedPresentation() { return formatFocus().value(editorPresentationKey()).value_or(nullptr); }
FormatStateModel* focusedFormatState() { return formatFocus().value(formatStateKey()).value_or(nullptr); }

// A focused editor whose document may change.
bool editingGateOpen() { return focusedDocumentActions() != nullptr && hasEditableDocument(); }

// The caret's table cell, read through the focused model; none outside a table.
std::optional<MarkdownTablePosition> focusedTablePosition() {
  // No focused model and a caret outside any table give the same empty answer, so the table items
  // are disabled in both cases.
  const FormatStateModel* model = focusedFormatState();
  return model ? model->state().tablePosition : std::nullopt;
}

// Stricter than the editing gate: it also needs a proxy to carry the folding call and a
// presentation that is not in source mode. The order matters, since each pointer is tested before
// it is used.
bool foldingAllowed() {
  const DocumentActions* actions = focusedDocumentActions();
  const EditorPresentation* presentation = focusedPresentation();
  return actions && actions->proxy && presentation && !presentation->sourceMode() && hasEditableDocument();
}

// Fetches the proxy when the item runs, not when the menu was built. If the focused editor or its
// proxy has gone by then, the call is skipped silently.
void withFocusedProxy(const std::function<void(MarkdownEditorProxy&)>& call) {
  const DocumentActions* actions = focusedDocumentActions();
  if (actions && actions->proxy) call(*actions->proxy);
}

// An item that sends the command `make` gives when it runs, if the gate is
// still open then; `extra` narrows the gate for the menu.
CommandItem sendingItem(const QString& title, const KeyEquivalent& key, std::function<Command()> make,
                        std::function<bool()> extra = {}) {
  // Both functions look up the focus when they are called, so one item serves whichever editor has
  // the focus at that moment.
  return CommandItem::action(
      title, platform::keySequence(key), [extra] { return editingGateOpen() && (!extra || extra()); },
      [make = std::move(make)] {
        // The window may have lost its editor or begun to show a preview since the item was last
        // enabled. Testing before make() also avoids building a command, with its reading of the
        // clock or the file, that would not be sent.
        if (!editingGateOpen()) return;
        (void)MarkdownFormatRequest::send(make());
      });
}

// For a command already known when the menu is built: a copy is wrapped in a function that returns
// it, so both kinds of item share one gate and one way of sending.
CommandItem sendingItem(const QString& title, const KeyEquivalent& key, const Command& command,
                        std::function<bool()> extra = {}) {
  // The lambda selects the overload above; passing the command itself would call this function
  // again without end.
  return sendingItem(
      title, key, [command] { return command; }, std::move(extra));
}

// Gates the submenu as a whole. The items inside still carry the gates they got from
// sendingItem(), so the submenu's own test adds to theirs and does not replace them.
CommandItem gatedSubmenu(const QString& title, QList<CommandItem> children, std::function<bool()> extra = {}) {
  return CommandItem::submenu(title, std::move(children),
                              [extra = std::move(extra)] { return editingGateOpen() && (!extra || extra()); });
}

QList<CommandItem> headingItems() {
  QList<CommandItem> items;
  // Markdown has heading levels 1 to 6. All titles come from the one pattern "Heading %1", so a
  // translation can place the number where its grammar needs it.
  for (int level = 1; level <= 6; ++level) {
    items.append(sendingItem(QCoreApplication::translate("FormatCommands", "Heading %1").arg(level),
                             FormatShortcuts::heading(level), Command::heading(level)));
  }
  items.append(CommandItem::separator());
  // Body is sent as heading level 0. Unlike the items of the loop it takes no key, although
  // heading(0) would yield Command+0.
  items.append(
      sendingItem(QCoreApplication::translate("FormatCommands", "Body"), FormatShortcuts::none, Command::heading(0)));
  return items;
}

QList<CommandItem> highlightColorItems() {
  // The command without a colour stands for the default highlight and comes first; the colours
  // follow in the order allCases() gives.
  QList<CommandItem> items{sendingItem(QCoreApplication::translate("FormatCommands", "Default Highlight"),
                                       FormatShortcuts::none, Command::setHighlightColor(std::nullopt))};
  // The colour's own title, already in the user's language.
  for (const MarkdownHighlightColor color : highlightcolor::allCases()) {
    items.append(sendingItem(highlightcolor::title(color), FormatShortcuts::none, Command::setHighlightColor(color)));
  }
  return items;
}

QList<CommandItem> calloutItems() {
  // The array holds the untranslated titles. formatTr() translates them in the loop below, so the
  // language in force at each build decides what is shown.
  const std::pair<const char*, MarkdownCallout> callouts[] = {
      {QT_TRANSLATE_NOOP("FormatCommands", "Note"), MarkdownCallout::note},
      {QT_TRANSLATE_NOOP("FormatCommands", "Tip"), MarkdownCallout::tip},
      {QT_TRANSLATE_NOOP("FormatCommands", "Important"), MarkdownCallout::important},
      {QT_TRANSLATE_NOOP("FormatCommands", "Warning"), MarkdownCallout::warning},
      {QT_TRANSLATE_NOOP("FormatCommands", "Caution"), MarkdownCallout::caution},
  };
  QList<CommandItem> items;
  for (const auto& [title, kind] : callouts) {
    items.append(sendingItem(formatTr(title), FormatShortcuts::none, Command::callout(kind)));
  }
  return items;
}

QList<CommandItem> tableItems() {
  // `command` serves twice: it is sent when the item runs, and the caret's position is asked
  // whether it allows it. Move Row Up, for one, is enabled only where the position permits that
  // move. It is captured by value because the test is called after this function has returned.
  const auto edit = [](const char* title, const KeyEquivalent& key, const MarkdownTableCommand& command) {
    return sendingItem(formatTr(title), key, Command::tableEdit(command), [command] {
      const std::optional<MarkdownTablePosition> position = focusedTablePosition();
      return position && position->allows(command);
    });
  };
  // Enough for aligning and copying, which need the caret in a table but ask nothing more about
  // its position.
  const auto inTable = [] { return focusedTablePosition().has_value(); };
  QList<CommandItem> align;
  const std::pair<const char*, MarkdownTableAlignment> alignments[] = {
      {QT_TRANSLATE_NOOP("FormatCommands", "Default"), MarkdownTableAlignment::none},
      {QT_TRANSLATE_NOOP("FormatCommands", "Left"), MarkdownTableAlignment::left},
      {QT_TRANSLATE_NOOP("FormatCommands", "Center"), MarkdownTableAlignment::center},
      {QT_TRANSLATE_NOOP("FormatCommands", "Right"), MarkdownTableAlignment::right},
  };
  for (const auto& [title, alignment] : alignments) {
    align.append(sendingItem(formatTr(title), FormatShortcuts::none,
                             Command::tableEdit(MarkdownTableCommand::align(alignment)), inTable));
  }
  QList<CommandItem> copy;
  const std::pair<const char*, MarkdownTableCopyFormat> formats[] = {
      {QT_TRANSLATE_NOOP("FormatCommands", "Markdown"), MarkdownTableCopyFormat::markdown},
      {QT_TRANSLATE_NOOP("FormatCommands", "CSV"), MarkdownTableCopyFormat::csv},
      {QT_TRANSLATE_NOOP("FormatCommands", "HTML"), MarkdownTableCopyFormat::html},
  };
  for (const auto& [title, format] : formats) {
    copy.append(sendingItem(formatTr(title), FormatShortcuts::none, Command::copyTable(format), inTable));
  }
  using S = FormatShortcuts;
  // Insert Table has no table test, so it is enabled outside a table too. For that reason build()
  // gates the Table submenu by editing alone: with inTable on the whole submenu, a first table
  // could not be inserted from it.
  return {
      sendingItem(QCoreApplication::translate("FormatCommands", "Insert Table"), S::insertTable, Command::table()),
      CommandItem::separator(),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Insert Row Above"), S::insertRowAbove,
           MarkdownTableCommand::insertRowAbove()),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Insert Row Below"), S::insertRowBelow,
           MarkdownTableCommand::insertRowBelow()),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Insert Column Before"), S::insertColumnBefore,
           MarkdownTableCommand::insertColumnBefore()),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Insert Column After"), S::insertColumnAfter,
           MarkdownTableCommand::insertColumnAfter()),
      CommandItem::separator(),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Move Row Up"), S::none, MarkdownTableCommand::moveRowUp()),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Move Row Down"), S::none, MarkdownTableCommand::moveRowDown()),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Move Column Left"), S::moveColumnLeft,
           MarkdownTableCommand::moveColumnLeft()),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Move Column Right"), S::moveColumnRight,
           MarkdownTableCommand::moveColumnRight()),
      CommandItem::separator(),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Delete Row"), S::deleteRow, MarkdownTableCommand::deleteRow()),
      edit(QT_TRANSLATE_NOOP("FormatCommands", "Delete Column"), S::deleteColumn, MarkdownTableCommand::deleteColumn()),
      CommandItem::separator(),
      gatedSubmenu(QCoreApplication::translate("FormatCommands", "Align Column"), std::move(align), inTable),
      gatedSubmenu(QCoreApplication::translate("FormatCommands", "Copy Table As"), std::move(copy), inTable),
  };
}

}  // namespace

// Turns a change of either toggle's key into an observed change, so that the
// evaluation that read it runs again.
class FormatCommands::KeyWatch : public platform::ObservableObject {
 public:
  // With `this` as the context object, the connection ends when the watch is destroyed. Each
  // matching change raises the number, from 0 to 1 to 2, so the observed value differs every time,
  // even when a setting returns to what it was before. Other keys leave the number alone.
  explicit KeyWatch(platform::UserDefaults& defaults) {
    connect(&defaults, &platform::UserDefaults::changed, this, [this](const QString& key) {
      if (key == stylesBarKey() || key == outlineKey()) revision_.set(revision_.peek() + 1);
    });
  }
  // The number itself is thrown away: reading it during an evaluation is what ties that evaluation
  // to later changes.
  void read() const { (void)revision_.get(); }

 private:
  // Must stay above revision_, which is constructed with it; members are initialised in the order
  // of their declaration.
  platform::ObservationRegistrar registrar_{this};
  platform::Observed<int> revision_{registrar_, QStringLiteral("revision"), 0};
};

// The clock is a function, so the time is read at each use and not frozen when the commands are
// constructed.
FormatCommands::FormatCommands()
    : FormatCommands(
          platform::UserDefaults::standard(), [] { return QDateTime::currentDateTime(); }, QLocale::system()) {}

// Only a reference to `defaults` is kept, and the toggles capture its address, so it must outlive
// both this object and the items it has built.
FormatCommands::FormatCommands(platform::UserDefaults& defaults, Clock now, QLocale locale)
    : defaults_(defaults),
      now_(std::move(now)),
      locale_(std::move(locale)),
      watch_(std::make_unique<KeyWatch>(defaults)) {}

// Defined here because the header merely declares KeyWatch, and unique_ptr needs the complete type
// to delete it.
FormatCommands::~FormatCommands() = default;

void FormatCommands::build(platform::CommandItems& items) {
  Q_ASSERT(platform::isMainThread());
  // Belongs in every build: an evaluation that left it out would not be tied to the watch, and the
  // toggles could go on showing an old state.
  watch_->read();
  using S = FormatShortcuts;
  const auto format = [&items](CommandItem item) { items.add(platform::CommandPlace::format, std::move(item)); };
  // The text is worked out when the item is chosen: a menu built at 09:00 and used at 09:05
  // inserts the time 09:05. The inner function copies the clock and the locale instead of `this`,
  // so the item does not depend on this object staying alive.
  const auto dateItem = [this](const char* title, const KeyEquivalent& key, FormatDateStyle style) {
    return sendingItem(formatTr(title), key, [now = now_, locale = locale_, style] {
      return Command::insertText(insertedDateText(style, now(), locale));
    });
  };

  format(gatedSubmenu(QCoreApplication::translate("FormatCommands", "Heading"), headingItems()));
  format(CommandItem::separator());
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Bold"), S::bold, Command::bold()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Italic"), S::italic, Command::italic()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Strikethrough"), S::strikethrough,
                     Command::strikethrough()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Highlight"), S::highlight, Command::highlight()));
  format(gatedSubmenu(QCoreApplication::translate("FormatCommands", "Highlight Color"), highlightColorItems()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Link"), S::link, Command::link(QString())));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Wiki Link"), S::wikiLink, Command::wikiLink()));
  format(CommandItem::separator());
  format(
      sendingItem(QCoreApplication::translate("FormatCommands", "Inline Code"), S::inlineCode, Command::inlineCode()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Code Block"), S::codeBlock, Command::codeBlock()));
  format(
      sendingItem(QCoreApplication::translate("FormatCommands", "Copy Code Block"), S::none, Command::copyCodeBlock()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Inline Math"), S::none, Command::inlineMath()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Math Block"), S::none, Command::mathBlock()));
  format(CommandItem::separator());
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Bulleted List"), S::bulletList,
                     Command::bulletList()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Numbered List"), S::orderedList,
                     Command::orderedList()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "To-Do"), S::todo, Command::todo()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Toggle To-Do Done"), S::toggleTodoDone,
                     Command::toggleTodoDone()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Move Done To-Dos to Bottom"), S::none,
                     Command::moveDoneTodosToBottom()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Quote"), S::quote, Command::blockquote()));
  format(gatedSubmenu(QCoreApplication::translate("FormatCommands", "Callout"), calloutItems()));
  format(CommandItem::separator());
  format(gatedSubmenu(QCoreApplication::translate("FormatCommands", "Table"), tableItems()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Divider"), S::divider, Command::horizontalRule()));
  format(gatedSubmenu(
      QCoreApplication::translate("FormatCommands", "Footnotes"),
      {sendingItem(QCoreApplication::translate("FormatCommands", "Insert Footnote"), S::none, Command::footnote()),
       sendingItem(QCoreApplication::translate("FormatCommands", "Renumber Footnotes"), S::none,
                   Command::renumberFootnotes())}));
  // The file and the time are both read when the item runs, so the fields describe the document
  // focused then, not the one focused when the menu was built. Without focused actions the file is
  // passed as absent.
  format(sendingItem(QCoreApplication::translate("FormatCommands", "YAML Front Matter"), S::none, [now = now_] {
    const DocumentActions* actions = focusedDocumentActions();
    return Command::frontMatter(frontMatterFields(actions ? actions->fileURL : std::nullopt, now()));
  }));
  // The four items differ only in the style given to insertedDateText(); each is sent as an
  // ordinary text insertion. Date alone has a key.
  format(gatedSubmenu(
      QCoreApplication::translate("FormatCommands", "Insert Date"),
      {dateItem(QT_TRANSLATE_NOOP("FormatCommands", "Date"), S::date, FormatDateStyle::date),
       dateItem(QT_TRANSLATE_NOOP("FormatCommands", "Date and Time"), S::none, FormatDateStyle::dateAndTime),
       dateItem(QT_TRANSLATE_NOOP("FormatCommands", "Short Date"), S::none, FormatDateStyle::shortDate),
       dateItem(QT_TRANSLATE_NOOP("FormatCommands", "Time Only"), S::none, FormatDateStyle::timeOnly)}));
  format(CommandItem::separator());
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Move Line Up"), S::moveLineUp,
                     Command::moveLinesUp()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Move Line Down"), S::moveLineDown,
                     Command::moveLinesDown()));
  format(
      sendingItem(QCoreApplication::translate("FormatCommands", "Increase Indent"), S::indent, Command::indentLines()));
  format(sendingItem(QCoreApplication::translate("FormatCommands", "Decrease Indent"), S::outdent,
                     Command::outdentLines()));

  // Placed in the Edit menu, but made with the same helpers as the Format items, so the same gate
  // enables it and the same path sends its commands.
  items.add(platform::CommandPlace::editTextEditing,
            gatedSubmenu(QCoreApplication::translate("FormatCommands", "Transformations"),
                         {sendingItem(QCoreApplication::translate("FormatCommands", "Make Upper Case"), S::none,
                                      Command::transformCase(MarkdownCaseTransform::uppercase)),
                          sendingItem(QCoreApplication::translate("FormatCommands", "Make Lower Case"), S::none,
                                      Command::transformCase(MarkdownCaseTransform::lowercase)),
                          sendingItem(QCoreApplication::translate("FormatCommands", "Capitalize"), S::none,
                                      Command::transformCase(MarkdownCaseTransform::capitalize))}));

  // The View items do not go through MarkdownFormatRequest: the toggles write a setting, and the
  // folding items call the focused editor's proxy directly.
  const auto view = [&items](CommandItem item) { items.add(platform::CommandPlace::viewToolbar, std::move(item)); };
  platform::UserDefaults* defaults = &defaults_;
  const auto toggle = [defaults](const QString& title, const KeyEquivalent& key, const QString& name, bool fallback) {
    // An absent key counts as `fallback`. With nothing stored, Show Styles Bar is on and its first
    // use writes false, while Show Outline is off and its first use writes true.
    const auto current = [defaults, name, fallback] {
      return platform::storedBool(*defaults, name).value_or(fallback);
    };
    // The action asks current() again when it runs and writes the opposite, so a value changed
    // elsewhere in the meantime is flipped from its present state, not from the one the menu
    // showed.
    return CommandItem::toggle(title, platform::keySequence(key), {}, current,
                               [defaults, name, current] { defaults->set(!current(), name); });
  };
  view(toggle(QCoreApplication::translate("FormatCommands", "Show Styles Bar"), S::stylesBar, stylesBarKey(), true));
  view(toggle(QCoreApplication::translate("FormatCommands", "Show Outline"), S::outline, outlineKey(), false));
  view(CommandItem::separator());
  // The three folding items share foldingAllowed, so they are disabled together, for example in
  // source mode. None has a key; the empty braces stand where the sequence would go.
  view(CommandItem::action(QCoreApplication::translate("FormatCommands", "Fold or Unfold Current Section"), {},
                           foldingAllowed,
                           [] { withFocusedProxy([](MarkdownEditorProxy& proxy) { proxy.toggleCurrentSection(); }); }));
  view(CommandItem::action(
      QCoreApplication::translate("FormatCommands", "Collapse All Sections"), {}, foldingAllowed,
      [] { withFocusedProxy([](MarkdownEditorProxy& proxy) { proxy.setAllHeadingsFolded(true); }); }));
  // The counterpart of Collapse All Sections: the same proxy call with the flag reversed, true to
  // fold all headings and false to unfold them.
  view(CommandItem::action(
      QCoreApplication::translate("FormatCommands", "Expand All Sections"), {}, foldingAllowed,
      [] { withFocusedProxy([](MarkdownEditorProxy& proxy) { proxy.setAllHeadingsFolded(false); }); }));
}

}  // namespace nv
