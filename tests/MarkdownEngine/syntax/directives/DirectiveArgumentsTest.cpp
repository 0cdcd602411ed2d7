// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a directive's argument list against its parameters.
#include <gtest/gtest.h>

#include <clocale>

#include "MarkdownEngine/syntax/directives/DirectiveArguments.h"

namespace nv {
namespace {

using platform::Range;
using Kind = DirectiveParameter::Kind;
using Diagnostic = DirectiveDiagnostic;
using V = DirectiveValue;

DirectiveParameter labeled(QString label, Kind kind, bool required = false,
                           std::optional<DirectiveValue> defaultValue = std::nullopt) {
  return DirectiveParameter(std::move(label), std::move(kind), required, std::move(defaultValue), {});
}
// Without a label the parameter is filled by position, and diagnostics name it by its index among
// the positional ones, as in "#0".
DirectiveParameter positional(Kind kind, bool required = false,
                              std::optional<DirectiveValue> defaultValue = std::nullopt) {
  return DirectiveParameter(std::nullopt, std::move(kind), required, std::move(defaultValue), {});
}

// The arguments sit in "@f(...)", so ranges in diagnostics start at 3.
constexpr qsizetype at = 3;

// The text goes on after the arguments, so a parser that read beyond its range would pick up ")
// tail" and fail the comparison. A Range is a start and a length: "size: " becomes Range(3, 6).
DirectiveArguments parse(const QString& arguments, const std::vector<DirectiveParameter>& parameters) {
  const QString text = "@f(" + arguments + ") tail";
  return DirectiveArguments::parse(Range(at, arguments.size()), text, parameters);
}

TEST(DirectiveArguments, LabelledLengthAndQuotedPositional) {
  // The comma inside the quotes does not split, and the blank before the outer comma is dropped.
  // Labelled values go into the map, unlabelled ones into the list.
  const auto args = parse(R"(size: 1.5em , "a, b")", {labeled("size", Kind::length()), positional(Kind::string())});
  EXPECT_EQ(args, DirectiveArguments({{"size", V::length(1.5, DirectiveUnit::em)}}, {V::string("a, b")}, {}));
  EXPECT_TRUE(args.isValid());
}

TEST(DirectiveArguments, EmptyValueIsIgnoredAndDefaultsOrMissingFollow) {
  // An empty value counts as if the label had not been given. An optional parameter then stays
  // absent, one with a default takes it, and a required one is reported missing over the whole
  // argument range.
  EXPECT_EQ(parse("size:", {labeled("size", Kind::length())}), DirectiveArguments());
  EXPECT_EQ(parse("size:", {labeled("size", Kind::length(), false, V::length(12, DirectiveUnit::point))}),
            DirectiveArguments({{"size", V::length(12, DirectiveUnit::point)}}, {}, {}));
  EXPECT_EQ(parse("size: ", {labeled("size", Kind::length(), true)}).diagnostics,
            std::vector<Diagnostic>{Diagnostic(Diagnostic::Kind::missingRequired("size"), Range(at, 6))});
  // An empty value is ignored even under an unknown label.
  EXPECT_TRUE(parse("colour: \t", {}).isValid());
}

TEST(DirectiveArguments, DiagnosticsAndTheirRanges) {
  struct Case {
    const char* arguments;
    std::vector<DirectiveParameter> parameters;
    std::vector<Diagnostic> diagnostics;
  };
  // Ranges count from the start of each piece, right after the comma. In "a", "b" with its quotes,
  // the comma has index 3, so the second piece starts at index 4 and is 4 long with its leading
  // blank. In the last row "two" fails as a number and fills nothing, which is why #0 is reported
  // both as a mismatch and as missing.
  const Case cases[] = {
      {"colour: red", {}, {Diagnostic(Diagnostic::Kind::unknownLabel("colour"), Range(at, 11))}},
      // The range is the text after the colon, leading space included.
      {"size: big",
       {labeled("size", Kind::length())},
       {Diagnostic(Diagnostic::Kind::typeMismatch("size", "length"), Range(at + 5, 4))}},
      {R"("a", "b")",
       {positional(Kind::string())},
       {Diagnostic(Diagnostic::Kind::tooManyPositional(), Range(at + 4, 4))}},
      {"center",
       {positional(Kind::keyword({"left", "right"}))},
       {Diagnostic(Diagnostic::Kind::typeMismatch("#0", "left|right"), Range(at, 6))}},
      {"x: 1", {labeled("x", Kind::keyword({}))}, {}},
      {"x: maybe",
       {labeled("x", Kind::boolean())},
       {Diagnostic(Diagnostic::Kind::typeMismatch("x", "boolean"), Range(at + 2, 6))}},
      // Labels compare exactly; the label is trimmed of blanks.
      {" Size : 1",
       {labeled("size", Kind::number())},
       {Diagnostic(Diagnostic::Kind::unknownLabel("Size"), Range(at, 9))}},
      // Pieces first, then missing labelled ones, then missing positional ones.
      {"bad: 1, two",
       {positional(Kind::number(), true), labeled("need", Kind::string(), true), positional(Kind::string(), true)},
       {Diagnostic(Diagnostic::Kind::unknownLabel("bad"), Range(at, 6)),
        Diagnostic(Diagnostic::Kind::typeMismatch("#0", "number"), Range(at + 7, 4)),
        Diagnostic(Diagnostic::Kind::missingRequired("need"), Range(at, 11)),
        Diagnostic(Diagnostic::Kind::missingRequired("#0"), Range(at, 11)),
        Diagnostic(Diagnostic::Kind::missingRequired("#1"), Range(at, 11))}},
  };
  for (const auto& c : cases) {
    // Whole vectors are compared, so the order of the diagnostics counts and an extra one fails
    // the row.
    EXPECT_EQ(parse(c.arguments, c.parameters).diagnostics, c.diagnostics) << c.arguments;
  }
}

TEST(DirectiveArguments, FailedPositionalIsRetriedWithTheNextPiece) {
  // "x" does not fit #0 and leaves it open, so 5 fills #0 and 6 fills #1. If a failed piece used
  // up its parameter, 5 would land in #1 and 6 would be one too many.
  const auto args = parse("x, 5, 6", {positional(Kind::number()), positional(Kind::number())});
  EXPECT_EQ(args.positional, (std::vector<DirectiveValue>{V::number(5), V::number(6)}));
  EXPECT_EQ(args.diagnostics,
            std::vector<Diagnostic>{Diagnostic(Diagnostic::Kind::typeMismatch("#0", "number"), Range(at, 1))});
}

TEST(DirectiveArguments, PieceSplittingAndLabels) {
  struct Case {
    const char* arguments;
    std::vector<DirectiveValue> positional;
  };
  // In the backslash row the quote still opens a quoted stretch, so the comma after it does not
  // split. That piece does not begin with a quote, so its quotes stay. The row of three quotes
  // loses only the outer pair and keeps the middle one.
  const Case cases[] = {
      {":red", {V::string(":red")}},        // a leading colon is no label
      {"a(b, c)", {V::string("a(b, c)")}},  // nested commas do not split
      {"[a, b], {c, d}", {V::string("[a, b]"), V::string("{c, d}")}},
      {R"("a, b)", {V::string(R"("a, b)")}},        // an unclosed quote takes the rest, unquoted
      {R"(a\", b")", {V::string(R"(a\", b")")}},    // backslashes escape nothing
      {"a,,b,", {V::string("a"), V::string("b")}},  // empty pieces and a trailing comma add nothing
      {R"("")", {V::string("")}},
      {R"(" spaced ")", {V::string(" spaced ")}},
      {R"(""")", {V::string(R"(")")}},
      {R"("a: b")", {V::string("a: b")}},  // a quoted colon is no label
  };
  // No row yields more than two values, so three parameters leave room and tooManyPositional
  // cannot arise. The unused ones are optional and have no default, so they add neither values nor
  // diagnostics.
  const std::vector<DirectiveParameter> strings{positional(Kind::string()), positional(Kind::string()),
                                                positional(Kind::string())};
  for (const auto& c : cases) {
    const auto args = parse(c.arguments, strings);
    EXPECT_EQ(args.positional, c.positional) << c.arguments;
    EXPECT_TRUE(args.isValid()) << c.arguments;
  }

  // Only the first colon separates the label; the one inside the brackets belongs to the value.
  const auto nested = parse("x: f(a: b), x: g", {labeled("x", Kind::string())});
  EXPECT_EQ(nested["x"], V::string("g"));  // the later piece replaces the earlier
  // Parsed again without the second piece, because above "g" has replaced the nested value and
  // would hide a wrong split.
  EXPECT_EQ(parse("x: f(a: b)", {labeled("x", Kind::string())})["x"], V::string("f(a: b)"));
}

TEST(DirectiveArguments, Conversions) {
  struct Case {
    const char* text;
    Kind kind;
    std::optional<DirectiveValue> value;
  };
  // The whole text must convert, so "12px" and "1.5.2" are no numbers. A unit must follow its
  // number directly and in lower case. Quoting turns the text into a string, which number, length
  // and boolean refuse but keyword and string accept. Booleans are only the exact words true and
  // false.
  const Case cases[] = {
      {"12", Kind::number(), V::number(12)},
      {"-1.5e2", Kind::number(), V::number(-150)},
      {R"("12")", Kind::number(), std::nullopt},
      {"12px", Kind::number(), std::nullopt},
      {"1.5.2", Kind::number(), std::nullopt},
      {"12pt", Kind::length(), V::length(12, DirectiveUnit::point)},
      {"1.5em", Kind::length(), V::length(1.5, DirectiveUnit::em)},
      {"-2em", Kind::length(), V::length(-2, DirectiveUnit::em)},
      {"120%", Kind::length(), V::length(120, DirectiveUnit::percent)},
      {"3", Kind::length(), V::length(3, DirectiveUnit::none)},
      {"12 pt", Kind::length(), std::nullopt},
      {"12PT", Kind::length(), std::nullopt},
      {"em", Kind::length(), std::nullopt},
      {R"("12pt")", Kind::length(), std::nullopt},
      {"true", Kind::boolean(), V::boolean(true)},
      {"false", Kind::boolean(), V::boolean(false)},
      {"True", Kind::boolean(), std::nullopt},
      {"1", Kind::boolean(), std::nullopt},
      {"0", Kind::boolean(), std::nullopt},
      {R"("true")", Kind::boolean(), std::nullopt},
      {"left", Kind::keyword({"left", "right"}), V::keyword("left")},
      {R"("right")", Kind::keyword({"left", "right"}), V::keyword("right")},
      {"Left", Kind::keyword({"left", "right"}), std::nullopt},
      {"anything", Kind::keyword({}), V::keyword("anything")},
      {R"(a"b)", Kind::string(), V::string(R"(a"b)")},
      // A quote carrying a combining accent is not a quote character.
      {"\"\xCC\x81x\"", Kind::string(), V::string("\"\xCC\x81x\"")},
  };
  for (const auto& c : cases) {
    // The label keeps every row on the labelled path. QString reads the bytes as UTF-8, so the two
    // escaped bytes in the last row become a single combining character.
    const auto args = parse(QString("v: ") + c.text, {labeled("v", c.kind)});
    EXPECT_EQ(args["v"], c.value) << c.text;
    // A failed conversion must do both: leave the label without a value and make the arguments
    // invalid.
    EXPECT_EQ(args.isValid(), c.value.has_value()) << c.text;
  }
}

TEST(DirectiveArguments, NumbersIgnoreTheProcessLocale) {
  // Copied into a string at once, because a later setlocale call may overwrite or free what the
  // returned pointer refers to.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // German writes the decimal separator as a comma, so a conversion that followed the C locale
  // would stop at the point and read "1.5" as 1. Without that locale the test can show nothing and
  // is skipped.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  const auto args = parse("n: 1.5, l: 2.5em", {labeled("n", Kind::number()), labeled("l", Kind::length())});
  // The locale belongs to the whole process, so it is restored before the checks and later tests
  // run under the earlier one.
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(args["n"], V::number(1.5));
  EXPECT_EQ(args["l"], V::length(2.5, DirectiveUnit::em));
}

TEST(DirectiveArguments, PositionalDefaultsStopAtTheFirstWithout) {
  // Positional values are stored without gaps. With no arguments, #0 takes its default 1, but #1
  // has none, so #2 cannot be placed and is reported missing although it has a default. With "7,
  // 8" the first two are filled and #2 gets its 3.
  const std::vector<DirectiveParameter> parameters{positional(Kind::number(), false, V::number(1)),
                                                   positional(Kind::number(), true),
                                                   positional(Kind::number(), true, V::number(3))};
  const auto none = parse("", parameters);
  EXPECT_EQ(none.positional, std::vector<DirectiveValue>{V::number(1)});
  EXPECT_EQ(none.diagnostics,
            (std::vector<Diagnostic>{Diagnostic(Diagnostic::Kind::missingRequired("#1"), Range(at, 0)),
                                     Diagnostic(Diagnostic::Kind::missingRequired("#2"), Range(at, 0))}));
  const auto two = parse("7, 8", parameters);
  EXPECT_EQ(two.positional, (std::vector<DirectiveValue>{V::number(7), V::number(8), V::number(3)}));
  EXPECT_TRUE(two.isValid());
}

TEST(DirectiveArguments, AbsentRange) {
  // Without a range the text is not read at all: "text" would otherwise satisfy the string
  // parameter. The diagnostic then has no arguments to point at and gets Range(0, 0).
  const auto args = DirectiveArguments::parse(std::nullopt, u"text", {positional(Kind::string(), true)});
  EXPECT_EQ(args.diagnostics,
            std::vector<Diagnostic>{Diagnostic(Diagnostic::Kind::missingRequired("#0"), Range(0, 0))});
  EXPECT_EQ(DirectiveArguments::parse(std::nullopt, u"", {}), DirectiveArguments::empty());
}

TEST(DirectiveArguments, RangeBeyondTheTextReadsOnlyTheText) {
  // The range is cut to the four characters present, so reading from index 2 gives "(a". The open
  // bracket is never closed, and the piece simply runs to the end.
  const auto args = DirectiveArguments::parse(Range(2, 50), u"@f(a", {positional(Kind::string())});
  EXPECT_EQ(args.positional, std::vector<DirectiveValue>{V::string("(a")});
  // A range that starts beyond the end reads as an empty list, which is valid when no parameter is
  // required.
  EXPECT_TRUE(DirectiveArguments::parse(Range(10, 5), u"@f(a", {}).isValid());
}

TEST(DirectiveArguments, Accessors) {
  const DirectiveArguments args({{"s", V::string("x")},
                                 {"k", V::keyword("bold")},
                                 {"n", V::number(3)},
                                 {"l", V::length(2, DirectiveUnit::em)},
                                 {"b", V::boolean(true)}},
                                {}, {});
  // string() reads both strings and keywords but does not turn a number into text.
  EXPECT_EQ(args.string("s"), "x");
  EXPECT_EQ(args.string("k"), "bold");
  EXPECT_EQ(args.string("n"), std::nullopt);
  EXPECT_EQ(args.boolean("k"), std::nullopt);
  EXPECT_EQ(args.boolean("b"), true);
  // number() returns the bare amount of a length and ignores its unit, whereas length() resolves
  // it: 2em against 16 gives 32. A plain number passes through length() unchanged.
  EXPECT_EQ(args.number("l"), 2);
  EXPECT_EQ(args.length("l", 16), 32);
  EXPECT_EQ(args.length("n", 16), 3);
  EXPECT_EQ(args.length("missing", 16), std::nullopt);
  EXPECT_EQ(args["missing"], std::nullopt);
}

}  // namespace
}  // namespace nv
