// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginDiagnostic.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/runtime/CancellationError.h"

namespace nv {

TEST(PluginKitError, DescriptionIsTheMessageAndCancellationIsApart) {
  const PluginKitError error(plugincode::inputLimit, "Input exceeds 1 MiB.");
  EXPECT_EQ(error.code(), "input-limit");
  EXPECT_EQ(error.errorDescription(), "Input exceeds 1 MiB.");
  EXPECT_STREQ(error.what(), "Input exceeds 1 MiB.");
  EXPECT_EQ(error.path(), "");
  // Callers catching the contract's error never catch a cancellation.
  EXPECT_THROW(
      {
        try {
          throw CancellationError();
        } catch (const PluginKitError&) {
        }
      },
      CancellationError);
}

TEST(PluginDiagnostic, JSONHasExactlyThreeStringsAndReadsLeniently) {
  const PluginDiagnostic diagnostic{"invalid-fields", "/edits/1", "Missing or unknown JSON fields."};
  EXPECT_EQ(writeJSON(diagnostic.toJSON(), {.sortedKeys = true}),
            R"({"code":"invalid-fields","message":"Missing or unknown JSON fields.","path":"\/edits\/1"})");
  EXPECT_EQ(strictDecode<PluginDiagnostic>(writeJSON(diagnostic.toJSON()), 4096), diagnostic);
  const QByteArray extra = R"({"path":"","extra":[1],"message":"m","code":"c"})";
  EXPECT_EQ(strictDecode<PluginDiagnostic>(extra, 4096), (PluginDiagnostic{"c", "", "m"}));
  EXPECT_THROW(strictDecode<PluginDiagnostic>(R"({"code":"c","path":""})", 4096), PluginKitError);
  EXPECT_EQ(PluginDiagnostic::from(PluginKitError("a", "b.", "/c")), (PluginDiagnostic{"a", "/c", "b."}));
}

}  // namespace nv
