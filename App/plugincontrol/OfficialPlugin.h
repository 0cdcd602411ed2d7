// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three official plugins. They install like any other package, but an
// installed one counts as official only when it passes approval: format and
// API 2, document scope, and the exact content of an approved release,
// pinned by its content hash. Approved ones get fixed, localised titles and
// localised parameter forms. Main thread only.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "Editor/plugins/PluginForm.h"

namespace nv {

class PluginManifest;

class OfficialPlugin {
 public:
  enum class Kind { markdownCheck, quickTemplates, chineseTypography };

  // One approved release: its version and the content hash of its package.
  struct Release {
    Kind kind;
    QString version;
    QString digest;
    bool operator==(const Release&) const = default;
  };

  // The official plugin with exactly this id (letter case counts).
  static std::optional<OfficialPlugin> forID(const QString& id);
  // The three, in the catalog's order.
  static std::vector<OfficialPlugin> all();
  // The official plugin the manifest and content hash are an approved
  // release of; none for any mismatch.
  static std::optional<OfficialPlugin> approved(const PluginManifest& manifest, const QString& contentHash);

  // The releases approval accepts: the three packages this build made, by
  // their generated digests.
  static const std::vector<Release>& approvedReleases();
  // Replaces the table approval reads (none: the built-in one again).
  static void setApprovedReleasesForTesting(std::optional<std::vector<Release>> releases);

  // The interface languages the application ships that the user prefers:
  // the one chosen in the settings, then the system's, ending with "en".
  static QStringList preferredLocalizations();

  Kind kind() const { return kind_; }
  QString id() const;
  // The name of its package folder among the shipped plugins.
  QString packageFolderName() const;
  QString title() const;
  QString menuTitle() const;
  // The form with its labels and choices localised (the English text is the
  // key); Quick Templates' "language" choice defaults to the first
  // preferred language it offers. The form as declared when the localised
  // one breaks a form rule.
  PluginForm localizedForm(const PluginForm& form) const;
  PluginForm localizedForm(const PluginForm& form, const QStringList& preferred) const;

  bool operator==(const OfficialPlugin&) const = default;

 private:
  explicit OfficialPlugin(Kind kind) : kind_(kind) {}
  Kind kind_;
};

}  // namespace nv
