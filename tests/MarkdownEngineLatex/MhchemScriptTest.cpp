// SPDX-License-Identifier: GPL-3.0-or-later
// Chemistry rewriting with the shipped parser script, then the physics
// expansion after it, as formulas go to the typesetter. The script is loaded
// once per process, so the loading tests run in a process of their own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "MarkdownEngineLatex/Mhchem.h"
#include "MarkdownEngineLatex/PhysicsMacros.h"
#include "Platform/script/Resources.h"

namespace nv {

namespace {

QString shippedScript() {
  const std::optional<QString> folder = platform::Resources::folder("MarkdownEngineLatex");
  return folder ? QDir(*folder).filePath("mhchemParser.js") : QString();
}

void expectPlainTeX(const QString& tex) {
  for (const char* leftover : {"\\vphantom", "\\smash", "\\mathrel", "\\mkern", "~", "\\ce", "\\pu"}) {
    EXPECT_FALSE(tex.contains(QLatin1String(leftover))) << leftover << " in " << qPrintable(tex);
  }
}

// Runs `body` in a fresh process with the resource folder pointed at a new
// empty folder (its "MarkdownEngineLatex" folder is passed to `body`); the
// process passes when `body` answers true.
void expectInFreshProcess(const std::function<bool(const QDir&)>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QTemporaryDir root;
        QDir(root.path()).mkdir("MarkdownEngineLatex");
        qputenv("NORVEL_RESOURCES", QFile::encodeName(root.path()));
        const bool passed = body(QDir(root.filePath("MarkdownEngineLatex")));
        root.remove();
        std::fflush(stderr);
        std::_Exit(passed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(MhchemScript, EquationsAndUnitsBecomePlainTeX) {
  const QString equation = Mhchem::rewrite("\\ce{H2O + CO2 -> H2CO3}");
  expectPlainTeX(equation);
  EXPECT_TRUE(equation.contains("\\longrightarrow")) << qPrintable(equation);
  EXPECT_TRUE(equation.contains("\\mathrm{H}")) << qPrintable(equation);
  EXPECT_EQ(PhysicsMacros::expand(equation), equation);

  const QString units = Mhchem::rewrite("x = \\pu{123 kJ*mol-1}");
  expectPlainTeX(units);
  EXPECT_TRUE(units.startsWith("x = ")) << qPrintable(units);
  EXPECT_TRUE(units.contains("\\mathrm{kJ}")) << qPrintable(units);

  const QString arrow = Mhchem::rewrite("\\ce{A ->[H2O][heat] B}");
  expectPlainTeX(arrow);
  EXPECT_TRUE(arrow.contains("\\mhchemrightarrow^{")) << qPrintable(arrow);
  EXPECT_TRUE(arrow.contains("_{{\\mathrm{heat}}}")) << qPrintable(arrow);

  EXPECT_EQ(PhysicsMacros::expand("\\dv{f}{x} + \\abs{\\vb{v}}"),
            "\\frac{\\mathrm{d}f}{\\mathrm{d}x} + \\left|\\mathbf{v}\\right|");
}

TEST(MhchemScript, OneContextServesEveryThread) {
  const QString expected = Mhchem::rewrite("\\ce{SO4^2-}");
  ASSERT_NE(expected, "\\ce{SO4^2-}");
  std::vector<std::thread> threads;
  std::atomic<int> mismatches = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < 25; ++k) {
        if (Mhchem::rewrite("\\ce{SO4^2-}") != expected) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

TEST(MhchemScript, ScriptIsLoadedOnceForTheProcess) {
  const QString script = shippedScript();
  ASSERT_TRUE(QFile::exists(script));
  expectInFreshProcess([&script](const QDir& folder) {
    QFile::copy(script, folder.filePath("mhchemParser.js"));
    const QString first = Mhchem::rewrite("\\ce{H2O}");
    // Gone from disk: the loaded context still answers.
    QFile::remove(folder.filePath("mhchemParser.js"));
    const QString second = Mhchem::rewrite("\\ce{CO2}");
    std::fprintf(stderr, "%s\n%s\n", qPrintable(first), qPrintable(second));
    return first.contains("\\mathrm{H}") && second.contains("\\mathrm{CO}");
  });
}

TEST(MhchemScript, MissingScriptLeavesCommandsAndIsNotRetried) {
  const QString script = shippedScript();
  ASSERT_TRUE(QFile::exists(script));
  expectInFreshProcess([&script](const QDir& folder) {
    const QString formula = "a \\ce{H2O} + \\pu{1 kJ}";
    const QString first = Mhchem::rewrite(formula);
    // The script appearing later is not loaded.
    QFile::copy(script, folder.filePath("mhchemParser.js"));
    const QString second = Mhchem::rewrite(formula);
    std::fprintf(stderr, "%s\n%s\n", qPrintable(first), qPrintable(second));
    return first == formula && second == formula;
  });
}

TEST(MhchemScript, BrokenScriptLeavesCommandsAsWritten) {
  expectInFreshProcess([](const QDir& folder) {
    QFile file(folder.filePath("mhchemParser.js"));
    file.open(QIODevice::WriteOnly);
    file.write("exports.mhchemParser = 42;");
    file.close();
    return Mhchem::rewrite("\\ce{H2O}") == "\\ce{H2O}";
  });
}

}  // namespace nv
