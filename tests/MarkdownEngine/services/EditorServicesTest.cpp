// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"

namespace nv {

// Pins what the default services answer: lookups come back empty, fingerprints are 0 and nothing
// is rendered for a formula or a diagram. Later tests separate the two diagram overloads, where
// the one that takes a language decides and the one without it draws, and check image requests as
// plain values. The last two follow an embed from its text to the provider's request and fix the
// raw name of one attribute key.
TEST(EditorServices, DefaultsDoNothing) {
  MarkdownEditorServices services = MarkdownEditorServices::defaults();
  const MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
  EXPECT_FALSE(services.wikiLinks->resolve(QStringLiteral("Page"), {0, 4}));
  EXPECT_FALSE(services.wikiLinks->name(QStringLiteral("id")));
  EXPECT_EQ(services.wikiLinks->fingerprint(), 0u);
  EXPECT_FALSE(services.wikiLinks->resolvesByName());

  const EmbeddedImageRequest request{QStringLiteral("a.png"), std::nullopt, std::nullopt};
  EXPECT_EQ(services.images->image(request), nullptr);
  EXPECT_FALSE(services.images->fileURL(request));
  EXPECT_EQ(services.images->fingerprint(), 0u);

  // Monospaced by its advances: a monospaced face may still not flag itself as fixed pitch.
  const QFontMetricsF code(services.syntaxHighlighter->codeFont(11));
  EXPECT_EQ(code.horizontalAdvance(u'i'), code.horizontalAdvance(u'M'));
  EXPECT_EQ(services.syntaxHighlighter->codeFont(11).pointSizeF(), 11);
  EXPECT_EQ(services.syntaxHighlighter->backgroundColor().alphaComponent(), 0);
  EXPECT_FALSE(services.syntaxHighlighter->highlight(QStringLiteral("x"), QStringLiteral("c")));
  EXPECT_FALSE(services.syntaxHighlighter->highlightDidUpdateNotification());
  EXPECT_FALSE(services.syntaxHighlighter->appearanceDidChangeNotification());

  EXPECT_FALSE(services.latex->render(QStringLiteral("x^2"), 13, theme));
  EXPECT_FALSE(services.latex->render(QStringLiteral("x^2"), LatexRenderMode::display, 13, theme));

  EXPECT_TRUE(services.diagrams->acceptsFence(QStringLiteral("mermaid")));
  // The match is exact: another case or a single space on either side is enough to be refused, and
  // so is the empty name.
  for (const char* other : {"Mermaid", " mermaid", "mermaid ", "dot", ""}) {
    EXPECT_FALSE(services.diagrams->acceptsFence(QString::fromLatin1(other))) << other;
  }
  EXPECT_EQ(services.diagrams->render(QStringLiteral("graph TD"), QStringLiteral("mermaid"), theme), nullptr);
  EXPECT_EQ(services.diagrams->renderToken(), 0);

  EXPECT_EQ(services.bus, MarkdownEditorBus());
  EXPECT_FALSE(services.bus.findResults);
}

TEST(EditorServices, DefaultRendererDelegatesMermaidOnly) {
  // The override of render hides the base overloads of that name, so the using declaration brings
  // back the one that takes a language; without it the calls below would not compile.
  struct Counting : DiagramImageRenderer {
    int calls = 0;
    platform::PictureRef render(const QString&, const MarkdownEditorTheme&) override {
      ++calls;
      return platform::Picture::fromDrawing(QSizeF(1, 1), nullptr);
    }
    using DiagramImageRenderer::render;
  } renderer;
  const MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
  EXPECT_NE(renderer.render(QStringLiteral("a"), QStringLiteral("mermaid"), theme), nullptr);
  EXPECT_EQ(renderer.render(QStringLiteral("a"), QStringLiteral("plantuml"), theme), nullptr);
  // One call in total shows that "plantuml" was turned away before the drawing overload was
  // reached.
  EXPECT_EQ(renderer.calls, 1);
}

TEST(EditorServices, ImageRequestEquality) {
  const EmbeddedImageRequest a{QStringLiteral("a"), std::nullopt, 10.0};
  EmbeddedImageRequest b = a;
  EXPECT_EQ(a, b);
  b.id = QStringLiteral("x");
  EXPECT_NE(a, b);
  // NaN is unequal to itself, so a request that holds one differs even from itself.
  const EmbeddedImageRequest nan{QStringLiteral("a"), std::nullopt, std::nan("")};
  EXPECT_NE(nan, nan);
}

TEST(EditorServices, ProviderRequestOfAnEmbed) {
  // A number after the pipe fills the third field and leaves the identifier empty; an identifier
  // does the reverse.
  EXPECT_EQ(providerRequest(*ImageEmbedReference::parse(u"![[a.png|20]]")),
            (EmbeddedImageRequest{QStringLiteral("a.png"), std::nullopt, 20.0}));
  // The identifier is written back upper-case.
  EXPECT_EQ(providerRequest(*ImageEmbedReference::parse(u"![[b.png|123e4567-e89b-12d3-a456-426614174000]]")),
            (EmbeddedImageRequest{QStringLiteral("b.png"), QStringLiteral("123E4567-E89B-12D3-A456-426614174000"),
                                  std::nullopt}));
}

TEST(EditorServices, BlockBackgroundKeyName) {
  EXPECT_EQ(attr::markdownBlockBackground().name(), "MarkdownBlockBackground");
  EXPECT_EQ(attr::markdownBlockBackground(), platform::AttrKey::named(u"MarkdownBlockBackground"));
}

}  // namespace nv
