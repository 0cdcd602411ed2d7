// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "MarkdownEngineCodeBlocks/TokenHighlightRenderer.h"
#include "Platform/graphics/Color.h"
#include "Platform/script/Resources.h"

namespace nv {
using nv::platform::AttributedString;
using nv::platform::AttrKey;
using nv::platform::Color;

namespace {

// Throws because ASSERT cannot be used in a function that returns a value; the test framework
// reports the exception as a failure of the calling test.
TokenHighlightRenderer renderer() {
  std::optional<TokenHighlightRenderer> made = TokenHighlightRenderer::make();
  if (!made) throw std::runtime_error("the highlight renderer cannot be made");
  return std::move(*made);
}

// A renderer whose tokenizing function is `source` instead of ours.
TokenHighlightRenderer scripted(const QString& source) {
  // The highlight.js folder is the usual one; only the script source handed to make() differs.
  const std::optional<QString> bundle =
      platform::Resources::folderHolding("MarkdownEngineCodeBlocks/highlight", "highlight.min.js");
  if (!bundle) throw std::runtime_error("no highlight.js resources");
  std::optional<TokenHighlightRenderer> made = TokenHighlightRenderer::make(*bundle, source);
  if (!made) throw std::runtime_error("the scripted renderer cannot be made");
  return std::move(*made);
}

// A renderer whose tokenizing function answers `answer`, a script
// expression of `code`.
TokenHighlightRenderer answering(const QString& answer) {
  // `answer` is pasted after "return", so it must be a single expression. A loop or a throw has to
  // be wrapped in a function that is called on the spot.
  return scripted("function __norvelHighlightTokens(code, language) { return " + answer + "; }");
}

// The index counts UTF-16 units, as QString does. The character must have a foreground colour,
// since the optional is not checked.
Color colourAt(const AttributedString& text, qsizetype index) {
  return *text.attributeValue<Color>(AttrKey::foregroundColor, index);
}

// Every index of `code` inside some occurrence of `word`.
std::vector<qsizetype> indicesOf(const QString& code, const QString& word) {
  std::vector<qsizetype> indices;
  // The search resumes one unit further on, so overlapping matches are found too and may list an
  // index twice: "aa" in "aaa" gives 0, 1, 1, 2. The callers merely repeat a check then.
  for (qsizetype at = code.indexOf(word); at >= 0; at = code.indexOf(word, at + 1))
    for (qsizetype i = at; i < at + word.size(); ++i) indices.push_back(i);
  return indices;
}

// The text holds keywords inside a string literal and inside longer names, to show that words are
// coloured by their role and not by their spelling.
const char* const pythonSnippet = R"py(import os


def count_lines(path):
    total = 0
    with open(path) as handle:
        for line in handle:
            if line.strip():
                total += 1
    return total


class Report:
    def __init__(self, folder):
        self.folder = folder

    def describe(self):
        message = "return if while"
        print(message)
        return message + str(count_lines(self.folder))
)py";

}  // namespace

TEST(TokenHighlightRenderer, HighlightsPythonWithTheGithubSheet) {
  TokenHighlightRenderer highlighter = renderer();
  std::optional<TokenCSSPalette> github = TokenCSSPalette::make("github", highlighter.bundle());
  ASSERT_TRUE(github.has_value());
  // The palette has to be in place before highlight() is called, as the colours are written into
  // the text it returns.
  highlighter.setPalette(std::move(*github));
  const Color keyword = *highlighter.palette().attributes({"keyword"}).get<Color>(AttrKey::foregroundColor);
  const Color string = *highlighter.palette().attributes({"string"}).get<Color>(AttrKey::foregroundColor);
  const Color root = *highlighter.palette().attributes({}).get<Color>(AttrKey::foregroundColor);
  // If either colour equalled the root colour, the comparisons below could pass without any
  // highlighting.
  ASSERT_NE(keyword, root);
  ASSERT_NE(string, root);

  const QString code = QString::fromUtf8(pythonSnippet);
  // Guards the snippet itself: the raw string starts right at "import", with no line break before
  // it, and ends with one.
  ASSERT_EQ(code.count('\n'), 20);
  const std::optional<AttributedString> highlighted = highlighter.highlight(code, QStringLiteral("python"));
  ASSERT_TRUE(highlighted.has_value());
  EXPECT_EQ(highlighted->string(), code);

  const QString quoted = "\"return if while\"";
  const qsizetype stringStart = code.indexOf(quoted);
  for (const char* word : {"import", "def ", "with", "for ", " in ", "if line", "class", "return total"}) {
    // Trims the entry and keeps its first word, so " in " becomes "in" and "return total" becomes
    // "return". The extra text in the list has no effect on the search.
    const QString keywordText = QString::fromLatin1(word).trimmed().section(' ', 0, 0);
    for (qsizetype at = code.indexOf(keywordText); at >= 0; at = code.indexOf(keywordText, at + 1)) {
      // Inside the quoted text these words belong to the string and take its colour, which is
      // checked further down.
      if (at >= stringStart && at < stringStart + quoted.size()) continue;
      // Skips matches that end a longer word or sit within one, such as the "in" of "line", which
      // follows a letter.
      if (at > 0 && code[at - 1].isLetterOrNumber()) continue;
      // The same test on the right-hand side. It is what rules out the "in" of "__init__", where
      // an underscore stands before the match but a letter follows it.
      if (at + keywordText.size() < code.size() && code[at + keywordText.size()].isLetterOrNumber()) continue;
      for (qsizetype i = at; i < at + keywordText.size(); ++i)
        EXPECT_EQ(colourAt(*highlighted, i), keyword) << qPrintable(keywordText) << " at " << i;
    }
  }
  // The range includes both quotation marks, as they are part of the string token.
  for (qsizetype i = stringStart; i < stringStart + quoted.size(); ++i)
    EXPECT_EQ(colourAt(*highlighted, i), string) << i;
  // Outside every scope: spaces, the operator and the names being assigned.
  for (const QString& plain : {QStringLiteral("total = 0"), QStringLiteral("        message = ")})
    for (qsizetype i : indicesOf(code, plain.left(plain.indexOf('=') - 1)))
      if (!code[i].isSpace()) {
        // Cutting before the space and "=" leaves "total", which is checked wherever it occurs,
        // and "message" with its eight leading spaces, which matches just the assignment. Spaces
        // are not compared.
        EXPECT_EQ(colourAt(*highlighted, i), root) << i;
      }

  // An unknown language name gives no result, whereas a missing name asks for the language to be
  // detected.
  EXPECT_FALSE(highlighter.highlight(code, QStringLiteral("nope")).has_value());
  const std::optional<AttributedString> detected = highlighter.highlight(code, std::nullopt);
  ASSERT_TRUE(detected.has_value());
  EXPECT_EQ(detected->string(), code);
  EXPECT_EQ(colourAt(*detected, code.indexOf("class")), keyword);
}

TEST(TokenHighlightRenderer, NestedScopesAndPositionsBeyondTheBasicPlane) {
  TokenHighlightRenderer highlighter = renderer();
  // Each character outside the basic plane is two UTF-16 units on both sides.
  const QString code =
      QString::fromUtf8("let s = \"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\"; // \xF0\x9F\x98\x80 x\nlet n = 42;");
  const std::optional<AttributedString> highlighted = highlighter.highlight(code, QStringLiteral("javascript"));
  ASSERT_TRUE(highlighted.has_value());
  const Color number = *highlighter.palette().attributes({"number"}).get<Color>(AttrKey::foregroundColor);
  const Color string = *highlighter.palette().attributes({"string"}).get<Color>(AttrKey::foregroundColor);
  const Color comment = *highlighter.palette().attributes({"comment"}).get<Color>(AttrKey::foregroundColor);
  const qsizetype fortyTwo = code.indexOf("42");
  EXPECT_EQ(colourAt(*highlighted, fortyTwo), number);
  EXPECT_EQ(colourAt(*highlighted, fortyTwo + 1), number);
  // The token must end after exactly two units, so the semicolon has another colour.
  EXPECT_NE(colourAt(*highlighted, fortyTwo + 2), number);
  // One unit for the opening quote and four for the two pairs make offset 5 the closing quote,
  // still part of the string.
  EXPECT_EQ(colourAt(*highlighted, code.indexOf('"') + 5), string);
  // The last unit before the line break is the "x" of the comment, which follows the third pair.
  // An end that came out too early would miss it.
  EXPECT_EQ(colourAt(*highlighted, code.indexOf('\n') - 1), comment);
  EXPECT_NE(colourAt(*highlighted, code.indexOf('\n') + 1), comment);
}

TEST(TokenHighlightRenderer, PiecesInsideNestedScopesNameTheOuterScopeFirst) {
  TokenHighlightRenderer highlighter = renderer();
  QTemporaryDir folder;
  QFile sheet(QDir(folder.path()).filePath("nested.css"));
  ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
  // The two rules mirror each other, so the colour shows in which order the scopes were named:
  // string around subst gives #123456, the reverse #654321.
  sheet.write(
      ".hljs { color: #000000 } .hljs-string .hljs-subst { color: #123456 } "
      ".hljs-subst .hljs-string { color: #654321 }");
  // The sheet must be flushed to disk before make() reads it.
  sheet.close();
  std::optional<TokenCSSPalette> nested = TokenCSSPalette::make("nested", folder.path());
  ASSERT_TRUE(nested.has_value());
  highlighter.setPalette(std::move(*nested));
  const QString code = "const t = `a${b}c`;";
  const std::optional<AttributedString> highlighted = highlighter.highlight(code, QStringLiteral("javascript"));
  ASSERT_TRUE(highlighted.has_value());
  // The "b" stands in the ${} part of the template string, that is in subst inside string.
  EXPECT_EQ(colourAt(*highlighted, code.indexOf('b')), *Color::fromHex(u"#123456"));
  // The "a" is in the string alone. Neither nested rule fits, so it keeps the black of the root.
  EXPECT_EQ(colourAt(*highlighted, code.indexOf('a', code.indexOf('`'))), Color::srgb(0, 0, 0));
}

TEST(TokenHighlightRenderer, MalformedTokenListsGiveNoResult) {
  struct Case {
    const char* name;
    const char* answer;  // a script expression of `code`
    bool accepted;
  };
  // A good answer is a JSON string whose length equals that of the code and whose tokens come in
  // threes: start, length, scopes. For "while x", 7 units long, "past the end" runs from 3 for 5
  // units to 8, one too far. Numbers such as 1.0 and 1e0 pass because their value is whole.
  const Case cases[] = {
      {"well formed", "JSON.stringify({length: code.length, tokens: [0, 2, 'keyword', 3, 1, 'string']})", true},
      {"four numbers", "JSON.stringify({length: code.length, tokens: [0, 1, 2, 3]})", false},
      {"a number for the scopes", "JSON.stringify({length: code.length, tokens: [0, 1, 2]})", false},
      {"length zero", "JSON.stringify({length: code.length, tokens: [0, 0, 'keyword']})", false},
      {"past the end", "JSON.stringify({length: code.length, tokens: [3, code.length - 2, 'keyword']})", false},
      {"starting past the end", "JSON.stringify({length: code.length, tokens: [code.length + 1, 1, 'x']})", false},
      {"negative position", "JSON.stringify({length: code.length, tokens: [-1, 2, 'keyword']})", false},
      {"fractional position", "JSON.stringify({length: code.length, tokens: [0.5, 1, 'keyword']})", false},
      {"integral float", "'{\"length\": ' + code.length + '.0, \"tokens\": [1.0, 1e0, \"keyword\"]}'", true},
      {"huge length", "'{\"length\": 1e300, \"tokens\": []}'", false},
      {"position as text", "JSON.stringify({length: code.length, tokens: ['0', 1, 'keyword']})", false},
      {"other length", "JSON.stringify({length: code.length + 1, tokens: []})", false},
      {"length as text", "JSON.stringify({length: String(code.length), tokens: []})", false},
      {"no length", "JSON.stringify({tokens: []})", false},
      {"no tokens", "JSON.stringify({length: code.length, tokens: []})", true},
      {"no token list", "JSON.stringify({length: code.length})", false},
      {"tokens no array", "JSON.stringify({length: code.length, tokens: {}})", false},
      {"not JSON", "'length: 5'", false},
      {"an array", "'[]'", false},
      {"not a string", "({length: code.length, tokens: []})", false},
      {"null", "null", false},
      {"a throw", "(function () { throw new Error('broken'); })()", false},
  };
  // The case's name, passed as the language, picks its answer.
  QString answers = "var answers = {";
  // Each answer sits in a function of its own, so the throwing one runs when its case is called
  // and not while the table is being loaded. The names go between single quotes and so must not
  // contain any.
  for (const Case& c : cases)
    answers += QStringLiteral("'%1': function (code) { return %2; },").arg(c.name, QString::fromUtf8(c.answer));
  // One renderer serves all the cases in turn, so a rejected answer must not spoil the calls that
  // come after it.
  TokenHighlightRenderer table =
      scripted(answers + "}; function __norvelHighlightTokens(code, language) { return answers[language](code); }");
  for (const Case& c : cases) {
    // The case names are no real languages; they work because the name is passed on to the
    // tokenizing function as it stands.
    const std::optional<AttributedString> result = table.highlight("while x", QString::fromUtf8(c.name));
    EXPECT_EQ(result.has_value(), c.accepted) << c.name;
    if (result) {
      EXPECT_EQ(result->string(), "while x");
    }
  }

  // Empty code with an empty list is an empty text, not a failure.
  const std::optional<AttributedString> nothing = table.highlight({}, QStringLiteral("no tokens"));
  ASSERT_TRUE(nothing.has_value());
  EXPECT_EQ(nothing->length(), 0);
}

TEST(TokenHighlightRenderer, TokensTakeThePaletteAttributesOverTheBaseOnes) {
  // In "while abc;" the tokens cover 0 to 4, then 6 to 8, then 8 once more with no scopes. The
  // space at 5 and the semicolon at 9 are in no token.
  TokenHighlightRenderer tokens =
      answering("JSON.stringify({length: code.length, tokens: [0, 5, 'keyword', 6, 3, 'string  subst', 8, 1, '']})");
  const std::optional<AttributedString> result = tokens.highlight("while abc;", std::nullopt);
  ASSERT_TRUE(result.has_value());
  TokenCSSPalette& palette = tokens.palette();
  EXPECT_EQ(result->attributesAt(0), palette.attributes({"keyword"}));
  EXPECT_EQ(result->attributesAt(5), palette.attributes({}));
  // The two spaces between the names must not produce an empty scope in the middle.
  EXPECT_EQ(result->attributesAt(6), palette.attributes({"string", "subst"}));
  // Index 8 lies in two tokens. The later one wins, and its empty scope text means the root
  // attributes.
  EXPECT_EQ(result->attributesAt(8), palette.attributes({}));
  EXPECT_EQ(result->attributesAt(9), palette.attributes({}));
}

TEST(TokenHighlightRenderer, ARunawayScriptIsCutOffAndTheNextCallWorks) {
  // The code itself picks the behaviour: "spin" never returns, while other text gets one keyword
  // token over its whole length.
  TokenHighlightRenderer runaway = answering(
      "code === 'spin' ? (function () { for (;;) {} })() : "
      "JSON.stringify({length: code.length, tokens: [0, code.length, 'keyword']})");
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(runaway.highlight("spin", std::nullopt).has_value());
  // The lower bound in milliseconds shows that the script was left to run for a time before being
  // stopped, and not refused at once.
  EXPECT_GE(timer.elapsed(), 900);
  // The same renderer is used again, so neither the interruption nor its time limit may carry over
  // to this call.
  const std::optional<AttributedString> next = runaway.highlight("fine", std::nullopt);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->attributesAt(0), runaway.palette().attributes({"keyword"}));
}

TEST(TokenHighlightRenderer, InputTheGrammarForbidsIsShownPlain) {
  TokenHighlightRenderer highlighter = renderer();
  // The "@@@" is not allowed in JSON, though the object before it is well formed.
  const QString code = "{\"a\": 1} @@@";
  const std::optional<AttributedString> plain = highlighter.highlight(code, QStringLiteral("json"));
  // Unlike a malformed token list, this still gives a result, so the caller has text to show.
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->string(), code);
  // A single run means that the valid part before "@@@" has no token colours either.
  ASSERT_EQ(plain->runs().size(), 1u);
  EXPECT_EQ(plain->attributesAt(0), highlighter.palette().attributes({}));
}

}  // namespace nv
