// SPDX-License-Identifier: GPL-3.0-or-later
// Every plugin error as the one sentence the user reads, and the labels of
// plugin permissions. Codes never reach the user.
#include <QCoreApplication>
#include <array>
#include <utility>

#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginTextRules.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"

namespace nv {

namespace {

// Turns an exception into a translated sentence by first finding out its type and then its code.
// The helpers rethrow the stored exception to read it, and PluginController::message asks them in
// a fixed order: a named path, the table of codes, the size limits, a changed document, and last a
// general sentence. Table sentences are kept as marked source text and translated only when shown.
// A code that has no entry therefore ends in the general sentence and is not shown itself.
QString messageText(const char* source) { return QCoreApplication::translate("PluginController", source); }

// Codes compare as whole strings, letter case included.
constexpr std::array<std::pair<const char*, const char*>, 18> sentences{{
    {"unapproved-official-plugin",
     QT_TRANSLATE_NOOP("PluginController", "This package is not an approved Norvel official plugin.")},
    {"empty-selection", QT_TRANSLATE_NOOP("PluginController", "Select some text before running this plugin.")},
    {"timeout", QT_TRANSLATE_NOOP("PluginController", "The plugin took too long. Your document was not changed.")},
    {"memory-limit",
     QT_TRANSLATE_NOOP("PluginController", "The plugin used too much memory. Your document was not changed.")},
    {"incompatible-api", QT_TRANSLATE_NOOP("PluginController", "This plugin requires a different plugin API version.")},
    {"workspace-required",
     QT_TRANSLATE_NOOP("PluginController", "Open a document in a workspace folder to run this plugin.")},
    {"workspace-unavailable",
     QT_TRANSLATE_NOOP("PluginController", "Norvel couldn\u2019t read the workspace for this plugin.")},
    {"permission-denied",
     QT_TRANSLATE_NOOP("PluginController", "The plugin requested access outside its permissions.")},
    {"request-limit", QT_TRANSLATE_NOOP("PluginController", "The plugin requested too many host operations.")},
    {"document-read-limit",
     QT_TRANSLATE_NOOP("PluginController", "The requested document exceeds the 512 KiB limit for plugin reads.")},
    {"host-response-limit",
     QT_TRANSLATE_NOOP("PluginController", "The combined plugin input exceeds 1 MiB. Read fewer or smaller files.")},
    {"workspace-open-document",
     QT_TRANSLATE_NOOP("PluginController", "Close the target documents before applying workspace changes.")},
    {"image-format",
     QT_TRANSLATE_NOOP("PluginController", "Choose a supported single-frame image with a matching file extension.")},
    {"image-limit", QT_TRANSLATE_NOOP("PluginController", "The image exceeds the plugin\u2019s size or pixel limit.")},
    {"workspace-stale",
     QT_TRANSLATE_NOOP("PluginController", "A workspace file changed during review. Run the plugin again.")},
    {"workspace-partial-write",
     QT_TRANSLATE_NOOP("PluginController",
                       "Norvel could not finish rolling back workspace changes. Check the target "
                       "files before retrying.")},
    {"runner-confinement",
     QT_TRANSLATE_NOOP("PluginController",
                       "Norvel could not confine the plugin runner on this system, so the plugin did not run.")},
    {"workspace-limit",
     QT_TRANSLATE_NOOP("PluginController", "The document and workspace data exceed this plugin\u2019s input limits.")},
}};

// QT_TRANSLATE_NOOP only marks the text for the translation tools; messageText does the lookup at
// the time of use, in the language then loaded. Both must name the same context, PluginController,
// or the lookup finds nothing and returns the source text.
const char* const genericSentence =
    QT_TRANSLATE_NOOP("PluginController", "The plugin could not complete. Your document was not changed.");

// An exception_ptr does not tell its type, so it is rethrown and caught by type. The null test
// comes first because rethrowing a null pointer is undefined. Errors of other types have no code,
// which is not the same as an empty one.
std::optional<QString> codeOf(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const PluginKitError& kit) {
    return kit.code();
  } catch (const PluginRuntimeError& runtime) {
    return runtime.code();
  } catch (...) {
    return std::nullopt;
  }
}

// Answers by type alone. Document-change errors are told apart here because codeOf looks only for
// the two plugin error types.
bool isTransactionError(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const MarkdownSourceTransactionError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Whether an "input-limit" is the document's own size: the snapshot's check
// says so in its message and the runtime refuses only the encoded snapshot;
// a host operation's limit (an attachment, an image) says nothing.
bool isDocumentSizeLimit(const std::exception_ptr& error) {
  // Has no null test of its own: message calls it only after codeOf returned a code, which proves
  // that there is an exception.
  try {
    std::rethrow_exception(error);
  } catch (const PluginKitError& kit) {
    // This is why the code that raises host limits leaves the message empty. A text added there
    // would turn an image limit into a sentence about the document's size.
    return !kit.message().isEmpty();
  } catch (const PluginRuntimeError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The workspace path a refusal names, empty when it names none.
QString refusedPathOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const PluginKitError& kit) {
    // Only PluginKitError carries a subject; runtime errors end in the branch below with an empty
    // path.
    return kit.subject();
  } catch (...) {
    return {};
  }
}

}  // namespace

// Accepts a null error and gives the general sentence for it. The order of the tests decides which
// sentence wins when several would fit, and pending_ is read too, so the same error can read
// differently while a workspace plugin's command is pending.
QString PluginController::message(std::exception_ptr error) const {
  if (const std::optional<QString> code = codeOf(error)) {
    // Comes before the table, so an error with both a listed code and a path names the path. A
    // permission-denied error with a subject, for example, shows the path sentence and not the
    // general one about permissions.
    if (const QString path = refusedPathOf(error); !path.isEmpty()) {
      // Written with its controls, line feeds included, as codes, so the
      // sentence shows the path as it is and the plugin adds no line of its own.
      return messageText(
                 "The plugin asked for \u201C%1\u201D, which is not a workspace file it may use. Your "
                 "document was not changed.")
          .arg(shownWithEscapes(path, false));
    }
    // The input-limit code is left out of the table because its sentence depends on the plugin and
    // on where the limit was met; the two tests after the loop settle that.
    for (const auto& [listed, sentence] : sentences) {
      if (*code == QLatin1StringView(listed)) return messageText(sentence);
    }
    // For a plugin that needs a workspace the input is more than the document, so the sentence
    // speaks of both. This test must stay ahead of the next one, which would blame the document
    // alone. Without a pending command it is skipped.
    if (*code == u"input-limit" && pending_ && pending_->plugin.manifest.requiresWorkspace())
      return QCoreApplication::translate("PluginController",
                                         "The document and workspace data exceed this plugin\u2019s input limits.");
    // An image total over the limit in execute arrives with an empty message, fails this test and
    // ends in the general sentence; the user is not told that the document is too large.
    if (*code == u"input-limit" && isDocumentSizeLimit(error))
      return QCoreApplication::translate(
          "PluginController", "This document exceeds the 1 MiB plugin input limit. Your document was not changed.");
  }
  // Errors with a code but no sentence so far also pass through here and go on to the general one.
  if (isTransactionError(error))
    return QCoreApplication::translate(
        "PluginController", "The document changed or this selection cannot be edited safely. Run the plugin again.");
  return messageText(genericSentence);
}

// Gives the user's words for one permission. The labels for writing say "propose", so keep them in
// step with how such changes are applied.
QString PluginController::permissionLabel(PluginManifest::Permission permission) {
  // There is no default case, so compilers that check switches over enums can warn when a
  // permission is added without a label.
  switch (permission) {
    case PluginManifest::Permission::workspaceRead:
      return QCoreApplication::translate("PluginController", "Read workspace file paths");
    case PluginManifest::Permission::documentRead:
      return QCoreApplication::translate("PluginController", "Read other workspace documents");
    case PluginManifest::Permission::documentWrite:
      return QCoreApplication::translate("PluginController", "Propose changes to workspace documents");
    case PluginManifest::Permission::attachmentRead:
      return QCoreApplication::translate("PluginController", "Read and process workspace images");
    case PluginManifest::Permission::attachmentWrite:
      return QCoreApplication::translate("PluginController", "Propose writing workspace images");
    case PluginManifest::Permission::network:
      return QCoreApplication::translate("PluginController", "Request access to the listed network hosts");
    case PluginManifest::Permission::automation:
      return QCoreApplication::translate("PluginController", "Run on events when enabled for a workspace");
    case PluginManifest::Permission::view:
      return QCoreApplication::translate("PluginController", "Present tool windows and panels");
    case PluginManifest::Permission::editor:
      return QCoreApplication::translate("PluginController", "Add editor and rendering extensions");
  }
  // Reached only for a value outside the cases above; the caller then gets an empty label.
  return {};
}

}  // namespace nv
