// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every code the plugin contract and the plugin host services raise. Callers
// branch on these, never on messages, and never spell a code by hand.
#include <QLatin1StringView>

namespace nv::plugincode {

// Keeps the code strings in one place; they are thrown in PluginKitError and copied by
// PluginDiagnostic into its JSON. A changed spelling therefore changes what readers of that JSON
// see. Each value is its identifier in lower case with hyphens between the words, as
// workspacePartialWrite is workspace-partial-write. inline constexpr gives the including files one
// shared object, built without running code at start-up.
inline constexpr QLatin1StringView byteLimit{"byte-limit"};
inline constexpr QLatin1StringView invalidUtf8{"invalid-utf8"};
inline constexpr QLatin1StringView invalidJson{"invalid-json"};
inline constexpr QLatin1StringView invalidFields{"invalid-fields"};
inline constexpr QLatin1StringView incompatibleApi{"incompatible-api"};
inline constexpr QLatin1StringView invalidId{"invalid-id"};
inline constexpr QLatin1StringView invalidVersion{"invalid-version"};
inline constexpr QLatin1StringView invalidName{"invalid-name"};
inline constexpr QLatin1StringView invalidText{"invalid-text"};
inline constexpr QLatin1StringView invalidRuntime{"invalid-runtime"};
inline constexpr QLatin1StringView invalidPermissions{"invalid-permissions"};
// Raised for faults in a form's own description: more than 16 fields, a repeated id, a bad label,
// a maxLength outside 1 to 4096, unusable dropdown options, an unknown kind or a schema other than
// 1.
inline constexpr QLatin1StringView invalidForm{"invalid-form"};
// Raised by PluginForm::validate for values that do not fit the form. Building a form validates
// its defaults too, so a dropdown default that is not among its options gives this code and not
// invalidForm.
inline constexpr QLatin1StringView invalidParams{"invalid-params"};
inline constexpr QLatin1StringView invalidContributions{"invalid-contributions"};
inline constexpr QLatin1StringView invalidView{"invalid-view"};
inline constexpr QLatin1StringView invalidSnapshot{"invalid-snapshot"};
inline constexpr QLatin1StringView emptySelection{"empty-selection"};
inline constexpr QLatin1StringView inputLimit{"input-limit"};
inline constexpr QLatin1StringView invalidRange{"invalid-range"};
inline constexpr QLatin1StringView invalidWorkspace{"invalid-workspace"};
inline constexpr QLatin1StringView invalidResponse{"invalid-response"};
inline constexpr QLatin1StringView invalidEvent{"invalid-event"};
inline constexpr QLatin1StringView invalidResult{"invalid-result"};
inline constexpr QLatin1StringView unsupportedInput{"unsupported-input"};
inline constexpr QLatin1StringView outputLimit{"output-limit"};
inline constexpr QLatin1StringView invalidRequest{"invalid-request"};
inline constexpr QLatin1StringView invalidWorkspaceWrites{"invalid-workspace-writes"};
inline constexpr QLatin1StringView permissionDenied{"permission-denied"};
inline constexpr QLatin1StringView stale{"stale"};
inline constexpr QLatin1StringView invalidReport{"invalid-report"};
// PluginDirectory::open raises this for a URL that is not a local file; a local folder that cannot
// be opened gives ioFailure.
inline constexpr QLatin1StringView invalidPath{"invalid-path"};
// A required file refused by its status before any byte is read: wrong type, more than one link,
// an execute bit where none may be, or too large. In PluginDirectory, byteLimit is left for a file
// that outgrows the limit while it is read.
inline constexpr QLatin1StringView invalidFile{"invalid-file"};
// Covers many causes: a folder that is missing, is a link or cannot be read, and files that cannot
// be opened, written, flushed or renamed. The code alone does not tell them apart.
inline constexpr QLatin1StringView ioFailure{"io-failure"};
// The bytes were read, but size, times, link count or identity no longer match the first check, so
// they are dropped.
inline constexpr QLatin1StringView changedPackage{"changed-package"};
inline constexpr QLatin1StringView invalidScript{"invalid-script"};
inline constexpr QLatin1StringView invalidWasm{"invalid-wasm"};
// scaffold raises this when the output name is taken at the start. A name taken during the run
// makes the final rename fail, which gives ioFailure.
inline constexpr QLatin1StringView outputExists{"output-exists"};
inline constexpr QLatin1StringView incompatibleStore{"incompatible-store"};
inline constexpr QLatin1StringView invalidStore{"invalid-store"};
inline constexpr QLatin1StringView storeLimit{"store-limit"};
inline constexpr QLatin1StringView tamperedPackage{"tampered-package"};
inline constexpr QLatin1StringView pluginUnavailable{"plugin-unavailable"};
inline constexpr QLatin1StringView disabled{"disabled"};
inline constexpr QLatin1StringView duplicateId{"duplicate-id"};
inline constexpr QLatin1StringView invalidRecord{"invalid-record"};
inline constexpr QLatin1StringView workspaceLimit{"workspace-limit"};
inline constexpr QLatin1StringView workspaceUnavailable{"workspace-unavailable"};
inline constexpr QLatin1StringView workspacePath{"workspace-path"};
inline constexpr QLatin1StringView workspaceStale{"workspace-stale"};
inline constexpr QLatin1StringView workspaceOpenDocument{"workspace-open-document"};
inline constexpr QLatin1StringView workspacePartialWrite{"workspace-partial-write"};
inline constexpr QLatin1StringView documentReadLimit{"document-read-limit"};
inline constexpr QLatin1StringView networkHost{"network-host"};
inline constexpr QLatin1StringView networkMethod{"network-method"};
inline constexpr QLatin1StringView networkHeaders{"network-headers"};
inline constexpr QLatin1StringView networkLimit{"network-limit"};
inline constexpr QLatin1StringView networkResponse{"network-response"};
inline constexpr QLatin1StringView networkRedirect{"network-redirect"};
inline constexpr QLatin1StringView networkTimeout{"network-timeout"};
inline constexpr QLatin1StringView networkFailure{"network-failure"};
inline constexpr QLatin1StringView imageFormat{"image-format"};
inline constexpr QLatin1StringView imageLimit{"image-limit"};
inline constexpr QLatin1StringView imageQuality{"image-quality"};
inline constexpr QLatin1StringView imageCrop{"image-crop"};
inline constexpr QLatin1StringView imageEncode{"image-encode"};
inline constexpr QLatin1StringView imageOcr{"image-ocr"};
inline constexpr QLatin1StringView usage{"usage"};
inline constexpr QLatin1StringView invalidCases{"invalid-cases"};
inline constexpr QLatin1StringView testMismatch{"test-mismatch"};
inline constexpr QLatin1StringView runnerUnavailable{"runner-unavailable"};
inline constexpr QLatin1StringView runnerConfinement{"runner-confinement"};
inline constexpr QLatin1StringView busy{"busy"};
inline constexpr QLatin1StringView startupTimeout{"startup-timeout"};
inline constexpr QLatin1StringView timeout{"timeout"};
inline constexpr QLatin1StringView memoryLimit{"memory-limit"};
inline constexpr QLatin1StringView workerCrashed{"worker-crashed"};
inline constexpr QLatin1StringView sourceLimit{"source-limit"};
inline constexpr QLatin1StringView invalidInput{"invalid-input"};
// PluginScriptError adds the thrown text to an error of this kind but takes its code as an
// argument, so whoever throws it must pass this one.
inline constexpr QLatin1StringView jsException{"js-exception"};
inline constexpr QLatin1StringView runnerFailure{"runner-failure"};
inline constexpr QLatin1StringView cancelled{"cancelled"};
inline constexpr QLatin1StringView internalError{"internal-error"};

}  // namespace nv::plugincode
