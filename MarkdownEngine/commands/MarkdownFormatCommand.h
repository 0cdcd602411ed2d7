// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One formatting action of the host's menus, toolbar and styles bar, as a
// value: equal when the case and the payload are equal.
#include <QString>
#include <optional>

#include "MarkdownEngine/commands/MarkdownCaseTransform.h"
#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"
#include "MarkdownEngine/tables/MarkdownTableCommand.h"
#include "MarkdownEngine/tables/MarkdownTableCopyFormat.h"

namespace nv {

// Holds a formatting action as a tag plus one slot for each kind of payload. Outside code makes
// new values through the static factories: those with arguments fill the slots of their tag, those
// without set the tag alone. A receiver should switch on tag() first and then read the accessor
// that belongs to it, because the others answer defaults that look like real values, such as
// `uppercase` or `note`. There are no setters, so a command changes only by being assigned as a
// whole.
class MarkdownFormatCommand {
 public:
  // The cases up to insertText carry a payload, the rest are complete with the tag alone. A new
  // case needs a factory as well, since the constructor is private, and a new kind of payload
  // needs a field with a default.
  enum class Tag {
    heading,
    setHighlightColor,
    link,
    image,
    transformCase,
    callout,
    tableEdit,
    copyTable,
    frontMatter,
    insertText,
    bulletList,
    orderedList,
    todo,
    blockquote,
    bold,
    italic,
    strikethrough,
    highlight,
    inlineCode,
    inlineMath,
    codeBlock,
    mathBlock,
    table,
    horizontalRule,
    moveLinesUp,
    moveLinesDown,
    toggleTodoDone,
    moveDoneTodosToBottom,
    indentLines,
    outdentLines,
    copyCodeBlock,
    wikiLink,
    footnote,
    renumberFootnotes,
  };

  // The commands with a payload.
  static MarkdownFormatCommand heading(int level);
  // None: the plain highlight.
  static MarkdownFormatCommand setHighlightColor(std::optional<MarkdownHighlightColor> color);
  // Read the url back with text(); there is no accessor of its own for it.
  static MarkdownFormatCommand link(QString url);
  static MarkdownFormatCommand image(QString url, QString alt);
  static MarkdownFormatCommand transformCase(MarkdownCaseTransform transform);
  static MarkdownFormatCommand callout(MarkdownCallout callout);
  // The one factory that sets tableCommand(), so a reader that has seen Tag::tableEdit finds a
  // value there.
  static MarkdownFormatCommand tableEdit(MarkdownTableCommand command);
  static MarkdownFormatCommand copyTable(MarkdownTableCopyFormat format);
  static MarkdownFormatCommand frontMatter(QString fields);
  static MarkdownFormatCommand insertText(QString text);
  // The commands without a payload.
  static MarkdownFormatCommand bulletList() { return MarkdownFormatCommand(Tag::bulletList); }
  static MarkdownFormatCommand orderedList() { return MarkdownFormatCommand(Tag::orderedList); }
  static MarkdownFormatCommand todo() { return MarkdownFormatCommand(Tag::todo); }
  static MarkdownFormatCommand blockquote() { return MarkdownFormatCommand(Tag::blockquote); }
  static MarkdownFormatCommand bold() { return MarkdownFormatCommand(Tag::bold); }
  static MarkdownFormatCommand italic() { return MarkdownFormatCommand(Tag::italic); }
  static MarkdownFormatCommand strikethrough() { return MarkdownFormatCommand(Tag::strikethrough); }
  // Differs from setHighlightColor(std::nullopt) by the tag alone, since highlightColor() is none
  // for both.
  static MarkdownFormatCommand highlight() { return MarkdownFormatCommand(Tag::highlight); }
  static MarkdownFormatCommand inlineCode() { return MarkdownFormatCommand(Tag::inlineCode); }
  static MarkdownFormatCommand inlineMath() { return MarkdownFormatCommand(Tag::inlineMath); }
  static MarkdownFormatCommand codeBlock() { return MarkdownFormatCommand(Tag::codeBlock); }
  static MarkdownFormatCommand mathBlock() { return MarkdownFormatCommand(Tag::mathBlock); }
  static MarkdownFormatCommand table() { return MarkdownFormatCommand(Tag::table); }
  static MarkdownFormatCommand horizontalRule() { return MarkdownFormatCommand(Tag::horizontalRule); }
  static MarkdownFormatCommand moveLinesUp() { return MarkdownFormatCommand(Tag::moveLinesUp); }
  static MarkdownFormatCommand moveLinesDown() { return MarkdownFormatCommand(Tag::moveLinesDown); }
  static MarkdownFormatCommand toggleTodoDone() { return MarkdownFormatCommand(Tag::toggleTodoDone); }
  static MarkdownFormatCommand moveDoneTodosToBottom() { return MarkdownFormatCommand(Tag::moveDoneTodosToBottom); }
  static MarkdownFormatCommand indentLines() { return MarkdownFormatCommand(Tag::indentLines); }
  static MarkdownFormatCommand outdentLines() { return MarkdownFormatCommand(Tag::outdentLines); }
  static MarkdownFormatCommand copyCodeBlock() { return MarkdownFormatCommand(Tag::copyCodeBlock); }
  static MarkdownFormatCommand wikiLink() { return MarkdownFormatCommand(Tag::wikiLink); }
  static MarkdownFormatCommand footnote() { return MarkdownFormatCommand(Tag::footnote); }
  static MarkdownFormatCommand renumberFootnotes() { return MarkdownFormatCommand(Tag::renumberFootnotes); }

  Tag tag() const { return tag_; }
  // The payloads; each answers its default for the other cases.
  int level() const { return level_; }
  // None means the plain highlight under Tag::setHighlightColor and simply no payload under other
  // tags. The reference is into this command and must not outlive it.
  const std::optional<MarkdownHighlightColor>& highlightColor() const { return highlightColor_; }
  // The link's or image's url, the front matter's fields or the inserted text.
  const QString& text() const { return text_; }
  // Empty for anything but an image, and also for an image made with an empty alt text, so it
  // cannot serve to recognise images.
  const QString& alt() const { return alt_; }
  MarkdownCaseTransform caseTransform() const { return caseTransform_; }
  MarkdownCallout calloutKind() const { return callout_; }
  const std::optional<MarkdownTableCommand>& tableCommand() const { return tableCommand_; }
  MarkdownTableCopyFormat copyFormat() const { return copyFormat_; }

  // Compares the tag and all payload fields. That works as equality of case and payload because
  // unused fields stay at their defaults: heading(2) differs from heading(3), and link(u) from
  // image(u, "") by the tag.
  friend bool operator==(const MarkdownFormatCommand&, const MarkdownFormatCommand&) = default;

 private:
  // Private, so that outside code cannot make, say, a heading without going through the factory
  // that asks for its level.
  explicit MarkdownFormatCommand(Tag tag) : tag_(tag) {}
  // Has no default of its own; the constructor must set it, and there is no default constructor.
  Tag tag_;
  int level_ = 0;
  std::optional<MarkdownHighlightColor> highlightColor_;
  QString text_;
  QString alt_;
  // The enum fields need initialisers: without one they would hold indeterminate values in
  // commands that do not use them, and comparing those would be undefined.
  MarkdownCaseTransform caseTransform_ = MarkdownCaseTransform::uppercase;
  MarkdownCallout callout_ = MarkdownCallout::note;
  std::optional<MarkdownTableCommand> tableCommand_;
  MarkdownTableCopyFormat copyFormat_ = MarkdownTableCopyFormat::markdown;
};

}  // namespace nv
