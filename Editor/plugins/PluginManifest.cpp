// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginManifest.h"

#include <QSet>
#include <algorithm>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginLimits.h"
#include "Editor/plugins/PluginManifestRules.h"
#include "Platform/text/TextUtil.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

using Permission = PluginManifest::Permission;
using EventKind = PluginHostEvent::Kind;

// Turns a declaration or a manifest's JSON into a checked plugin manifest and writes it back.
// decode() settles the API number first, because that decides which members may appear, then fills
// a Declaration and hands it to make(). make() checks the id, version, name and runtime, then
// calls checkPermissions() for what the API allows, and last lets the contributions validate
// themselves. Each step throws at the first broken rule, so the order decides which error is
// reported when several rules are broken.
template <typename T>
bool contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Looks for each element among those before it: in a, b, a the third finds the first, so the
// search stops short of its own position.
template <typename List>
bool hasRepeats(const List& list) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (std::find(list.begin(), it, *it) != it) return true;
  }
  return false;
}

// One message and one pointer serve the rules on forms, runtime, scope, hosts and triggers as
// well, so the error does not tell which of them failed.
void requirePermissions(bool rule) {
  if (!rule)
    throw PluginKitError(plugincode::invalidPermissions, "Invalid permissions for this plugin API.",
                         QStringLiteral("/permissions"));
}

bool validHosts(const QStringList& hosts) {
  // The count is tested before the pairwise comparison, which therefore sees at most eight hosts.
  return !hosts.isEmpty() && hosts.size() <= 8 && !hasRepeats(hosts) &&
         std::all_of(hosts.begin(), hosts.end(), [](const QString& host) { return isNetworkHost(host); });
}

bool validTriggers(const std::vector<EventKind>& triggers) {
  // The two kinds that carry an action are refused as triggers, which leaves documentOpen,
  // documentChange, workspaceChange and timer.
  return !triggers.empty() && !hasRepeats(triggers) && !contains(triggers, EventKind::viewAction) &&
         !contains(triggers, EventKind::renderBlock);
}

// Rule 6: what each API allows and how permissions agree with the rest.
void checkPermissions(int api, const PluginManifest::Declaration& d) {
  requirePermissions(api >= 1 && api <= 4);
  // API 1 has neither form nor runtime, API 2 needs a form and may name a runtime, and API 3 and 4
  // need a form and refuse a runtime.
  requirePermissions(api == 1 ? !d.ui && !d.runtime : api == 2 ? d.ui.has_value() : d.ui && !d.runtime);
  if (api <= 3) {
    requirePermissions(!d.networkHosts && !d.triggers && !d.contributions);
    if (api <= 2) requirePermissions(!d.permissions);
    if (api == 3) {
      // Compares the whole list, so an absent list, a second permission or workspaceRead given
      // twice fails.
      requirePermissions(d.permissions == std::vector{Permission::workspaceRead} && d.scope == PluginScope::document);
    }
    return;
  }
  // API 4 from here on. The list must be present before the lines below dereference it.
  requirePermissions(d.permissions && !d.permissions->empty() && !hasRepeats(*d.permissions) &&
                     d.scope == PluginScope::document);
  // Each pair agrees both ways: the network permission without hosts fails, and so do hosts
  // without the permission.
  requirePermissions(contains(*d.permissions, Permission::network) == d.networkHosts.has_value() &&
                     contains(*d.permissions, Permission::automation) == d.triggers.has_value() &&
                     contains(*d.permissions, Permission::editor) == d.contributions.has_value());
  if (d.networkHosts) requirePermissions(validHosts(*d.networkHosts));
  if (d.triggers) requirePermissions(validTriggers(*d.triggers));
}

template <typename E>
JSONValue rawValueArray(const std::vector<E>& values) {
  JSONValue array = JSONValue::array({});
  for (const E& value : values) array.append(JSONValue::string(rawValue(value)));
  return array;
}

// Keeps order and repeats as read; checkPermissions() refuses the repeats later.
template <typename E>
std::vector<E> decodeRawValues(const JSONDecoder& decoder) {
  std::vector<E> values;
  for (const JSONDecoder& element : decoder.elements()) values.push_back(decodeRawValue<E>(element));
  return values;
}

}  // namespace

PluginManifest PluginManifest::make(Declaration d) {
  // Without a stated number the parts decide: permissions give 3, otherwise a form gives 2,
  // otherwise 1. API 4 is never inferred and has to be stated.
  const int api = d.api.value_or(d.permissions ? 3 : d.ui ? 2 : 1);
  if (!isPluginId(d.id)) throw PluginKitError(plugincode::invalidId, "Use a lowercase ASCII reverse-DNS id.");
  if (!isPluginVersion(d.version))
    throw PluginKitError(plugincode::invalidVersion, "Use three SemVer decimal components without leading zeroes.");
  // Measured on the name as given, before the removal below, so characters that are then removed
  // still count toward the 80.
  if (platform::textutil::scalarCount(d.name) > 80)
    throw PluginKitError(plugincode::invalidText, "Display text exceeds its character limit.");
  d.name = platform::textutil::removeCcCf(d.name);
  // Tested after the removal, so a name with nothing but whitespace left is refused.
  if (platform::textutil::consistsOfWhitespaceAndNewlines(d.name))
    throw PluginKitError(plugincode::invalidName, "A nonempty display name is required.");
  // The form is known to exist before its fields are read. The API number is not tested here;
  // checkPermissions() refuses a runtime for any API but 2.
  if (d.runtime == Runtime::wasm &&
      !(d.id == markdownCheckId && d.scope == PluginScope::document && d.ui && d.ui->fields().empty())) {
    throw PluginKitError(plugincode::invalidRuntime,
                         "WASM requires an API 2 Markdown Check document command with an empty form.",
                         QStringLiteral("/runtime"));
  }
  checkPermissions(api, d);
  // Reached only with API 4, since checkPermissions() refuses contributions for the others.
  if (d.contributions) d.contributions->validate();
  // Stores an inferred number too, so the declaration agrees with the manifest's own api_.
  d.api = api;
  return PluginManifest(api, std::move(d));
}

PluginManifest PluginManifest::decode(QByteArrayView bytes) {
  return strictDecode<PluginManifest>(bytes, PluginLimits::manifestBytes);
}

PluginManifest PluginManifest::decode(const JSONDecoder& decoder) {
  // Read ahead of the member check, so a manifest with another API number is reported as
  // incompatible rather than for members this code does not know.
  const qint64 format = decoder.member(u"format").integer();
  const qint64 api = decoder.member(u"api").integer();
  if (format != api || api < 1 || api > 4) {
    throw PluginKitError(plugincode::incompatibleApi, "Manifest format and API must match and be between 1 and 4.");
  }
  QStringList expected{"format", "api", "id", "version", "name", "scope"};
  if (api >= 2) expected.append("ui");
  if (api >= 3) expected.append("permissions");
  const QStringList optional = api == 2   ? QStringList{"runtime"}
                               : api == 4 ? QStringList{"networkHosts", "triggers", "contributions"}
                                          : QStringList{};
  // Optional members are expected only when present. For API 2 with a runtime the list is the six
  // common names, "ui" and "runtime", eight in all.
  for (const QString& name : optional) {
    if (decoder.optionalMember(name)) expected.append(name);
  }
  checkJSONFields(decoder, expected);

  Declaration d;
  // The range check above makes the narrowing lossless. Setting the number also keeps make() from
  // inferring one.
  d.api = int(api);
  d.id = decoder.member(u"id").string();
  d.version = decoder.member(u"version").string();
  d.name = decoder.member(u"name").string();
  d.scope = decodeRawValue<PluginScope>(decoder.member(u"scope"));
  if (api >= 2) d.ui = decoder.member(u"ui").decode<PluginForm>();
  if (const auto runtime = decoder.optionalMember(u"runtime")) d.runtime = decodeRawValue<Runtime>(*runtime);
  if (api >= 3) d.permissions = decodeRawValues<Permission>(decoder.member(u"permissions"));
  // For API 1 to 3 these three stay unset, as checkPermissions() requires.
  if (api == 4) {
    if (const auto hosts = decoder.optionalMember(u"networkHosts")) {
      QStringList list;
      for (const JSONDecoder& host : hosts->elements()) list.append(host.string());
      d.networkHosts = list;
    }
    if (const auto triggers = decoder.optionalMember(u"triggers")) d.triggers = decodeRawValues<EventKind>(*triggers);
    if (const auto contributions = decoder.optionalMember(u"contributions"))
      d.contributions = contributions->decode<PluginContributions>();
  }
  return make(std::move(d));
}

bool PluginManifest::allows(Permission permission) const {
  // Without a permission list, as in API 1 and 2, nothing is allowed.
  return declaration_.permissions && contains(*declaration_.permissions, permission);
}

bool PluginManifest::requiresWorkspace() const {
  // Automation is enough by itself, while a manifest with just network or editor needs no
  // workspace.
  return allows(Permission::workspaceRead) || allows(Permission::documentRead) || allows(Permission::documentWrite) ||
         allows(Permission::attachmentRead) || allows(Permission::attachmentWrite) || allows(Permission::automation);
}

JSONValue PluginManifest::toJSON() const {
  const Declaration& d = declaration_;
  // "format" and "api" come from the same number because decode() refuses a manifest where they
  // differ.
  JSONValue object = JSONValue::object({{"format", JSONValue::integer(api_)},
                                        {"api", JSONValue::integer(api_)},
                                        {"id", JSONValue::string(d.id)},
                                        {"version", JSONValue::string(d.version)},
                                        {"name", JSONValue::string(d.name)},
                                        {"scope", JSONValue::string(rawValue(d.scope))}});
  // Absent parts are left out rather than written as null, in line with decode(), which takes a
  // member's presence as its being declared.
  if (d.ui) object.insert("ui", d.ui->toJSON());
  if (d.runtime) object.insert("runtime", JSONValue::string(rawValue(*d.runtime)));
  if (d.permissions) object.insert("permissions", rawValueArray(*d.permissions));
  if (d.networkHosts) {
    JSONValue hosts = JSONValue::array({});
    for (const QString& host : *d.networkHosts) hosts.append(JSONValue::string(host));
    object.insert("networkHosts", std::move(hosts));
  }
  if (d.triggers) object.insert("triggers", rawValueArray(*d.triggers));
  if (d.contributions) object.insert("contributions", d.contributions->toJSON());
  return object;
}

}  // namespace nv
