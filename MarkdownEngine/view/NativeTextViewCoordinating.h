// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the native text view asks of the coordinator that drives it. The
// view reaches its coordinator only through this interface (the coordinator
// sits above the view); a delegate that is not one gets none of these calls.
#include <QList>
#include <optional>

#include "MarkdownEngine/syntax/model/MarkdownToken.h"
#include "MarkdownEngine/tables/TableMenuAction.h"
#include "MarkdownEngine/view/HeadingFolds.h"
#include "MarkdownEngine/view/TableWidthRestyler.h"
#include "Platform/text/Range.h"

class QAction;
class QMimeData;
class QMenu;
class QObject;

namespace nv {

class NativeTextView;
enum class MarkdownHighlightColor;

class NativeTextViewCoordinating : public TableWidthRestyler {
 public:
  // An input method changed the text: the parse generation moves on and the
  // next text change counts code fences across the whole text.
  virtual void noteCompositionChange() = 0;
  // Restyles the paragraphs of `dirtyRanges`; styled spans meeting `editedRange` are included.
  virtual void restyleDocument(const QList<platform::Range>& dirtyRanges,
                               std::optional<platform::Range> editedRange) = 0;

  // Heading folds and their buttons.
  // New folds were installed: the outline and the fold buttons follow on the next turn.
  virtual void headingFoldsDidChange() {}
  // The sections that get fold buttons, in text order, while they were built
  // for the view's `revision` of its headings; null otherwise.
  virtual const HeadingFoldList* headingControlSections(int /*revision*/) const { return nullptr; }
  // A fold button's click on the heading whose line starts at `line`; true when a section was toggled.
  virtual bool toggleHeadingFoldButton(qsizetype /*line*/, NativeTextView& /*view*/) { return false; }

  // The view's "applyMarkdownFormat" action (the view is editable): runs
  // the command when `sender` is a format request, else nothing.
  virtual void applyMarkdownFormat(QObject* sender) = 0;

  // Tables drawn as pictures.
  // The table tokens of the current parse by location; null while the parse is behind the text.
  virtual const QList<MarkdownToken>* currentTableTokens() const { return nullptr; }
  // A caret-placing click on cell (`row`, `column`) of the table whose first
  // line starts at `tableStart`: adds the cells the source row lacks and
  // answers the caret inside the clicked one; none when nothing was added.
  virtual std::optional<qsizetype> fillCellsForClick(qsizetype /*row*/, qsizetype /*column*/,
                                                     qsizetype /*tableStart*/) {
    return std::nullopt;
  }
  // The context menu. The table menu for the selection, owned by the
  // caller; null when the selection is in no table or the editor takes no
  // table commands.
  virtual QMenu* tableMenuForSelection() { return nullptr; }
  // The table menu for one cell (the table options button), owned by the
  // caller; null when the cell is gone or the editor takes no table commands.
  virtual QMenu* tableMenuForCell(const TableMenuCell& /*cell*/) { return nullptr; }
  // The "Copy Code" item for the code block holding `index`, owned by
  // `parent`; null outside code blocks.
  virtual QAction* copyCodeMenuItem(qsizetype /*index*/, QObject* /*parent*/) { return nullptr; }

  // Spelling. True when no spelling mark may cover `range` of `text`: it
  // meets code, math, a link, wiki link, image embed or table of the parse.
  virtual bool refusesSpellingMark(platform::Range /*range*/, const QString& /*text*/) { return false; }
  // The user toggled one of the view's spelling options.
  virtual void spellingOptionsToggled(NativeTextView& /*view*/) {}

  // The highlight colour button.
  // The highlight tokens of the current parse by start; null while the parse is behind the text.
  virtual const QList<MarkdownToken>* currentHighlightTokens() const { return nullptr; }
  // The highlight holding `selection` in a fresh parse of `text`.
  virtual std::optional<MarkdownToken> highlightTokenForSelection(platform::Range /*selection*/,
                                                                  const QString& /*text*/) {
    return std::nullopt;
  }
  // Recolours the highlight at the selection (none: plain) as one undo step.
  virtual void chooseHighlightColor(std::optional<MarkdownHighlightColor> /*color*/) {}

  // Clicks and key equivalents.
  // A task box was clicked: whether done to-dos then move below the open
  // ones, and the move for the list holding `location`.
  virtual bool movesDoneTodosAfterToggle() const { return false; }
  virtual void moveDoneTodosAfterToggle(qsizetype /*location*/) {}
  // Control+Return: confirms and opens the wiki-link or image-embed
  // completion that shows; false when none shows or the host declines.
  virtual bool confirmAndOpenCompletion() { return false; }
  // Control+Shift+Return: adds a row below the caret's table row; false
  // when the selection is in no table.
  virtual bool insertTableRowFromKey() { return false; }

  // Paste. Whether `data` holds an image the editor could paste (Paste is
  // then offered even without text).
  virtual bool canPasteImage(const QMimeData& /*data*/) const { return false; }
};

}  // namespace nv
