// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The typing rules of lists, quotes, tables and fences: before a typed change
// is made, the editor offers it here; a rule that fires makes its own edit
// through the text view (one undo step) and answers that the typed change is
// not to be made. Offsets are UTF-16 offsets. Main thread only.
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "MarkdownEngine/configuration/MarkdownListHandler.h"
#include "MarkdownEngine/syntax/model/MarkdownToken.h"

namespace nv {
struct ListStyle;
namespace platform {
class TextView;
}
}  // namespace nv

namespace nv::MarkdownListHandler {

// The editor that owns the view: the rules' own edits are bracketed by it so
// that they are not offered to the rules again, and a marker the rules
// removed is remembered so that an input method's echo of it is refused.
class EditOwner {
 public:
  virtual ~EditOwner() = default;
  virtual void beginOwnEdit() = 0;
  virtual void endOwnEdit() = 0;
  virtual void rememberRemovedText(qsizetype location, const QString& text) = 0;
};

// True: the typed change of `text` over (location, length) may go ahead;
// false: a rule made its own edit or swallowed the input. Without
// `isInCode`, the text is tokenised to tell.
bool handleTextInput(platform::TextView& view, EditOwner& owner, const ListStyle& lists, qsizetype location,
                     qsizetype length, const std::optional<QString>& text, std::optional<bool> isInCode);
// Text typed at the start or end of one of `tokens` (block math, image
// embeds) goes onto the neighbouring line; true when it was inserted here.
bool insertTextBesideRenderedBlock(platform::TextView& view, EditOwner& owner, qsizetype location, qsizetype length,
                                   const std::optional<QString>& text, const QList<MarkdownToken>& tokens);
// A Return strictly inside one of the table tokens becomes "<br>".
bool insertLineBreakInCell(platform::TextView& view, EditOwner& owner, qsizetype location, qsizetype length,
                           const std::optional<QString>& text, const QList<MarkdownToken>& tableTokens);
// Text with line feeds re-inserted in the line ending at `location` of
// `document` (the view's text); true when the converted copy was inserted.
bool insertRespectingUndo(platform::TextView& view, EditOwner& owner, QStringView document, qsizetype location,
                          qsizetype length, const std::optional<QString>& text);
// Replaces the range, capped to the text, through the view's change protocol.
void replace(platform::TextView& view, EditOwner& owner, qsizetype location, qsizetype length,
             const QString& replacement);
// Clears the first `markerLength` units of the line (never its line break)
// and puts the caret at the line start.
void removeItemMarker(platform::TextView& view, EditOwner& owner, qsizetype lineStart, qsizetype lineLength,
                      qsizetype markerLength);

}  // namespace nv::MarkdownListHandler
