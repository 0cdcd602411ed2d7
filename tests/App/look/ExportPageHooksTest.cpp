// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>

#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "App/look/ThemeLook.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "MarkdownEngineLatex/MathTypesetterBridge.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/text/AttrKey.h"

namespace nv {
using platform::AttributedString;
using platform::Color;
namespace EP = ExportPage;

namespace {

// Fake renderers that count their calls.
struct ExportHookFakes {
  // The counters only go up, so a test that shares one object between several checks must compare
  // totals or take a reading first.
  int highlights = 0;
  int typesets = 0;
  int diagrams = 0;
  // Sources for which draw() returns no drawing, standing in for a diagram that cannot be
  // rendered.
  QSet<QString> failingDiagrams;

  // Colours only the first character, so that the expected markup has one span followed by
  // uncoloured text. The returned function keeps a pointer to this object, which must outlive it;
  // the same holds for typeset() and draw().
  EP::HighlightCode highlight() {
    return [this](const QString& code, const std::optional<QString>&) {
      ++highlights;
      AttributedString text(code);
      // Empty code has no first character for the range to cover.
      if (!code.isEmpty())
        text.addAttribute(platform::AttrKey::foregroundColor, QVariant::fromValue(Color::srgb(1, 0, 0)),
                          platform::Range(0, 1));
      return std::optional<AttributedString>(text);
    };
  }
  EP::TypesetFormula typeset() {
    return [this](const QString&, LatexRenderMode, double, const MarkdownEditorTheme&) {
      ++typesets;
      QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::black);
      return std::optional<LatexRenderResult>(LatexRenderResult{platform::Picture::fromImage(image), {4, 2}, 0.5});
    };
  }
  EP::DrawDiagramSVG draw() {
    return [this](const QString& source, const DiagramAppearance&) -> std::optional<DiagramSVGDrawing> {
      // Counted before the failure check, so failed attempts show in the total as well.
      ++diagrams;
      if (failingDiagrams.contains(source)) return std::nullopt;
      return DiagramSVGDrawing{QStringLiteral("<svg>") + source + QStringLiteral("</svg>"), {10, 10}};
    };
  }
};

// Growing the file with resize() fills it with zero bytes, so the files have an exact size but are
// not real images. ASSERT_TRUE needs a void function, and a failure leaves only this helper, not
// the calling test.
void writeExportHookFile(const QString& path, qint64 size) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(size));
}

// The page's hooks as the page builder sets them up, over the real renderers.
MarkdownHTMLHooks exportPageTestHooks(const ExportLook& look, EP::PreviewBudget* budget, EP::DiagramCache& cache,
                                      MathTypesetterBridge& math, const std::optional<QString>& base) {
  const auto highlighter = codeHighlighter(look.theme);
  const DiagramAppearance appearance = look.diagramAppearance();
  const MarkdownEditorTheme mathTheme = look.mathTheme();
  MarkdownHTMLHooks hooks;
  // The highlighter, the appearance and the budget pointer are copied into the hook, while the
  // cache is held by reference. The cache and a budget that is not null must therefore outlive the
  // returned hooks, and so must math in the next hook.
  hooks.codeBlock = [=, &cache](const QString& code, const std::optional<QString>& language) {
    return EP::codeBlockHTML(
        code, language, cache, budget, appearance,
        [&](const QString& c, const std::optional<QString>& l) { return highlighter->highlightExactly(c, l); },
        [](const QString& s, const DiagramAppearance& a) { return DiagramRenderer::svg(s, a); });
  };
  // Capturing by value copies the look itself, although it came in as a reference, so the caller's
  // look need not outlive the hooks.
  hooks.math = [=, &math](const QString& latex, bool display) {
    return EP::mathHTML(
        latex, display, budget,
        [&](const QString& l, LatexRenderMode m, double f, const MarkdownEditorTheme& t) {
          return math.render(l, m, f, t);
        },
        look, mathTheme);
  };
  hooks.imageSource = [=](const QString& source) { return EP::imageSource(source, base, budget); };
  // A budget marks a preview. Only then are images replaced by a notice and link destinations
  // filtered; an export page leaves both hooks unset.
  if (budget) {
    hooks.unavailableImage = [=](const QString& alt) { return EP::unavailableImageHTML(alt, look); };
    hooks.linkDestination = [](const QString& destination) { return EP::previewLinkDestination(destination); };
  }
  return hooks;
}

}  // namespace

TEST(ExportPageHooks, OnePageWithTheRealRenderers) {
  QTemporaryDir folder;
  QTemporaryDir outside;
  ASSERT_TRUE(folder.isValid() && outside.isValid());
  QImage pixel(2, 2, QImage::Format_ARGB32);
  pixel.fill(Qt::red);
  ASSERT_TRUE(pixel.save(folder.filePath("a.png")));
  ASSERT_TRUE(pixel.save(outside.filePath("b.png")));
  // The diagram appears twice to exercise the cache, and its language is written with a capital
  // because the match ignores case. The three images cover a file in the page's folder, an
  // absolute path outside it and a web address.
  const QString markdown = QStringLiteral(
                               "```swift\nlet x = 1\n```\n\n```Mermaid\ngraph TD; A-->B\n```\n\n```Mermaid\ngraph TD; "
                               "A-->B\n```\n\nInline $x^2$ here.\n\n$$\n\\int f\n$$\n\n![a](a.png) ![b](%1) "
                               "![c](https://example.com/c.png)\n")
                               .arg(outside.filePath("b.png"));
  const ExportLook look = ExportLook::make(false, {});
  MathTypesetterBridge math(1.0, [] { return std::nullopt; });

  // The counter belongs to the shared instance and may already be above zero, so only the
  // difference is compared.
  const int before = Dravo::shared().libraryCalls();
  EP::DiagramCache exportCache;
  const QString exported =
      MarkdownHTMLRenderer::html(markdown, {}, {}, DirectiveRegistrySettings::defaults(),
                                 exportPageTestHooks(look, nullptr, exportCache, math, folder.path()), std::nullopt);
  EXPECT_TRUE(exported.contains("<pre><code class=\"language-swift\"><span style=\"color:#")) << qPrintable(exported);
  EXPECT_EQ(exported.count("<figure class=\"diagram\"><svg"), 2);
  EXPECT_LE(Dravo::shared().libraryCalls() - before, 1) << "one renderer call for the two copies";
  // Sizes depend on the typesetter and are left open; the pattern fixes the order of the
  // attributes, the escaped source as alt text and a downward shift with one decimal.
  EXPECT_TRUE(exported.contains(QRegularExpression(
      "<img src=\"data:image/png;base64,[A-Za-z0-9+/=]+\" width=\"[0-9.]+\" height=\"[0-9.]+\" alt=\"x\\^2\" "
      "class=\"math-inline\" style=\"vertical-align: -[0-9]+\\.[0-9]px\">")))
      << qPrintable(exported);
  EXPECT_TRUE(exported.contains("<div class=\"math\"><img src=\"data:image/png;base64,"));
  EXPECT_EQ(exported.count("src=\"data:image/png;base64,"), 4) << "two formulas, a.png and b.png";
  // A web image is not embedded; its address stays in the page as written.
  EXPECT_TRUE(exported.contains("src=\"https://example.com/c.png\""));

  EP::PreviewBudget budget;
  // A fresh cache is needed here: diagrams found in the export's cache would not be charged, and
  // budget.diagrams would stay at 0.
  EP::DiagramCache previewCache;
  const QString preview =
      MarkdownHTMLRenderer::html(markdown, {}, {}, DirectiveRegistrySettings::defaults(),
                                 exportPageTestHooks(look, &budget, previewCache, math, folder.path()), std::nullopt);
  EXPECT_EQ(preview.count("<figure class=\"diagram\">"), 2);
  // Two figures but one charge, because the second copy comes from the cache.
  EXPECT_EQ(budget.diagrams, 1);
  EXPECT_EQ(budget.formulas, 2);
  // Only a.png is embedded and charged. The absolute path and the web address are refused in a
  // preview and become the notices checked below.
  EXPECT_EQ(budget.imageBytes, QFileInfo(folder.filePath("a.png")).size());
  EXPECT_TRUE(preview.contains("Image unavailable in preview \u2014 b")) << qPrintable(preview);
  EXPECT_TRUE(preview.contains("Image unavailable in preview \u2014 c"));
}

TEST(ExportPageHooks, CodeColoursAreLightWhateverTheApplicationShows) {
  auto& appearance = platform::EffectiveAppearance::instance();
  const auto highlighter = defaultCodeHighlighter();
  // Uses a new cache on each call, so the second rendering cannot reuse anything from the first.
  // The diagram function can return nothing because Swift code does not reach it.
  const auto render = [&] {
    EP::DiagramCache cache;
    return EP::codeBlockHTML(
        "let x = \"y\" // z", QStringLiteral("swift"), cache, nullptr, DiagramAppearance::light(),
        [&](const QString& c, const std::optional<QString>& l) { return highlighter->highlightExactly(c, l); },
        [](const QString&, const DiagramAppearance&) { return std::nullopt; });
  };
  const platform::AppearanceSetting setting = appearance.setting();
  appearance.setSetting(platform::AppearanceSetting::light);
  const std::optional<QString> light = render();
  appearance.setSetting(platform::AppearanceSetting::dark);
  const std::optional<QString> dark = render();
  EXPECT_EQ(appearance.current(), platform::Appearance::dark) << "the override ends with the call";
  // Restored before the ASSERT below, which would return from the test on failure and leave the
  // dark setting in place for the tests that follow.
  appearance.setSetting(setting);
  // The span is required because two results without any colouring would also compare equal.
  ASSERT_TRUE(light && light->contains("<span"));
  EXPECT_EQ(light, dark);
}

TEST(ExportPageHooks, PreviewBudgets) {
  ExportHookFakes fakes;
  EP::PreviewBudget budget;
  EP::DiagramCache cache;
  const auto diagram = [&](const QString& source) {
    return EP::codeBlockHTML(source, QStringLiteral("mermaid"), cache, &budget, DiagramAppearance::light(),
                             fakes.highlight(), fakes.draw());
  };
  fakes.failingDiagrams.insert("broken");
  EXPECT_EQ(diagram("broken"), std::nullopt);
  EXPECT_EQ(diagram("broken"), std::nullopt);
  EXPECT_EQ(budget.diagrams, 2) << "a failed rendering is tried and counted again";
  int figures = 0;
  // The two failures have used 2 of the 200 renderings, so sources 0 to 197 succeed, which makes
  // 198 figures, and source 198 is refused.
  for (int i = 0; i < 199; ++i) figures += diagram(QString::number(i)).has_value();
  EXPECT_EQ(figures, 198);
  // The budget is used up by now, yet a cached diagram is still returned.
  EXPECT_EQ(diagram("0"), "<figure class=\"diagram\"><svg>0</svg></figure>") << "a copy is not counted";
  EXPECT_EQ(diagram("199"), std::nullopt) << "the 201st rendering";
  EXPECT_EQ(budget.diagrams, 200);
  // Equal to the budget's count: refused diagrams never reached the renderer.
  EXPECT_EQ(fakes.diagrams, 200);

  // With no language the text takes the highlighting path. The budget is a pointer so that the
  // same call can also be made without one.
  const auto code = [&](EP::PreviewBudget* b, qsizetype length) {
    return EP::codeBlockHTML(QString(length, u'a'), std::nullopt, cache, b, DiagramAppearance::light(),
                             fakes.highlight(), fakes.draw());
  };
  EP::PreviewBudget exact;
  // The limit itself still fits. It leaves nothing over, so even one more character is refused.
  EXPECT_TRUE(code(&exact, 200'000).has_value());
  EXPECT_EQ(exact.highlighted, 200'000);
  EXPECT_EQ(code(&exact, 1), std::nullopt);
  EP::PreviewBudget over;
  // The fakes were already used above, so the count is read here and compared after the refused
  // call.
  const int highlights = fakes.highlights;
  EXPECT_EQ(code(&over, 200'001), std::nullopt);
  EXPECT_EQ(fakes.highlights, highlights) << "over the budget nothing is highlighted";
  EXPECT_TRUE(code(nullptr, 300'000).has_value()) << "export pages highlight any amount";

  EP::PreviewBudget formulas;
  const ExportLook look = ExportLook::make(false, {});
  const MarkdownEditorTheme theme = look.mathTheme();
  // The formula is the same each time and is still charged each time, unlike a repeated diagram.
  // After 500 the next one is refused without a call to the typesetter.
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(EP::mathHTML("x", false, &formulas, fakes.typeset(), look, theme).has_value());
  }
  EXPECT_EQ(EP::mathHTML("x", true, &formulas, fakes.typeset(), look, theme), std::nullopt);
  EXPECT_EQ(fakes.typesets, 500);
}

TEST(ExportPageHooks, CodeAndFormulaMarkup) {
  ExportHookFakes fakes;
  EP::DiagramCache cache;
  // The quote in the language is escaped for the attribute. The fake colours only the first
  // character, so the escaped < sits inside the span and the rest follows it.
  EXPECT_EQ(EP::codeBlockHTML("<a>&", QStringLiteral("c\"++"), cache, nullptr, DiagramAppearance::light(),
                              fakes.highlight(), fakes.draw()),
            "<pre><code class=\"language-c&quot;++\"><span style=\"color:#ff0000\">&lt;</span>a&gt;&amp;</code></pre>");
  EXPECT_EQ(
      EP::codeBlockHTML("x", std::nullopt, cache, nullptr, DiagramAppearance::light(), fakes.highlight(), fakes.draw()),
      "<pre><code><span style=\"color:#ff0000\">x</span></code></pre>");
  EXPECT_TRUE(EP::codeBlockHTML("graph", QStringLiteral("MERMAID"), cache, nullptr, DiagramAppearance::light(),
                                fakes.highlight(), fakes.draw())
                  ->startsWith("<figure class=\"diagram\">"));
  // 171, 205 and 239 are ab, cd and ef in hexadecimal.
  EXPECT_EQ(EP::cssLowerHex(QColor(171, 205, 239)), "#abcdef");

  const ExportLook look = ExportLook::make(false, {{"editorFontSize", "20"}});
  // Holds the font size last passed to the typesetter, which shows how inline and display formulas
  // differ.
  double asked = 0;
  const EP::TypesetFormula typeset = [&](const QString&, LatexRenderMode, double size, const MarkdownEditorTheme&) {
    asked = size;
    QImage image(3, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // The uneven numbers show the rounding to one decimal: 3.24 becomes 3.2, 2 becomes 2.0, and
    // 1.26 becomes a shift of -1.3px.
    return std::optional<LatexRenderResult>(LatexRenderResult{platform::Picture::fromImage(image), {3.24, 2}, 1.26});
  };
  const std::optional<QString> inlineTag = EP::mathHTML("a<b", false, nullptr, typeset, look, look.mathTheme());
  EXPECT_EQ(asked, 20);
  ASSERT_TRUE(inlineTag);
  EXPECT_TRUE(inlineTag->endsWith(
      "\" width=\"3.2\" height=\"2.0\" alt=\"a&lt;b\" class=\"math-inline\" style=\"vertical-align: -1.3px\">"))
      << qPrintable(*inlineTag);
  EXPECT_TRUE(
      EP::mathHTML("a", true, nullptr, typeset, look, look.mathTheme())->startsWith("<div class=\"math\"><img"));
  // Display formulas are set larger than inline ones: 20 * 1.125 = 22.5.
  EXPECT_EQ(asked, 22.5);
  // A size of 3.25 by 2 at scale 3 is 9.75 by 6 pixels, and the width comes out as the whole
  // number 10.
  const QByteArray png = *EP::pngData(platform::Picture::fromImage(QImage(3, 3, QImage::Format_ARGB32)), {3.25, 2}, 3);
  const QImage decoded = QImage::fromData(png, "png");
  EXPECT_EQ(decoded.size(), QSize(10, 6));
  // The PNG must carry no text entries.
  EXPECT_TRUE(decoded.textKeys().isEmpty());

  // A result that is present but has no picture. The formula then becomes empty markup, unlike a
  // spent budget, for which mathHTML() returns no value.
  const EP::TypesetFormula broken = [](const QString&, LatexRenderMode, double, const MarkdownEditorTheme&) {
    return std::optional<LatexRenderResult>(LatexRenderResult{nullptr, {3, 3}, 0});
  };
  EXPECT_EQ(EP::mathHTML("a", false, nullptr, broken, look, look.mathTheme()), "");
  EXPECT_EQ(EP::mathHTML("a", true, nullptr, broken, look, look.mathTheme()), "<div class=\"math\"></div>");
}

TEST(ExportPageHooks, ImageLoaders) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString base = folder.path();
  // Three zero bytes are AAAA in base64, which lets the checks below compare the content as well
  // as the type.
  writeExportHookFile(folder.filePath("a.png"), 3);
  writeExportHookFile(folder.filePath("my pic.png"), 3);
  writeExportHookFile(folder.filePath("%zz.png"), 3);
  writeExportHookFile(folder.filePath("thing.xyz"), 3);
  QDir(base).mkdir("sub");
  const QString inSub = base + "/sub";
  const QString abs = folder.filePath("a.png");

  struct Case {
    QString source;
    std::optional<QString> base;
    std::optional<QString> prefix;  // none: the source stays as written
  };
  // A relative path needs a base, while an absolute one works without. In my%20pic.png the escape
  // is decoded to a space, whereas %zz is not a valid escape and the name is used as it stands.
  // The type follows the file name, so .xyz gets the general octet-stream type.
  const Case cases[] = {
      {"a.png", base, "data:image/png;base64,AAAA"},
      {"a.png", std::nullopt, std::nullopt},
      {abs, std::nullopt, "data:image/png;base64,"},
      {"my%20pic.png", base, "data:image/png;base64,"},
      {"%zz.png", base, "data:image/png;base64,"},
      {"thing.xyz", base, "data:application/octet-stream;base64,"},
      {"../a.png", inSub, "data:image/png;base64,"},
      {"https://example.com/a.png", base, std::nullopt},
      {"data:image/png;base64,AA", base, std::nullopt},
      {"HTTP://a.png", base, std::nullopt},
      {"missing.png", base, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable(c.source));
    const std::optional<QString> got = EP::exportImageSource(c.source, c.base);
    if (!c.prefix) {
      EXPECT_EQ(got, std::nullopt);
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_TRUE(got->startsWith(*c.prefix)) << qPrintable(*got);
    }
  }

  // Only regular files, and none too large, answering at once.
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("pipe.png")).constData(), 0600), 0);
  // One byte above the limit, so it is refused for its size alone.
  writeExportHookFile(folder.filePath("huge.png"), EP::exportImageFileLimit + 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(EP::exportImageSource("pipe.png", base), std::nullopt);
  EXPECT_EQ(EP::exportImageSource("huge.png", base), std::nullopt);
  EXPECT_EQ(EP::exportImageSource("/dev/zero", std::nullopt), std::nullopt);
  EXPECT_EQ(EP::exportImageSource("sub", base), std::nullopt);
  EP::PreviewBudget budget;
  // With a budget a refused image gives an empty string. No value would mean that the source stays
  // as written, which a preview must not do here.
  EXPECT_EQ(EP::imageSource("pipe.png", base, &budget), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(budget.imageBytes, 0);

  // The preview takes image files inside the folder only, within the budget.
  EXPECT_EQ(EP::imageSource(abs, base, &budget), "") << "an absolute path";
  // The same path was embedded for an export above; a preview refuses it because it leads out of
  // its base, sub.
  EXPECT_EQ(EP::imageSource("../a.png", inSub, &budget), "");
  EXPECT_EQ(EP::imageSource("thing.xyz", base, &budget), "");
  EXPECT_TRUE(EP::imageSource("a.png", base, &budget)->startsWith("data:image/png;base64,AAAA"));
  // The charge is the file's size, 3 bytes, not the 4 characters of its base64 text.
  EXPECT_EQ(budget.imageBytes, 3);
}

TEST(ExportPageHooks, PreviewImageBytes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Three files of exactly this size add up to the limit for the whole preview, so both limits are
  // tested at their edges.
  const qint64 file = EP::PreviewBudget::imageFileLimit;
  for (const char* name : {"1.png", "2.png", "3.png"}) writeExportHookFile(folder.filePath(name), file);
  writeExportHookFile(folder.filePath("over.png"), file + 1);
  writeExportHookFile(folder.filePath("byte.png"), 1);
  EP::PreviewBudget budget;
  // One byte above the limit for a single file: refused while the budget is still untouched.
  EXPECT_EQ(EP::imageSource("over.png", folder.path(), &budget), "");
  EXPECT_EQ(budget.imageBytes, 0);
  for (const char* name : {"1.png", "2.png", "3.png"}) {
    const std::optional<QString> url = EP::imageSource(name, folder.path(), &budget);
    ASSERT_TRUE(url && url->startsWith("data:image/png;base64,")) << name;
  }
  EXPECT_EQ(budget.imageBytes, EP::PreviewBudget::imageBytesLimit);
  // The file is tiny, but the total is already at its limit.
  EXPECT_EQ(EP::imageSource("byte.png", folder.path(), &budget), "");
  EXPECT_EQ(budget.imageBytes, EP::PreviewBudget::imageBytesLimit) << "a failure charges nothing";
}

TEST(ExportPageHooks, PreviewLinksAndPlaceholders) {
  // The scheme is compared without regard to case. Fragments, relative paths and mail addresses
  // stay too, while file and javascript destinations are dropped, as is one with a space in its
  // scheme.
  const std::pair<const char*, bool> links[] = {
      {"HTTPS://x", true},           {"#s", true},         {"notes.md", true},      {"mailto:a@b.c", true},
      {"file:///etc/passwd", false}, {"ht tp://x", false}, {"javascript:x", false},
  };
  for (const auto& [destination, stays] : links) {
    SCOPED_TRACE(destination);
    // A destination that stays is returned exactly as written, with its capitals.
    EXPECT_EQ(EP::previewLinkDestination(destination),
              stays ? std::optional<QString>(destination) : std::optional<QString>());
  }
  const ExportLook look = ExportLook::make(false, {{"editorTheme", "kinari"}});
  // Alt text of only white space counts as none, so the dash is left out as well. The colour is
  // kinari's muted one.
  EXPECT_EQ(EP::unavailableImageHTML(" \n ", look),
            "<span style=\"color: #736A5F\">Image unavailable in preview</span>");
  // The alt text is trimmed first and then escaped.
  EXPECT_EQ(EP::unavailableImageHTML(" <x> ", look),
            "<span style=\"color: #736A5F\">Image unavailable in preview \u2014 &lt;x&gt;</span>");
}

}  // namespace nv
