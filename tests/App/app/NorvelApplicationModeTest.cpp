// SPDX-License-Identifier: GPL-3.0-or-later
// Which mode the process arguments choose: only "plugin", exactly, as the
// first argument after the program path starts the command-line tool; an
// exact "--help", "-h" or "--version" anywhere else prints and ends, with
// no application object made.
#include <gtest/gtest.h>

#include "App/app/NorvelApplication.h"

namespace nv::testing {
namespace {

// Checks how the argument list is turned into a start mode, first through the pure function mode()
// and then through a real start(). The first test is a table of argument lists with the mode each
// must give; the second captures standard output to see that help and version print their text and
// finish with code 0.
TEST(NorvelApplicationModeTest, OnlyAnExactFirstPluginArgumentSelectsTheCommandLine) {
  using Mode = NorvelApplication::Mode;
  // The first matching option wins, so "--version" before "--help" gives version, while a leading
  // "plugin" outranks a later "--help". An empty list, without even a program path, is still
  // windowed.
  const struct {
    QStringList arguments;
    Mode mode;
  } cases[] = {
      {{"norvel", "plugin", "validate", "x"}, Mode::pluginCommandLine},
      {{"norvel", "plugin"}, Mode::pluginCommandLine},
      {{"norvel"}, Mode::windowed},
      {{}, Mode::windowed},
      {{"norvel", "Plugin"}, Mode::windowed},
      {{"norvel", "plugins"}, Mode::windowed},
      {{"norvel", " plugin"}, Mode::windowed},
      {{"norvel", "plugin "}, Mode::windowed},
      {{"norvel", "notes", "plugin"}, Mode::windowed},
      {{"norvel", ""}, Mode::windowed},
      {{"norvel", "--help"}, Mode::help},
      {{"norvel", "-h"}, Mode::help},
      {{"norvel", "notes", "--version"}, Mode::version},
      {{"norvel", "--version", "--help"}, Mode::version},
      {{"norvel", "plugin", "--help"}, Mode::pluginCommandLine},
      {{"norvel", "--Help"}, Mode::windowed},
      {{"norvel", "-version"}, Mode::windowed},
      {{"norvel", "--version=1"}, Mode::windowed},
  };
  for (const auto& c : cases) {
    // The "|" between arguments makes stray blanks, as in " plugin", visible in a failure message.
    EXPECT_EQ(NorvelApplication::mode(c.arguments), c.mode) << c.arguments.join(u'|').toStdString();
  }
}

TEST(NorvelApplicationModeTest, HelpAndVersionPrintAndEndWithoutAnApplication) {
  const struct {
    QByteArray argument;
    std::string expected;
  } cases[] = {
      {"--help", NorvelApplication::usage().toStdString()},
      {"--version", NorvelApplication::versionLine().toStdString()},
  };
  for (const auto& c : cases) {
    QByteArray program("norvel");
    QByteArray argument = c.argument;
    // argv needs writable characters, hence the local byte arrays, which must outlive the started
    // object.
    char* argv[] = {program.data(), argument.data(), nullptr};
    int argc = 2;
    ::testing::internal::CaptureStdout();
    // The text is printed during start() itself, so capturing has to begin before this call.
    const std::unique_ptr<NorvelApplication> started = NorvelApplication::start(argc, argv);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected) << c.argument.constData();
    EXPECT_EQ(started->finished(), 0);
    EXPECT_EQ(started->app(), nullptr);
    // With no application there is no event loop to enter, so exec() returns at once with the
    // finished code.
    EXPECT_EQ(started->exec(), 0);
  }
  EXPECT_TRUE(NorvelApplication::usage().startsWith(u"Usage: norvel "));
  EXPECT_TRUE(NorvelApplication::versionLine().startsWith(u"Norvel "));
}

}  // namespace
}  // namespace nv::testing
