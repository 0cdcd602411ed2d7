// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled scripts, each loaded from its resource folder into a context
// of its own, the way the bridges load them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "Platform/script/JsContext.h"
#include "Platform/script/Resources.h"

using namespace nv::platform;

namespace {

// Loads the shipped JavaScript libraries into script contexts and checks what the host depends on:
// the globals they define, the markup they return and the errors they throw. The script text is
// read from a resource folder and evaluated after an optional prelude; the tests then call its
// functions with native values. For diagrams a native text measurer is installed as well, and the
// resulting SVG is picked apart with regular expressions for its nodes, edges and colours. An
// exception stays pending in a context until it is cleared, so a test that provokes one clears it
// before going on.
QString readResource(const QString& module, const QString& file) {
  const std::optional<QString> folder = Resources::folder(module);
  EXPECT_TRUE(folder.has_value()) << qPrintable(module);
  // ASSERT macros need a void function, so a missing folder is reported above and an empty text is
  // returned; load() then reports the empty script too.
  if (!folder) return {};
  QFile source(QDir(*folder).filePath(file));
  EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << qPrintable(source.fileName());
  return QString::fromUtf8(source.readAll());
}

// A fresh context with `prelude` and then the script evaluated.
JsContext load(const QString& module, const QString& file, const QString& prelude = {}) {
  std::optional<JsContext> context = JsContext::make();
  EXPECT_TRUE(context.has_value());
  // Runs before the script, which may look for the prelude's globals while it is being evaluated.
  if (!prelude.isEmpty()) context->evaluate(prelude);
  const QString script = readResource(module, file);
  EXPECT_FALSE(script.isEmpty()) << qPrintable(file);
  context->evaluate(script, QStringLiteral("file:///") + file);
  // One check covers both evaluations, because an exception from the prelude would still be
  // pending.
  EXPECT_FALSE(context->hasException()) << qPrintable(context->exceptionMessage());
  // The dereferenced optional is an lvalue and would be copied without the explicit move.
  return std::move(*context);
}

}  // namespace

TEST(Bundles, HighlightScriptAndThemeStyleSheets) {
  JsContext js = load("MarkdownEngineCodeBlocks/highlight", "highlight.min.js");
  // Wraps the library's options object and result object, so that the native side passes two
  // strings and gets one back.
  js.evaluate("function highlighted(code, language) { return hljs.highlight(code, {language: language}).value; }");
  const QString html = js.call(js.global("highlighted"), {"int main() { return 0; }", "cpp"}).toString();
  EXPECT_FALSE(js.hasException()) << qPrintable(js.exceptionMessage());
  EXPECT_TRUE(html.contains(R"(<span class="hljs-keyword">return</span>)")) << qPrintable(html);
  EXPECT_TRUE(html.contains(R"(<span class="hljs-type">int</span>)")) << qPrintable(html);
  // The common languages are in; a language outside them is not.
  EXPECT_TRUE(js.evaluate("!!hljs.getLanguage('python') && !!hljs.getLanguage('swift')").toBoolean());
  // The double negation turns a language object or undefined into a real boolean.
  EXPECT_FALSE(js.evaluate("!!hljs.getLanguage('cobol')").toBoolean());

  const QDir styles(*Resources::folder("MarkdownEngineCodeBlocks/highlight"));
  for (const char* theme : {"default-light", "default", "github", "github-dark", "xcode", "atom-one-dark"}) {
    const QString sheet = readResource("MarkdownEngineCodeBlocks/highlight", QString::fromLatin1(theme) + ".css");
    // The class [^}]* can't cross a closing brace, so the colour has to be in the same rule as the
    // .hljs selector.
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(\.hljs\s*\{[^}]*color:)"))) << theme;
  }
  // Both names must give the same sheet, character for character.
  EXPECT_EQ(readResource("MarkdownEngineCodeBlocks/highlight", "default-light.css"),
            readResource("MarkdownEngineCodeBlocks/highlight", "default.css"));
  EXPECT_TRUE(styles.entryList({"*.min.css"}).isEmpty());
}

TEST(Bundles, ChemistryParserLandsOnExports) {
  // The context has no module system, so the prelude provides the `exports` object that the script
  // hangs its parser on.
  JsContext js = load("MarkdownEngineLatex", "mhchemParser.js", "var exports = {};");
  const JsValue parser = js.global("exports").property("mhchemParser");
  ASSERT_TRUE(parser.isObject());
  const JsValue water = js.callMethod(parser, "toTex", {"H2O", "ce"});
  // An ASSERT, because the next line dereferences the optional string.
  ASSERT_TRUE(water.isString()) << qPrintable(js.exceptionMessage());
  EXPECT_TRUE(water.string()->contains("\\mathrm{H}")) << qPrintable(*water.string());
  EXPECT_TRUE(js.callMethod(parser, "toTex", {"123 kJ/mol", "pu"}).isString());
}

TEST(Bundles, TexToSvgThrowsOnWhatItCannotRead) {
  JsContext js = load("MarkdownEngineLatex", "mathjax-tex-svg.js");
  // Fetched once and reused: the function value stays callable through all the failures below.
  const JsValue toSvg = js.global("norvelTexToSvg");
  const QString fraction = js.call(toSvg, {"\\frac{a}{b}", true}).toString();
  ASSERT_FALSE(js.hasException()) << qPrintable(js.exceptionMessage());
  EXPECT_TRUE(fraction.startsWith("<svg")) << qPrintable(fraction.left(80));
  EXPECT_TRUE(fraction.endsWith("</svg>"));
  // The picture's units are thousandths of an em, drawn in the text colour.
  EXPECT_TRUE(fraction.contains(QRegularExpression(R"(viewBox="-?\d+ -\d+ \d+ \d+")")))
      << qPrintable(fraction.left(300));
  EXPECT_TRUE(fraction.contains("currentColor"));
  // The picture itself is the root, without the element MathJax puts around its output.
  EXPECT_FALSE(fraction.contains("<mjx-container"));

  // An unknown command, an unclosed group, a superscript with nothing after it, and chemistry
  // notation, which this bundle does not read.
  for (const char* broken : {"\\foo", "\\frac{a", "x^", "\\ce{H2O}"}) {
    EXPECT_TRUE(js.call(toSvg, {broken, false}).isUndefined()) << broken;
    EXPECT_TRUE(js.hasException()) << broken;
    EXPECT_TRUE(js.exceptionMessage().startsWith("Error: ")) << qPrintable(js.exceptionMessage());
    // Without this the next round would find the old exception and pass even if nothing was
    // thrown.
    js.clearException();
  }
  EXPECT_TRUE(js.evaluate("norvelTexToSvg('\\\\foo', false); ''").isUndefined());
  // The backslash went through two levels of escaping: four in the C++ literal, two in the
  // JavaScript source, one in the formula and in this message.
  EXPECT_EQ(js.exceptionMessage(), "Error: Undefined control sequence \\foo");
  js.clearException();

  // A definition stays for later formulas.
  EXPECT_FALSE(js.call(js.global("norvelKnowsCommand"), {"RR"}).toBoolean());
  // The name is given without its backslash; the formula below then uses it as \RR.
  js.call(js.global("norvelDefineMacro"), {"RR", "\\mathbb{R}"});
  ASSERT_FALSE(js.hasException()) << qPrintable(js.exceptionMessage());
  EXPECT_TRUE(js.call(js.global("norvelKnowsCommand"), {"RR"}).toBoolean());
  EXPECT_TRUE(js.call(toSvg, {"x \\in \\RR", false}).toString().startsWith("<svg"));
  EXPECT_FALSE(js.hasException());
  // A space can't be part of a command name, so the definition is refused with an exception.
  js.call(js.global("norvelDefineMacro"), {"bad name", "x"});
  EXPECT_TRUE(js.hasException());
  js.clearException();

  // Takes names without the backslash, so "{" asks about the command \{ and not about a bare
  // brace.
  const JsValue knows = js.global("norvelKnowsCommand");
  for (const char* known : {"frac", "sqrt", "boldsymbol", "begin", "newcommand", "{", "alpha"})
    EXPECT_TRUE(js.call(knows, {known}).toBoolean()) << known;
  for (const char* unknown : {"foo", "ce", "pu"}) EXPECT_FALSE(js.call(knows, {unknown}).toBoolean()) << unknown;

  // Takes a whole code point as a number. The emoji 0x1F600 is passed as one value, not as two
  // surrogates.
  const JsValue hasGlyph = js.global("norvelHasGlyph");
  for (const int drawn : {int('x'), 0x3B1 /* α */, 0x2211 /* ∑ */, 0x211D /* ℝ */})
    EXPECT_TRUE(js.call(hasGlyph, {drawn}).toBoolean()) << drawn;
  for (const int missing : {0x4E2D /* 中 */, 0x1F600 /* 😀 */})
    EXPECT_FALSE(js.call(hasGlyph, {missing}).toBoolean()) << missing;
}

namespace {

// The diagram library with the host's measurer and call, as the diagram
// renderer sets them up.
struct Diagrams {
  JsContext js;
  // The texts the library asked to have measured, in order, for tests to compare or search.
  QStringList measured;

  Diagrams() : js(load("Editor/Dravo", "dravo.global.js")) {
    // The function keeps `this`, so the object must stay at one address; the fixture creates it on
    // the heap and hands out references.
    js.installFunction("nativeTextWidth", [this](JsCall& call) -> JsData {
      measured << call.string(0);
      const double size = call.number(1);
      // A made-up width that depends on no installed font: UTF-16 length times size times 0.55, or
      // 0.62 when the lowest style bit is set. Two letters at size 10 measure 11, or 12.4 with the
      // bit.
      return double(call.string(0).size()) * size * ((call.integer(2) & 1) ? 0.62 : 0.55);
    });
    // The library wants an object with a `width` method, so the native function is wrapped in one.
    // The two font families are names the tests look for in the output.
    js.evaluate(
        "var nativeMeasurer = { width: function (text, size, style) { return nativeTextWidth(text, size, style); } };\n"
        "function renderDiagram(source) {\n"
        "    return dravo.render(source, {\n"
        "        measurer: nativeMeasurer, fontFamily: 'PingFang SC', fontFamilyMono: 'Menlo',\n"
        "        links: false, images: false\n"
        "    }).svg;\n"
        "}");
  }

  QString render(const QString& source) {
    const JsValue svg = js.call(js.global("renderDiagram"), {source});
    EXPECT_FALSE(js.hasException()) << qPrintable(js.exceptionMessage());
    // The context is shared by the suite, so a failure in one drawing must not show up as a
    // failure of the next.
    js.clearException();
    return svg.toString();
  }
};

// The node ids and the edges of a drawing.
QStringList shape(const QString& svg) {
  QStringList parts;
  // Matches come in document order, as in "from=A", "to=B", "id=A". The raw string has its own
  // delimiter because the pattern contains a parenthesis followed by a quote.
  static const QRegularExpression item(R"re(data-(id|from|to)="([^"]*)")re");
  for (const QRegularExpressionMatch& m : item.globalMatch(svg)) parts << m.captured(1) + "=" + m.captured(2);
  return parts;
}

// Checks the colour form: the root's style defines only local variables, each
// as a palette variable with a #rrggbb fallback; the rest of the picture
// refers only to those.
void expectFlatColours(const QString& svg) {
  // The first ">" closes the root tag, which divides the definitions from the rest of the picture
  // that uses them.
  const int rootEnd = svg.indexOf('>');
  const QString root = svg.left(rootEnd);
  const QString rest = svg.mid(rootEnd);
  const QRegularExpressionMatch style = QRegularExpression(R"re( style="([^"]*)")re").match(root);
  ASSERT_TRUE(style.hasMatch()) << qPrintable(root);
  QSet<QString> defined;
  // From "--_line:var(--dravo-line, #939395)" the first group takes "_line", the name without its
  // dashes.
  static const QRegularExpression definition(
      R"(^--(_[\w-]+):var\(--dravo-(bg|fg|muted|line|surface|surface-alt|border|accent|critical|series-\d+), #[0-9a-f]{6}\)$)");
  // An empty piece would fail the match, so the style must not end in a semicolon.
  for (const QString& declaration : style.captured(1).split(';')) {
    const QRegularExpressionMatch m = definition.match(declaration);
    EXPECT_TRUE(m.hasMatch()) << qPrintable(declaration);
    defined << m.captured(1);
  }
  static const QRegularExpression reference(R"(var\(([^)]*)\))");
  int references = 0;
  for (const QRegularExpressionMatch& m : reference.globalMatch(rest)) {
    ++references;
    EXPECT_TRUE(m.captured(1).startsWith("--_")) << qPrintable(m.captured(0));
    // Dropping the two dashes makes the name comparable with the set. A reference with a fallback
    // of its own would be captured whole and not be found.
    EXPECT_TRUE(defined.contains(m.captured(1).mid(2))) << qPrintable(m.captured(0));
  }
  // Without at least one reference the loop above would have checked nothing.
  EXPECT_GT(references, 0);
  EXPECT_FALSE(svg.contains("color-mix"));
  EXPECT_FALSE(svg.contains("@import"));
  EXPECT_FALSE(svg.contains("<style"));
  // Finds a custom property that starts with neither "--_" nor "--dravo-".
  EXPECT_FALSE(svg.contains(QRegularExpression(R"(--(?!_|dravo-)[A-Za-z])")));
}

// One library context for the diagram tests: its first layout is slow.
class DiagramBundle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shared() = new Diagrams; }
  static void TearDownTestSuite() {
    delete shared();
    shared() = nullptr;
  }
  // The library object outlives a single test, so the record of measured texts starts empty for
  // each.
  void SetUp() override { shared()->measured.clear(); }
  // Bound when a test's fixture is constructed, which googletest does after SetUpTestSuite, so the
  // pointer is already set.
  Diagrams& diagrams = *shared();

 private:
  // Returns a reference to the pointer, so that set-up and tear-down can assign through it.
  static Diagrams*& shared() {
    static Diagrams* diagrams = nullptr;
    return diagrams;
  }
};

}  // namespace

TEST_F(DiagramBundle, MeasuresThroughTheHostAndFlattensItsColours) {
  const QString svg = diagrams.render("graph TD\n  A --> B");
  EXPECT_TRUE(svg.startsWith("<svg")) << qPrintable(svg.left(80));
  EXPECT_TRUE(svg.contains(QRegularExpression(R"(^<svg[^>]* width="[\d.]+" height="[\d.]+")")));
  // Exact equality: each label is measured once, and nothing else is.
  EXPECT_EQ(diagrams.measured, (QStringList{"A", "B"}));
  EXPECT_EQ(shape(svg), (QStringList{"from=A", "to=B", "id=A", "id=B"}));
  expectFlatColours(svg);
  // The library's light colours stand as the fallbacks.
  EXPECT_TRUE(svg.contains("--_bg:var(--dravo-bg, #ffffff)"));
  // The line colour checked next follows from this one over white: 0x27 is 39, and (39 + 255) / 2
  // = 147 = 0x93; 0x2a is 42, and (42 + 255) / 2 = 148.5, rounded to 149 = 0x95.
  EXPECT_TRUE(svg.contains("--_text:var(--dravo-fg, #27272a)"));
  // Its line colour is half the text colour over the background.
  EXPECT_TRUE(svg.contains("--_line:var(--dravo-line, #939395)"));

  // Statements separated by ";" and arrows without spaces read the same.
  EXPECT_EQ(diagrams.render("graph TD; A-->B"), svg);
  // The labelled edge from A to B shows up a second time after the edges, while the unlabelled one
  // from B to C is listed once.
  EXPECT_EQ(shape(diagrams.render("graph LR\n  A-->|go|B;B-.->C")),
            (QStringList{"from=A", "to=B", "from=B", "to=C", "from=A", "to=B", "id=A", "id=B", "id=C"}));
  // A ";" inside quotes stays in its label.
  EXPECT_TRUE(diagrams.render("graph TD\n  A[\"x;y\"] --> B").contains(">x;y</text>"));

  // Text the library cannot read throws.
  diagrams.js.call(diagrams.js.global("renderDiagram"), {"graph XY\n A --> B"});
  // The call went straight to the context because render() would count the exception as a failure.
  EXPECT_TRUE(diagrams.js.hasException());
  diagrams.js.clearException();
}

TEST_F(DiagramBundle, TextStylesAndLinesTakeTheHostForm) {
  const QString flow = diagrams.render("graph TD\n  A[**bold** label] --> B[first<br>second]");
  expectFlatColours(flow);
  EXPECT_TRUE(flow.contains(R"(<tspan font-weight="bold">bold</tspan>)"));
  EXPECT_TRUE(flow.contains(QRegularExpression(
      R"(<text [^>]*><tspan x="[\d.]+" y="[\d.]+">first</tspan><tspan x="[\d.]+" y="[\d.]+">second</tspan></text>)")))
      << qPrintable(flow);
  EXPECT_TRUE(flow.contains(R"(font-family="'PingFang SC', system-ui, sans-serif")"));
  // The bold run is measured separately from the rest of its label.
  EXPECT_TRUE(diagrams.measured.contains("bold"));

  // Members of a class are monospaced, in the host's monospaced face.
  diagrams.measured.clear();
  const QString classes = diagrams.render("classDiagram\n  class Animal {\n    +String name\n  }");
  expectFlatColours(classes);
  EXPECT_TRUE(classes.contains(R"(font-family="'Menlo', ui-monospace, monospace")"));
  // The member was written "+String name"; the text measured is the rearranged form that gets
  // drawn.
  EXPECT_TRUE(diagrams.measured.contains("+ name: String"));

  // Chart series take series roles.
  const QString chart = diagrams.render("xychart-beta\n  x-axis [a, b]\n  bar [1, 2]\n  line [2, 1]");
  // The bar and the line are two series, hence the roles 1 and 2 below.
  expectFlatColours(chart);
  EXPECT_TRUE(chart.contains("var(--dravo-series-1, #"));
  EXPECT_TRUE(chart.contains("var(--dravo-series-2, #"));

  // The message in the sequence diagram has a ";" outside quotes, which must not make the drawing
  // fail.
  for (const char* other : {"sequenceDiagram\n  Alice->>Bob: Hello; there", "erDiagram\n  A ||--o{ B : has",
                            "stateDiagram-v2\n  [*] --> S\n  S --> [*]", "classDiagram\n  A <|-- B\n  C *-- D"}) {
    const QString svg = diagrams.render(other);
    EXPECT_TRUE(svg.startsWith("<svg")) << other;
    expectFlatColours(svg);
    EXPECT_FALSE(svg.contains(QRegularExpression("<marker|marker-(start|mid|end)=")))
        << "arrowheads are shapes: " << other;
  }
}
