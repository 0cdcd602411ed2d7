// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plugin's manifest.json after strict reading and validation: the API it
// speaks, its identity and name, its scope and form, its runtime and the
// permissions it asks for, and from API 4 its network hosts, triggers and
// editor contributions. Every manifest is built by make() or read by
// decode(), and both run the same rules, the first failing one reported.
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/PluginContributions.h"
#include "Editor/plugins/PluginForm.h"
#include "Editor/plugins/PluginHostEvent.h"
#include "Editor/plugins/PluginScope.h"
#include "Editor/plugins/RawValues.h"

namespace nv {

struct PluginSnapshot;
struct ValidatedPluginResult;

class PluginManifest {
 public:
  // Absent: the payload is JavaScript.
  enum class Runtime { wasm };

  enum class Permission {
    workspaceRead,    // "workspace.read": the snapshot carries the workspace
    documentRead,     // "document.read"
    documentWrite,    // "document.write"
    attachmentRead,   // "attachment.read": read, compress, crop, recognise text
    attachmentWrite,  // "attachment.write"
    network,          // "network.request": HTTPS to the network hosts
    automation,       // "automation.run": runs started by the triggers
    view,             // "view.present": tool views and their actions
    editor,           // "editor.extend": editor contributions
  };

  // The id of the one plugin that may run WebAssembly.
  static constexpr QLatin1StringView markdownCheckId{"app.norvel.markdown-check"};

  struct Declaration {
    QString id{};
    QString version{};
    QString name{};
    PluginScope scope = PluginScope::document;
    std::optional<PluginForm> ui = std::nullopt;
    std::optional<Runtime> runtime = std::nullopt;
    std::optional<std::vector<Permission>> permissions = std::nullopt;
    // When absent: 3 with permissions, else 2 with a form, else 1.
    std::optional<int> api = std::nullopt;
    std::optional<QStringList> networkHosts = std::nullopt;
    std::optional<std::vector<PluginHostEvent::Kind>> triggers = std::nullopt;
    std::optional<PluginContributions> contributions = std::nullopt;
    friend bool operator==(const Declaration&, const Declaration&) = default;
  };

  // Runs the rules on the declaration; the name is stored without its
  // control and format characters.
  static PluginManifest make(Declaration declaration);
  // manifest.json: at most 16 KiB, read strictly.
  static PluginManifest decode(QByteArrayView bytes);
  // "format" and "api" first, then the member set of that API.
  static PluginManifest decode(const JSONDecoder& decoder);

  int format() const { return api_; }
  int api() const { return api_; }
  const QString& id() const { return declaration_.id; }
  const QString& version() const { return declaration_.version; }
  const QString& name() const { return declaration_.name; }
  PluginScope scope() const { return declaration_.scope; }
  const std::optional<PluginForm>& ui() const { return declaration_.ui; }
  const std::optional<Runtime>& runtime() const { return declaration_.runtime; }
  const std::optional<std::vector<Permission>>& permissions() const { return declaration_.permissions; }
  const std::optional<QStringList>& networkHosts() const { return declaration_.networkHosts; }
  const std::optional<std::vector<PluginHostEvent::Kind>>& triggers() const { return declaration_.triggers; }
  const std::optional<PluginContributions>& contributions() const { return declaration_.contributions; }

  // Permissions are present and hold `permission`.
  bool allows(Permission permission) const;
  bool readsWorkspace() const { return allows(Permission::workspaceRead); }
  // The run needs a document inside a workspace folder: any of the workspace,
  // document, attachment and automation permissions.
  bool requiresWorkspace() const;

  // The snapshot's own rules, then whether this plugin may run on it: API
  // and scope as declared, parameters the form accepts, workspace data
  // exactly with "workspace.read", an event it registered, and the bounds of
  // fenced block rendering (PluginManifestRun.cpp).
  void validate(const PluginSnapshot& snapshot) const;
  // Whether a validated result stays within the permissions, for a run that
  // `event` started (none: the user's command). Runs started by an event
  // other than "view.action" may not edit, write, present views or reach the
  // network; fenced block rendering may only answer with a bounded text, an
  // error or noop. Throws "permission-denied" or the network checks' error.
  void authorize(const ValidatedPluginResult& result, const std::optional<PluginHostEvent>& event) const;

  // The six members always, then each optional one that is present.
  JSONValue toJSON() const;

  friend bool operator==(const PluginManifest&, const PluginManifest&) = default;

 private:
  PluginManifest(int api, Declaration declaration) : api_(api), declaration_(std::move(declaration)) {}
  int api_;
  Declaration declaration_;
};

template <>
struct RawValues<PluginManifest::Runtime> {
  static constexpr std::pair<PluginManifest::Runtime, QLatin1StringView> cases[] = {
      {PluginManifest::Runtime::wasm, QLatin1StringView("wasm")},
  };
};

template <>
struct RawValues<PluginManifest::Permission> {
  using P = PluginManifest::Permission;
  static constexpr std::pair<P, QLatin1StringView> cases[] = {
      {P::workspaceRead, QLatin1StringView("workspace.read")},
      {P::documentRead, QLatin1StringView("document.read")},
      {P::documentWrite, QLatin1StringView("document.write")},
      {P::attachmentRead, QLatin1StringView("attachment.read")},
      {P::attachmentWrite, QLatin1StringView("attachment.write")},
      {P::network, QLatin1StringView("network.request")},
      {P::automation, QLatin1StringView("automation.run")},
      {P::view, QLatin1StringView("view.present")},
      {P::editor, QLatin1StringView("editor.extend")},
  };
};

}  // namespace nv
