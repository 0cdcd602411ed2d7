// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What `scaffold` writes: a sample command, two guides, editor type
// annotations and passing test cases, one set per plugin API (the API 1 set
// in a selection and a document variant).
#include <QByteArray>
#include <vector>

#include "Editor/plugins/PluginDeveloperTools.h"
#include "Editor/plugins/PluginScope.h"

namespace nv {

class PluginForm;
class PluginManifest;

namespace PluginScaffoldTemplates {

enum class Set { api1Selection, api1Document, form, workspace, hostRequest };

// The texts of a set, UTF-8, in the order they are written.
struct Texts {
  QByteArray command;  // command.js
  QByteArray agents;   // AGENTS.md
  QByteArray readme;   // README.md
  QByteArray types;    // types.js
};

// API 4 → host request; reading the workspace → workspace; no form → API 1
// by scope; else the form set.
Set choose(const PluginManifest& manifest);
Texts texts(Set set);
// The three fields of the form sample: prefix, style and include_input.
PluginForm sampleForm();
// The cases of tests/cases.json; the form set's inputs take `scope`.
std::vector<PluginDeveloperTools::TestCase> sampleCases(Set set, PluginScope scope);

// The pieces of texts(), by kind of file.
QByteArray commandText(Set set);
QByteArray agentsText(Set set);
QByteArray readmeText(Set set);
QByteArray typesText(Set set);
// The program whose `plugin` command the guides show: the running
// executable, or where the build installs it when nothing runs.
QByteArray installedProgram();

// The host-request set's examples/ folder: manifest.json, command.js and
// tests/cases.json, UTF-8.
QByteArray examplesManifest();
QByteArray examplesCommand();
QByteArray examplesCases();

}  // namespace PluginScaffoldTemplates

}  // namespace nv
