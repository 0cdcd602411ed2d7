// SPDX-License-Identifier: GPL-3.0-or-later
// The one-time additions to the typesetter's symbol table, against a table in
// memory. Each runs once per process, so each test sees its first call.
#include <gtest/gtest.h>

#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "MarkdownEngineLatex/MathSymbolTable.h"
#include "MarkdownEngineLatex/Mhchem.h"

namespace nv {

namespace {

// Checks two functions that add commands to a math symbol table: one fills in aliases, the other
// adds arrows. The table here is a plain hash that the tests seed and read directly, and its
// insert replaces an existing entry, so an entry left untouched shows restraint by the function
// under test, not by the table. Both functions act on their first call in a process only, so each
// test body runs in a child process. There it calls the function on a seeded table and then on a
// second one, which must stay as it was.
class MemorySymbolTable : public MathSymbolTable {
 public:
  // An absent command gives nullopt, which keeps it distinct from a command stored with an empty
  // atom.
  std::optional<MathAtom> symbol(const QString& command) const override {
    const auto found = symbols.constFind(command);
    return found == symbols.constEnd() ? std::nullopt : std::optional(*found);
  }
  void registerSymbol(const QString& command, const MathAtom& atom) override { symbols.insert(command, atom); }

  QHash<QString, MathAtom> symbols;
};

using Kind = MathAtom::Kind;

// The characters must end in a zero unit, as u"" literals do, because no length is passed.
QString text(const char16_t* characters) { return QString::fromUtf16(characters); }

// The additions run once per process, and a typesetting test of the same
// program may have run them already: `body` runs in a process of its own,
// which passes when no expectation failed.
void inFreshProcess(const std::function<void()>& body) {
  // In this style the child starts the test program afresh and runs just this test up to the exit
  // check, so nothing done earlier in the parent carries over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The body's failures are recorded in the child, where the parent can't see them; the exit code
  // carries them across. _Exit doesn't flush stdio, so without the two flushes the failure
  // messages could be lost.
  EXPECT_EXIT(
      {
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(SymbolTable, AliasesFillOnlyWhatIsMissingOnce) {
  inFreshProcess([] {
    MemorySymbolTable table;
    table.symbols = {{"ldots", {Kind::ordinary, text(u"\u2026")}},
                     {"emptyset", {Kind::ordinary, text(u"\u2205")}},
                     {"varnothing", {Kind::ordinary, text(u"\u2300")}}};
    registerSymbolAliases(table);
    // The alias takes the atom of "ldots", the command it stands for.
    EXPECT_EQ(table.symbols.value("dots"), (MathAtom{Kind::ordinary, text(u"\u2026")}));
    EXPECT_EQ(table.symbols.value("varnothing"), (MathAtom{Kind::ordinary, text(u"\u2300")}));
    // Three seeded symbols plus "dots" make four; "varnothing" was already there and kept its own
    // character.
    EXPECT_EQ(table.symbols.size(), 4);

    MemorySymbolTable later;
    later.symbols = {{"ldots", {Kind::ordinary, text(u"\u2026")}}};
    registerSymbolAliases(later);
    EXPECT_FALSE(later.symbols.contains("dots"));
  });
}

TEST(SymbolTable, ArrowsAreRelationsAndStackingOperatorsOnce) {
  inFreshProcess([] {
    MemorySymbolTable table;
    // The wrong character and kind under "rightleftharpoons" show that arrows, unlike aliases,
    // overwrite what is there.
    table.symbols = {{"rightarrow", {Kind::relation, text(u"\u2192")}},
                     {"rightleftharpoons", {Kind::ordinary, text(u"?")}}};
    Mhchem::registerArrowSymbols(table);
    EXPECT_EQ(table.symbols.value("rightleftharpoons"), (MathAtom{Kind::relation, text(u"\u21CC")}));
    EXPECT_EQ(table.symbols.value("leftrightharpoons"), (MathAtom{Kind::relation, text(u"\u21CB")}));
    EXPECT_EQ(table.symbols.value("rightleftarrows"), (MathAtom{Kind::relation, text(u"\u21C4")}));
    EXPECT_EQ(table.symbols.value("leftrightarrows"), (MathAtom{Kind::relation, text(u"\u21C6")}));
    for (const auto& [name, character] : {std::pair{"mhchemrightarrow", u"\u27F6"},
                                          {"mhchemleftarrow", u"\u27F5"},
                                          {"mhchemleftrightarrow", u"\u27F7"},
                                          {"mhchemleftrightarrows", u"\u21C6"},
                                          {"mhchemrightleftharpoons", u"\u21CC"}}) {
      // The second argument asks for limits, which place text above and below the arrow instead of
      // beside it.
      EXPECT_EQ(table.symbols.value(name), MathAtom::largeOperator(text(character), true)) << name;
      EXPECT_TRUE(table.symbols.value(name).limits);
    }
    // Two seeded symbols, one of them overwritten, plus three new relations and five operators: 2
    // + 3 + 5 = 10.
    EXPECT_EQ(table.symbols.size(), 10);

    MemorySymbolTable later;
    later.symbols = {{"rightarrow", {Kind::relation, text(u"\u2192")}}};
    Mhchem::registerArrowSymbols(later);
    EXPECT_EQ(later.symbols.size(), 1);
  });
}

}  // namespace nv
