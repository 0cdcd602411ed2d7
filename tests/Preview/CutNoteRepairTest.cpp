// SPDX-License-Identifier: GPL-3.0-or-later
// The repair of a cut note: where it ends and what it closes.
#include <gtest/gtest.h>

#include "Preview/NoteText.h"

namespace nv {
namespace {

// Checks what is kept of a note whose end was cut off, and what is added to it. The text ends
// after a blank line if one outside code and math lies in the second half, otherwise after the
// last line feed, and with no line feed it stays whole. A fence or math block still open at that
// point gets a closing line. Each row pairs a cut text with its exact repair.
TEST(CutNoteRepair, EndsAtABreakInTheSecondHalfOrClosesWhatTheCutLeftOpen) {
  struct Case {
    const char* name;
    QString text;
    QString repaired;
  };
  // In the third row the blank line ends at 11 of 16, past the middle, so "cc" goes too. In the
  // fifth it ends at 3 of 22, so only the unfinished last line is dropped. An added closer repeats
  // the opener's character and length: four tildes are closed by four.
  const Case cases[] = {
      {"empty", "", ""},
      {"no line feed", "a line the cut broke", "a line the cut broke"},
      {"break in the second half drops what follows", "aaaa\nbbbb\n\ncc\ndd", "aaaa\nbbbb\n\n"},
      {"break of spaces, tabs and CR", "aaaa\nbbbb\n \t\r\ncc\nd", "aaaa\nbbbb\n \t\r\n"},
      {"break in the first half: up to the last line feed", "a\n\nbbbbbbbbbb\ncccccccc", "a\n\nbbbbbbbbbb\n"},
      {"backtick fence with a language", "```swift\nlet x = 1\n\nlet y", "```swift\nlet x = 1\n\n```\n"},
      {"tilde fence", "~~~~\ncode\nmore", "~~~~\ncode\n~~~~\n"},
      {"three backticks do not close four", "````\n```\nstill code\nx", "````\n```\nstill code\n````\n"},
      {"a closer with an info string does not close", "```\ncode\n``` js\nx", "```\ncode\n``` js\n```\n"},
      {"an indented closer closes", "```\ncode\n   ```\ntext\nta", "```\ncode\n   ```\ntext\n"},
      {"a closer ending in CR closes", "```\ncode\n```\r\ntext\nta", "```\ncode\n```\r\ntext\n"},
      {"a longer closer closes", "```\ncode\n`````\ntext\nta", "```\ncode\n`````\ntext\n"},
      {"math block: blank lines are no break", "$$\nx^2\n\ny", "$$\nx^2\n\n$$\n"},
      {"a math block opened by a short line", "$$x\ny\nz", "$$x\ny\n$$\n"},
      {"a formula on one line opens nothing", "$$x$$\ntext\nta", "$$x$$\ntext\n"},
      {"a math block closes at $$", "$$\nx\n$$\ntext\nt", "$$\nx\n$$\ntext\n"},
      {"blank lines in a fence are no break", "```\na\n\n\n\n\n\n\n\n\n\nb", "```\na\n\n\n\n\n\n\n\n\n\n```\n"},
      {"the break after a closed fence counts", "```\na\n```\n\nb", "```\na\n```\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(repairCutNote(c.text), c.repaired) << c.name;
}

TEST(CutNoteRepair, CountsUTF8BytesForTheMiddle) {
  // Three-byte characters before the break put it in the second half by
  // bytes, though not by UTF-16 units.
  const QString text = QStringLiteral("日本語日本語\n\nabcdefghijklmnopq");
  // The blank line ends at byte 20 of 37, past the middle, but at unit 8 of 25. Counting units
  // would find no line feed after it to end at either, so the two cases below the middle agree
  // here.
  EXPECT_EQ(repairCutNote(text), QStringLiteral("日本語日本語\n\n"));
}

}  // namespace
}  // namespace nv
