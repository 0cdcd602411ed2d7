// SPDX-License-Identifier: GPL-3.0-or-later
// Compiling extensions and directives into registries, and their fingerprints.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "tests/support/SyntaxFakes.h"

namespace nv {
namespace {

using test::blockExtension;
using test::directive;
using test::inlineExtension;
using Form = DirectiveSyntax::Form;

// The default marker stands in for directives that were made without a marker of their own.
DirectiveRegistry compile(const std::vector<MarkdownDirectiveRef>& directives, QString defaultMarker = "@") {
  return DirectiveRegistry(directives, DirectiveRegistrySettings(defaultMarker));
}

TEST(DirectiveRegistry, FingerprintOfOneDirective) {
  const auto registry = compile({directive("note")});
  // Each string is written with its length in front, so a comma or bar inside an id cannot be
  // taken for a separator. The order is id, name, marker, form and flag, and the marker is the one
  // in effect, here the default "@".
  EXPECT_EQ(registry.fingerprint(), "4.note,4.note,1.@,container,true");
  const auto& entry = registry.byMarker()[u'@']["note"];
  EXPECT_EQ(entry, (DirectiveRegistry::Entry{"note", "note", u'@', Form::container, true}));
}

TEST(DirectiveRegistry, EmptyListGivesTheEmptyRegistry) {
  const auto registry = compile({});
  EXPECT_TRUE(registry.byMarker().isEmpty());
  EXPECT_TRUE(registry.fingerprint().isEmpty());
  EXPECT_TRUE(DirectiveRegistry::empty().fingerprint().isEmpty());
}

// A lookup by marker and name can give only one directive, so the second is not registered. The
// fingerprint is built from the whole list, joined by "|", and so still changes when a shadowed
// directive does.
TEST(DirectiveRegistry, SameNameAndMarkerFirstWinsButBothCount) {
  const auto registry = compile({directive("note", Form::container, std::nullopt, true, "first"),
                                 directive("note", Form::either, std::nullopt, false, "second")});
  ASSERT_EQ(registry.byMarker()[u'@'].size(), 1);
  EXPECT_EQ(registry.byMarker()[u'@']["note"].id, "first");
  EXPECT_EQ(registry.fingerprint(), "5.first,4.note,1.@,container,true|6.second,4.note,1.@,either,false");
}

// Lookup goes by marker first and then by name, so equal names clash only under the same marker.
TEST(DirectiveRegistry, SameNameWithDifferentOwnMarkersBothRegister) {
  const auto registry = compile({directive("x", Form::selfContained, "@"), directive("x", Form::selfContained, "!")});
  EXPECT_TRUE(registry.byMarker()[u'@'].contains("x"));
  EXPECT_TRUE(registry.byMarker()[u'!'].contains("x"));
}

// The emoji is one character but two UTF-16 units, and markers are looked up by a single unit.
// Directive "a" would need it and is dropped, while "b" has its own "!" and stays. The "2." in the
// fingerprint counts units too.
TEST(DirectiveRegistry, TwoUnitDefaultMarkerDropsDirectivesWithoutOwnMarker) {
  const QString emoji = QString::fromUtf8("\U0001F600");
  const auto registry = compile({directive("a"), directive("b", Form::either, "!")}, emoji);
  ASSERT_EQ(registry.byMarker().size(), 1);
  EXPECT_TRUE(registry.byMarker()[u'!'].contains("b"));
  EXPECT_EQ(registry.fingerprint(), "1.a,1.a,2." + emoji + ",container,true|1.b,1.b,1.!,either,true");
}

// An empty name and a marker of two units each make a directive impossible to look up. Both still
// appear in the fingerprint, the empty name as "0.".
TEST(DirectiveRegistry, UnusableDirectivesAreDroppedButFingerprinted) {
  const auto registry = compile({directive(""), directive("wide", Form::container, "!!")});
  EXPECT_TRUE(registry.byMarker().isEmpty());
  EXPECT_EQ(registry.fingerprint(), "0.,0.,1.@,container,true|4.wide,4.wide,2.!!,container,true");
}

// Text is matched by name and the result is reported by id, so the two must not be swapped; they
// differ here to show which is which.
TEST(DirectiveRegistry, EntryCarriesIdAndIsKeyedByName) {
  const auto registry = compile({directive("font", Form::either, std::nullopt, false, "my.font")});
  const auto entry = registry.byMarker()[u'@'].value("font");
  EXPECT_EQ(entry.id, "my.font");
  EXPECT_EQ(entry.name, "font");
  EXPECT_EQ(registry.fingerprint(), "7.my.font,4.font,1.@,either,false");
}

// An "i" starts the inline part: opener, closer and four flags. The directives' fingerprint
// follows a "~", which stays even when there are no extensions, so directives alone cannot read as
// extensions.
TEST(ExtensionRegistry, FingerprintExamples) {
  const auto mark = inlineExtension("mark", "==", "==");
  const auto note = compile({directive("note")});
  EXPECT_EQ(ExtensionRegistry({mark}, DirectiveRegistry::empty()).fingerprint(),
            "4.mark,i,2.==,2.==,true,true,false,false");
  EXPECT_EQ(ExtensionRegistry({mark}, note).fingerprint(),
            "4.mark,i,2.==,2.==,true,true,false,false~4.note,4.note,1.@,container,true");
  EXPECT_EQ(ExtensionRegistry({}, note).fingerprint(), "~4.note,4.note,1.@,container,true");
}

TEST(ExtensionRegistry, NothingUsableGivesTheEmptyRegistry) {
  // The directive registry has a fingerprint, but no entries.
  const auto dropped = compile({directive("")});
  ASSERT_FALSE(dropped.fingerprint().isEmpty());
  const ExtensionRegistry registry({}, dropped);
  EXPECT_TRUE(registry.fingerprint().isEmpty());
  // The directive registry that was passed in is replaced by the empty one too, so its non-empty
  // fingerprint does not survive.
  EXPECT_TRUE(registry.directives().fingerprint().isEmpty());
  EXPECT_TRUE(registry.entries().empty());
  EXPECT_TRUE(ExtensionRegistry::empty().fingerprint().isEmpty());
}

// What counts is whether directives were registered, not whether their fingerprint has text: the
// one with the empty name adds nothing here, not even the "~".
TEST(ExtensionRegistry, DroppedDirectivesLeaveNoTildeWhenExtensionsExist) {
  const ExtensionRegistry registry({inlineExtension("mark", "==", "==")}, compile({directive("")}));
  EXPECT_EQ(registry.fingerprint(), "4.mark,i,2.==,2.==,true,true,false,false");
}

// One extension can appear in both lists: "box" has an inline entry and a block entry, while
// "meta" has only a block entry.
TEST(ExtensionRegistry, InlineAndBlockSyntaxOfOneExtension) {
  const auto both = std::make_shared<test::FakeExtension>("box", InlineSyntax("[[", "]]", false, false, true, true),
                                                          BlockSyntax(":::", false));
  const auto front = blockExtension("meta", "---", true);
  const ExtensionRegistry registry({both, front}, DirectiveRegistry::empty());
  ASSERT_EQ(registry.entries().size(), 1u);
  EXPECT_EQ(registry.entries()[0].id, "box");
  EXPECT_EQ(registry.entries()[0].open, u"[[");
  EXPECT_EQ(registry.entries()[0].syntax, InlineSyntax("[[", "]]", false, false, true, true));
  ASSERT_EQ(registry.blockEntries().size(), 2u);
  EXPECT_EQ(registry.blockEntries()[0].id, "box");
  EXPECT_EQ(registry.blockEntries()[0].fenceChars, u":::");
  // The document-start fence "---" is left out, although its entry is among the two block entries;
  // it is reached through documentStartEntry instead.
  EXPECT_EQ(registry.blockFences(), std::vector<std::u16string>{u":::"});
  EXPECT_EQ(registry.documentStartEntry()->id, "meta");
  // Both syntaxes of "box" share one item, the inline part after "i" and the block part after "b".
  // The word "start" marks the fence that opens only at the start of the document.
  EXPECT_EQ(registry.fingerprint(), "3.box,i,2.[[,2.]],false,false,true,true,b,3.:::|4.meta,b,3.---,start");
}

// An empty fence is a prefix of any line, so an entry for it would claim every line of a document.
TEST(ExtensionRegistry, EmptyFenceGivesNoBlockEntryButCounts) {
  const ExtensionRegistry registry({blockExtension("box", "")}, DirectiveRegistry::empty());
  EXPECT_TRUE(registry.blockEntries().empty());
  EXPECT_FALSE(registry.blockEntryForLine(u"anything"));
  EXPECT_EQ(registry.fingerprint(), "3.box,b,0.");
}

// Both lists hold "a" twice and "b" once, with equal markers. Order decides which entry comes
// first, so it must show in the fingerprint as well.
TEST(ExtensionRegistry, OrderIsKeptAndDuplicatesStay) {
  const auto a = inlineExtension("a", "==", "==");
  const auto b = inlineExtension("b", "==", "==");
  const ExtensionRegistry ab({a, b, a}, DirectiveRegistry::empty());
  const ExtensionRegistry ba({b, a, a}, DirectiveRegistry::empty());
  ASSERT_EQ(ab.entries().size(), 3u);
  EXPECT_EQ(ab.entries()[0].id, "a");
  EXPECT_EQ(ba.entries()[0].id, "b");
  EXPECT_NE(ab.fingerprint(), ba.fingerprint());
}

// With a repeated id the two lookups differ: blockEntry gives the first, with ":::", and
// extensionsByID the last, with "+++". An extension with only an inline syntax is not found by
// blockEntry.
TEST(ExtensionRegistry, LookupsById) {
  const auto extensions = std::vector<MarkdownExtensionRef>{blockExtension("box", ":::"), blockExtension("box", "+++"),
                                                            inlineExtension("mark", "==", "==")};
  const ExtensionRegistry registry(extensions, DirectiveRegistry::empty());
  EXPECT_EQ(registry.blockEntry(u"box")->fence, ":::");
  EXPECT_FALSE(registry.blockEntry(u"mark"));
  EXPECT_EQ(extensionsByID(extensions).value("box")->block()->fence, "+++");
  EXPECT_FALSE(registry.documentStartEntry());
}

TEST(ExtensionRegistry, BlockEntryForLineTestsWholeCharacters) {
  // "meta" has the same fence as "box" and comes first, so a lookup that did not pass over
  // document-start entries would return it.
  const ExtensionRegistry registry(
      {blockExtension("meta", ":::", true), blockExtension("box", ":::"), blockExtension("accent", "e")},
      DirectiveRegistry::empty());
  EXPECT_EQ(registry.blockEntryForLine(u"::: note")->id, "box");  // skips the document-start entry
  EXPECT_EQ(registry.blockEntryForLine(u":::")->id, "box");
  EXPECT_FALSE(registry.blockEntryForLine(u"::"));
  // The fence only has to begin the line; the "x" after it is a character of its own and does not
  // prevent the match.
  EXPECT_EQ(registry.blockEntryForLine(u"ex")->id, "accent");
  // "e" followed by a combining acute accent is one character, not "e".
  EXPECT_FALSE(registry.blockEntryForLine(u"e\u0301x"));
}

}  // namespace
}  // namespace nv
