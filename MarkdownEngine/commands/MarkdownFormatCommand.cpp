// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/MarkdownFormatCommand.h"

namespace nv {

// Builds the commands that carry a payload: each factory starts from the private tag constructor,
// which leaves the payload fields at their defaults, and then fills what its tag uses. Equality
// compares the unused fields too, so a factory must not touch a field that is foreign to its tag.
MarkdownFormatCommand MarkdownFormatCommand::heading(int level) {
  MarkdownFormatCommand command(Tag::heading);
  command.level_ = level;
  return command;
}

MarkdownFormatCommand MarkdownFormatCommand::setHighlightColor(std::optional<MarkdownHighlightColor> color) {
  MarkdownFormatCommand command(Tag::setHighlightColor);
  // None is stored as it is and equals the field's default, so only the tag shows that a plain
  // highlight was asked for.
  command.highlightColor_ = color;
  return command;
}

MarkdownFormatCommand MarkdownFormatCommand::link(QString url) {
  MarkdownFormatCommand command(Tag::link);
  // `text_` is shared by link, image, frontMatter and insertText; the tag tells what the string
  // means.
  command.text_ = std::move(url);
  return command;
}

MarkdownFormatCommand MarkdownFormatCommand::image(QString url, QString alt) {
  MarkdownFormatCommand command(Tag::image);
  command.text_ = std::move(url);
  // Only images fill `alt_`; the url goes to `text_`, as for a link.
  command.alt_ = std::move(alt);
  return command;
}

MarkdownFormatCommand MarkdownFormatCommand::transformCase(MarkdownCaseTransform transform) {
  MarkdownFormatCommand command(Tag::transformCase);
  command.caseTransform_ = transform;
  return command;
}

MarkdownFormatCommand MarkdownFormatCommand::callout(MarkdownCallout callout) {
  MarkdownFormatCommand command(Tag::callout);
  command.callout_ = callout;
  return command;
}

MarkdownFormatCommand MarkdownFormatCommand::tableEdit(MarkdownTableCommand tableCommand) {
  MarkdownFormatCommand command(Tag::tableEdit);
  command.tableCommand_ = tableCommand;
  return command;
}

MarkdownFormatCommand MarkdownFormatCommand::copyTable(MarkdownTableCopyFormat format) {
  MarkdownFormatCommand command(Tag::copyTable);
  command.copyFormat_ = format;
  return command;
}

MarkdownFormatCommand MarkdownFormatCommand::frontMatter(QString fields) {
  MarkdownFormatCommand command(Tag::frontMatter);
  command.text_ = std::move(fields);
  return command;
}

MarkdownFormatCommand MarkdownFormatCommand::insertText(QString text) {
  MarkdownFormatCommand command(Tag::insertText);
  command.text_ = std::move(text);
  return command;
}

}  // namespace nv
