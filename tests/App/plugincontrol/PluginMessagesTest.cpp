// SPDX-License-Identifier: GPL-3.0-or-later
// Every plugin error as its one sentence, the permission labels and the
// permission summary.
#include <gtest/gtest.h>

#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/PluginKitError.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/PluginTestHost.h"

namespace nv::pluginmessagestest {
namespace {

using Permission = PluginManifest::Permission;

// The fallback for unknown codes and for exceptions of other types.
const QString generic = QStringLiteral("The plugin could not complete. Your document was not changed.");
// Used in place of the document's limit when the pending plugin reads the workspace, since the
// excess may then come from the workspace data.
const QString workspaceLimit = QStringLiteral("The document and workspace data exceed this plugin’s input limits.");
const QString documentLimit =
    QStringLiteral("This document exceeds the 1 MiB plugin input limit. Your document was not changed.");

// The message is filled in on purpose: an input-limit error with an empty message reads
// differently, and that case is built by hand in the table.
std::exception_ptr kit(const char* code) {
  return std::make_exception_ptr(PluginKitError(QString::fromLatin1(code), QStringLiteral("Any message.")));
}
// Carries the same kind of code in another exception type, so the tests can check that both types
// lead to the same sentence.
std::exception_ptr runtime(const char* code) {
  return std::make_exception_ptr(PluginRuntimeError(QString::fromLatin1(code)));
}

// Only the permissions vary between calls; API 4 and a form are given each time, so the manifest
// is the same otherwise. Every call makes a new id.
InstalledPlugin pluginWith(std::vector<Permission> permissions) {
  return {PluginManifest::make({.id = "org.example.plugin",
                                .version = "1.0.0",
                                .name = "Plugin",
                                .ui = PluginForm::make({}),
                                .permissions = std::move(permissions),
                                .api = 4}),
          QUuid::createUuid(),
          true,
          QString(64, u'a'),
          {}};
}

// Adds nothing to the host; it gives these tests their own suite name.
class PluginMessagesTest : public testing::PluginTestHost {};

TEST_F(PluginMessagesTest, EachErrorReadsItsSentence) {
  const PluginController& controller = PluginController::shared();
  const std::pair<std::exception_ptr, QString> cases[] = {
      {runtime("timeout"), "The plugin took too long. Your document was not changed."},
      {kit("timeout"), "The plugin took too long. Your document was not changed."},
      {runtime("memory-limit"), "The plugin used too much memory. Your document was not changed."},
      {kit("unapproved-official-plugin"), "This package is not an approved Norvel official plugin."},
      {kit("empty-selection"), "Select some text before running this plugin."},
      {kit("incompatible-api"), "This plugin requires a different plugin API version."},
      {kit("workspace-required"), "Open a document in a workspace folder to run this plugin."},
      {kit("workspace-unavailable"), "Norvel couldn’t read the workspace for this plugin."},
      {kit("permission-denied"), "The plugin requested access outside its permissions."},
      {kit("request-limit"), "The plugin requested too many host operations."},
      {kit("document-read-limit"), "The requested document exceeds the 512 KiB limit for plugin reads."},
      {kit("host-response-limit"), "The combined plugin input exceeds 1 MiB. Read fewer or smaller files."},
      {kit("workspace-open-document"), "Close the target documents before applying workspace changes."},
      {kit("image-format"), "Choose a supported single-frame image with a matching file extension."},
      {kit("image-limit"), "The image exceeds the plugin’s size or pixel limit."},
      {kit("workspace-stale"), "A workspace file changed during review. Run the plugin again."},
      {kit("workspace-partial-write"),
       "Norvel could not finish rolling back workspace changes. Check the target files before retrying."},
      {kit("workspace-limit"), workspaceLimit},
      {std::make_exception_ptr(PluginKitError(QStringLiteral("workspace-path"), QStringLiteral("m"), {},
                                              QStringLiteral("notes/\u202Eevil.md"))),
       QStringLiteral("The plugin asked for \u201Cnotes/\\u{202E}evil.md\u201D, which is not a workspace file it "
                      "may use. Your document was not changed.")},
      {kit("workspace-path"), generic},
      {runtime("runner-confinement"),
       "Norvel could not confine the plugin runner on this system, so the plugin did not run."},
      // The snapshot's size, refused before the run or by the runtime; an
      // attachment's limit (a host operation, no message) is not the document's.
      {kit("input-limit"), documentLimit},
      {runtime("input-limit"), documentLimit},
      {std::make_exception_ptr(PluginKitError(QStringLiteral("input-limit"), QString())), generic},
      {runtime("worker-crashed"), generic},
      {runtime("busy"), generic},
      {kit("invalid-request"), generic},
      {kit("Timeout"), generic},
      {std::make_exception_ptr(CancellationError()), generic},
      {std::make_exception_ptr(std::runtime_error("disk")), generic},
      {std::exception_ptr(), generic},
      {std::make_exception_ptr(MarkdownSourceTransactionError::expired),
       "The document changed or this selection cannot be edited safely. Run the plugin again."},
      {std::make_exception_ptr(MarkdownSourceTransactionError::editRejected),
       "The document changed or this selection cannot be edited safely. Run the plugin again."},
  };
  // Expects instead of asserting, so one wrong sentence does not hide the others.
  for (const auto& [error, sentence] : cases) EXPECT_EQ(controller.message(error), sentence);
}

TEST_F(PluginMessagesTest, InputLimitNamesTheWorkspaceOnlyForAPendingWorkspacePlugin) {
  PluginController& controller = PluginController::shared();
  // Makes the plugin the controller's pending one, replacing the one before. The null pointers and
  // the empty snapshot will do because message() is asked only about the plugin's permissions
  // here.
  const auto pend = [&](const InstalledPlugin& plugin) {
    controller.setPending(std::make_shared<PluginController::Invocation>(
        QUuid::createUuid(), plugin, nullptr, PluginSnapshot{}, 0, nullptr, [] { return true; }, [] { return true; }));
  };
  // Reading the workspace is what switches the sentence, for both exception types.
  pend(pluginWith({Permission::workspaceRead}));
  EXPECT_EQ(controller.message(kit("input-limit")), workspaceLimit);
  EXPECT_EQ(controller.message(runtime("input-limit")), workspaceLimit);
  // A pending plugin is not enough by itself: one with only the view permission still gets the
  // document's sentence.
  pend(pluginWith({Permission::view}));
  EXPECT_EQ(controller.message(kit("input-limit")), documentLimit);
  // The controller is shared by the whole process, so a pending plugin left behind could change
  // what input-limit reads as in a later test.
  controller.setPending(nullptr);
}

TEST_F(PluginMessagesTest, LabelsAndTheSummaryKeepTheManifestsOrder) {
  // These are the complete labels; the summary below puts them together line by line.
  const std::pair<Permission, const char*> labels[] = {
      {Permission::workspaceRead, "Read workspace file paths"},
      {Permission::documentRead, "Read other workspace documents"},
      {Permission::documentWrite, "Propose changes to workspace documents"},
      {Permission::attachmentRead, "Read and process workspace images"},
      {Permission::attachmentWrite, "Propose writing workspace images"},
      {Permission::network, "Request access to the listed network hosts"},
      {Permission::automation, "Run on events when enabled for a workspace"},
      {Permission::view, "Present tool windows and panels"},
      {Permission::editor, "Add editor and rendering extensions"},
  };
  // The labels are compared as UTF-8 and need no controller, since the function is static.
  for (const auto& [permission, label] : labels)
    EXPECT_EQ(PluginController::permissionLabel(permission), QString::fromUtf8(label));

  const PluginController& controller = PluginController::shared();
  // A manifest without permissions still gives one line, as reading the current document is listed
  // for every plugin here.
  EXPECT_EQ(controller.permissionSummary(PluginManifest::make({.id = "a.b", .version = "1.0.0", .name = "N"})),
            QStringLiteral("Read the current document"));
  // View stands before network, the reverse of the table above, so a summary sorted in the table's
  // order would fail.
  const PluginManifest networked =
      PluginManifest::make({.id = "a.b",
                            .version = "1.0.0",
                            .name = "N",
                            .ui = PluginForm::make({}),
                            .permissions = {{Permission::view, Permission::network}},
                            .api = 4,
                            .networkHosts = QStringList{"api.example.com", "example.org"}});
  // Four lines are expected: the document, the two labels in the manifest's order, and then the
  // hosts, joined by a comma in the order they were declared.
  EXPECT_EQ(controller.permissionSummary(networked),
            QStringLiteral("Read the current document\nPresent tool windows and panels\n"
                           "Request access to the listed network hosts\napi.example.com, example.org"));
}

}  // namespace
}  // namespace nv::pluginmessagestest
