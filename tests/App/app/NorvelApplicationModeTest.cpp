// Which mode the process arguments choose: only "plugin", exactly, as the
// first argument after the program path starts the command-line tool.
#include <gtest/gtest.h>

#include "App/app/NorvelApplication.h"

namespace nv::testing {
namespace {

TEST(NorvelApplicationModeTest, OnlyAnExactFirstPluginArgumentSelectsTheCommandLine) {
  using Mode = NorvelApplication::Mode;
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NorvelApplication::mode(c.arguments), c.mode) << c.arguments.join(u'|').toStdString();
  }
}

}  // namespace
}  // namespace nv::testing
