// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The edits of the table at the caret: aligning its column and inserting,
// deleting and moving its rows and columns.
#include "MarkdownEngine/syntax/tree/MarkdownTableSource.h"

namespace nv {

class MarkdownTableCommand {
 public:
  enum class Tag {
    align,
    insertRowAbove,
    insertRowBelow,
    insertColumnBefore,
    insertColumnAfter,
    deleteRow,
    deleteColumn,
    moveRowUp,
    moveRowDown,
    moveColumnLeft,
    moveColumnRight,
  };
  // Sets the alignment of the caret's column.
  static MarkdownTableCommand align(MarkdownTableAlignment alignment) { return {Tag::align, alignment}; }
  static MarkdownTableCommand insertRowAbove() { return {Tag::insertRowAbove}; }
  static MarkdownTableCommand insertRowBelow() { return {Tag::insertRowBelow}; }
  static MarkdownTableCommand insertColumnBefore() { return {Tag::insertColumnBefore}; }
  static MarkdownTableCommand insertColumnAfter() { return {Tag::insertColumnAfter}; }
  static MarkdownTableCommand deleteRow() { return {Tag::deleteRow}; }
  static MarkdownTableCommand deleteColumn() { return {Tag::deleteColumn}; }
  static MarkdownTableCommand moveRowUp() { return {Tag::moveRowUp}; }
  static MarkdownTableCommand moveRowDown() { return {Tag::moveRowDown}; }
  static MarkdownTableCommand moveColumnLeft() { return {Tag::moveColumnLeft}; }
  static MarkdownTableCommand moveColumnRight() { return {Tag::moveColumnRight}; }

  Tag tag() const { return tag_; }
  // The alignment an align command sets; none for the other commands.
  MarkdownTableAlignment alignment() const { return alignment_; }
  friend bool operator==(const MarkdownTableCommand&, const MarkdownTableCommand&) = default;

 private:
  MarkdownTableCommand(Tag tag, MarkdownTableAlignment alignment = MarkdownTableAlignment::none)
      : tag_(tag), alignment_(alignment) {}
  Tag tag_;
  MarkdownTableAlignment alignment_;
};

}  // namespace nv
