// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-written address scans against the expressions they stand for:
// on the corpus, on random texts of address pieces, and on every BMP
// character next to each form's edges.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <random>

#include "Platform/text/LinkScan.h"
#include "tests/support/Corpus.h"

namespace {

using nv::platform::Range;
namespace linkscan = nv::platform::linkscan;

// Runs three address scans and a regular expression for each over the same text and requires the
// same ranges in the same order. A table pairs each scan with its expression, one helper turns the
// expression's matches into ranges and another compares the two lists for every form; the tests
// differ only in the texts they feed to it. The expressions are the reference, so a change to what
// counts as an address has to be made on both sides.
struct LinkScanForm {
  const char* name;
  std::vector<Range> (*scan)(QStringView);
  QRegularExpression expression;
};

const std::vector<LinkScanForm>& linkScanForms() {
  static const std::vector<LinkScanForm> forms = {
      {"scheme", linkscan::schemeAddresses,
       QRegularExpression(QStringLiteral(R"((?<![\w@.+\-])[A-Za-z][A-Za-z0-9+.\-]*://[^\s<>"]+)"),
                          QRegularExpression::UseUnicodePropertiesOption)},
      {"www", linkscan::wwwAddresses,
       QRegularExpression(QStringLiteral(R"((?<![\w@./:\-])www\.[^\s<>"]+)"),
                          QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption)},
      {"email", linkscan::emailAddresses,
       QRegularExpression(
           QStringLiteral(R"((?<![\w.+\-%@])[A-Za-z0-9._%+\-]+@[A-Za-z0-9](?:[A-Za-z0-9\-]*[A-Za-z0-9])?)"
                          R"((?:\.[A-Za-z0-9](?:[A-Za-z0-9\-]*[A-Za-z0-9])?)*\.[A-Za-z]{2,}(?![\w@]))"),
           QRegularExpression::UseUnicodePropertiesOption)},
  };
  return forms;
}

std::vector<Range> linkExpressionMatches(const QRegularExpression& expression, QStringView text) {
  std::vector<Range> found;
  // Global matching goes left to right without overlaps, which is the order a scan has to return.
  // The bounds count UTF-16 units, and a text with no match gives an empty list.
  for (auto it = expression.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    found.push_back(Range::fromBounds(match.capturedStart(0), match.capturedEnd(0)));
  }
  return found;
}

void expectSameLinkScans(QStringView text) {
  for (const LinkScanForm& form : linkScanForms()) {
    // A fatal assertion leaves only this function, not the test that called it. Callers with long
    // loops therefore ask HasFatalFailure and stop at the first text that differs.
    ASSERT_EQ(form.scan(text), linkExpressionMatches(form.expression, text))
        << form.name << " in " << text.left(300).toString().toStdString();
  }
}

}  // namespace

TEST(LinkScan, MatchesTheExpressionsOnTheCorpus) {
  const auto documents = nv::test::corpusDocuments();
  if (documents.empty()) GTEST_SKIP() << "no corpus";
  for (const auto& [name, text] : documents) {
    // Line by line, as the renderer's text nodes are short, and whole.
    for (const QStringView line : QStringView(text).split(u'\n')) expectSameLinkScans(line);
    expectSameLinkScans(text);
  }
}

TEST(LinkScan, MatchesTheExpressionsOnRandomTexts) {
  // Pieces are joined without separators, so forms arise across their borders: "http", "://" and
  // "a" make an address. The two surrogate halves form U+10000 when drawn high then low, and
  // otherwise stay unpaired.
  const QStringList pieces = {"http",
                              "https",
                              "://",
                              ":/",
                              "/",
                              "www",
                              "WWW",
                              "wWw",
                              ".",
                              "..",
                              "@",
                              "@@",
                              "a",
                              "Z",
                              "0",
                              "9",
                              "_",
                              "-",
                              "+",
                              "%",
                              ":",
                              "(",
                              ")",
                              "[",
                              "]",
                              "<",
                              ">",
                              "\"",
                              " ",
                              "\t",
                              "\n",
                              "com",
                              "io",
                              "x1",
                              "é",
                              "日本",
                              "\u00a0",
                              "\u2003",
                              "\u3000",
                              "\u0301",
                              "\u0660",
                              "\U0001F600",
                              "\U0001D400",
                              QString(QChar(char16_t(0xD800))),
                              QString(QChar(char16_t(0xDC00))),
                              "mail",
                              "ex-ample",
                              "-x",
                              "x-",
                              "a.b",
                              "ab.cd"};
  // The fixed seed and plain remainders give the same texts on each run, so a failure can be
  // repeated. Standard distributions may differ between library implementations.
  std::mt19937 random(4242);
  for (int round = 0; round < 20000; ++round) {
    QString text;
    const int count = 1 + int(random() % 24);
    for (int i = 0; i < count; ++i) text += pieces[qsizetype(random() % pieces.size())];
    expectSameLinkScans(text);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Every BMP character (surrogates left out) before, inside and after each form.
TEST(LinkScan, MatchesTheExpressionsBesideEveryCharacter) {
  // Both marks in a template take the same character. Keep a digit from following "%1", as arg
  // would read the two digits as one marker.
  const QStringList templates = {"%1http://a.b/c%1d", "%1www.ab.cd%1e", "%1me@ex.com%1", "a@b.%1cd",
                                 "x%1y://z",          "me%1@ex.co",     "www.%1x"};
  // Leaving out U+0000 and 2048 surrogates gives 63487 characters, each put into seven templates.
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (QChar::isSurrogate(c)) continue;
    const QString unit = QString(QChar(char16_t(c)));
    for (const QString& pattern : templates) {
      expectSameLinkScans(pattern.arg(unit));
      if (testing::Test::HasFatalFailure()) return;
    }
  }
  // Characters beyond the BMP, as pairs.
  for (char32_t c : {U'\U0001F600', U'\U0001D400', U'\U00010400', U'\U0001E900', U'\U000E0100'}) {
    // Each of these is two units, so a scan looking at one unit beside an edge sees half a
    // character. U+1D400 is a letter and bars the form after it, while U+1F600 is a symbol and
    // does not.
    const QString pair = QString::fromUcs4(&c, 1);
    for (const QString& pattern : templates) expectSameLinkScans(pattern.arg(pair));
  }
}
