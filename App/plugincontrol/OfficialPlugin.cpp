// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/OfficialPlugin.h"

#include <QCoreApplication>
#include <array>
#include <utility>

#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginManifest.h"
#include "OfficialPluginDigests.h"
#include "Platform/runtime/Localization.h"

namespace nv {

namespace {

// The titles are kept as untranslated source strings, because the table is built at compile time.
// title() and menuTitle() translate them when asked.
struct OfficialEntry {
  OfficialPlugin::Kind kind;
  QLatin1StringView id;
  const char* title;
  const char* menuTitle;
  // The package folder the installation ships in its resource folder.
  QLatin1StringView package;
};

// The entries must stand in the order of OfficialPlugin::Kind, because officialEntry() uses the
// kind as an index: quickTemplates has the value 1 and so must be the second entry.
// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves it as it is.
constexpr std::array officialEntries{
    OfficialEntry{OfficialPlugin::Kind::markdownCheck, PluginManifest::markdownCheckId,
                  QT_TRANSLATE_NOOP("OfficialPlugin", "Markdown Check"),
                  QT_TRANSLATE_NOOP("OfficialPlugin", "Check Markdown…"),
                  QLatin1StringView("markdown-check.norvelplug")},
    OfficialEntry{OfficialPlugin::Kind::quickTemplates, QLatin1StringView("app.norvel.quick-templates"),
                  QT_TRANSLATE_NOOP("OfficialPlugin", "Quick Templates"),
                  QT_TRANSLATE_NOOP("OfficialPlugin", "Insert Template…"),
                  QLatin1StringView("quick-templates.norvelplug")},
    OfficialEntry{OfficialPlugin::Kind::chineseTypography, QLatin1StringView("app.norvel.chinese-typography"),
                  QT_TRANSLATE_NOOP("OfficialPlugin", "Chinese Typography"),
                  QT_TRANSLATE_NOOP("OfficialPlugin", "Chinese Typography…"),
                  QLatin1StringView("chinese-typography.norvelplug")},
};

// The labels of the official plugins' forms, as their manifests declare
// them: the keys of their translations.
[[maybe_unused]] constexpr const char* formTexts[] = {
    QT_TRANSLATE_NOOP("OfficialPlugin", "Template"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Meeting Notes"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Daily Journal"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Project Plan"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Reading Notes"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Weekly Review"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Language"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "English"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Japanese"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Simplified Chinese"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Space between Chinese and Latin letters or digits"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "Full-width punctuation in Chinese text"),
    QT_TRANSLATE_NOOP("OfficialPlugin", "No spaces around full-width punctuation"),
};

// The index isn't checked, so a new kind needs its entry in the table before it is used.
const OfficialEntry& officialEntry(OfficialPlugin::Kind kind) { return officialEntries[std::size_t(kind)]; }

// Returns a reference to the one static slot, so the setter can write through it. No value means
// the built-in table, while an empty list is still a table and approves nothing.
std::optional<std::vector<OfficialPlugin::Release>>& releasesForTesting() {
  static std::optional<std::vector<OfficialPlugin::Release>> releases;
  return releases;
}

// A release counts only by its own version and digest; an empty digest (a
// release this build does not have) approves nothing.
bool isApprovedRelease(OfficialPlugin::Kind kind, const QString& version, const QString& contentHash) {
  // Reads the table through approvedReleases(), so releases injected by a test are honoured here
  // as well.
  for (const OfficialPlugin::Release& release : OfficialPlugin::approvedReleases()) {
    if (release.kind == kind && release.version == version && !release.digest.isEmpty() &&
        release.digest == contentHash)
      return true;
  }
  return false;
}

// The English text itself is the key, so a label without a translation comes back unchanged. The
// temporary UTF-8 bytes live until the call returns, which is as long as the pointer is needed.
QString localized(const QString& text) {
  return QCoreApplication::translate("OfficialPlugin", text.toUtf8().constData());
}

}  // namespace

std::optional<OfficialPlugin> OfficialPlugin::forID(const QString& id) {
  for (const OfficialEntry& candidate : officialEntries) {
    if (id == candidate.id) return OfficialPlugin(candidate.kind);
  }
  return std::nullopt;
}

std::vector<OfficialPlugin> OfficialPlugin::all() {
  std::vector<OfficialPlugin> plugins;
  for (const OfficialEntry& entry : officialEntries) plugins.push_back(OfficialPlugin(entry.kind));
  return plugins;
}

// The id only picks the candidate, and it proves nothing by itself. The manifest must also have
// the right format, API and scope, and its version and content hash must match a listed release of
// that same kind.
std::optional<OfficialPlugin> OfficialPlugin::approved(const PluginManifest& manifest, const QString& contentHash) {
  const std::optional<OfficialPlugin> plugin = forID(manifest.id());
  if (!plugin) return std::nullopt;
  if (manifest.format() != 2 || manifest.api() != 2 || manifest.scope() != PluginScope::document) return std::nullopt;
  // Version 1.1.0 is open to the Markdown check alone, and 1.0.0 to each of the three. A release
  // with another version, or a 1.1.0 of Quick Templates, is refused even if the table lists it, so
  // a new version needs a change here as well as in the table.
  if (plugin->kind() == Kind::markdownCheck && manifest.version() == u"1.1.0" &&
      isApprovedRelease(Kind::markdownCheck, manifest.version(), contentHash))
    return plugin;
  if (manifest.version() == u"1.0.0" && isApprovedRelease(plugin->kind(), manifest.version(), contentHash))
    return plugin;
  return std::nullopt;
}

const std::vector<OfficialPlugin::Release>& OfficialPlugin::approvedReleases() {
  // The returned reference points into the injected table, so it must not be kept across a call to
  // setApprovedReleasesForTesting().
  if (const auto& injected = releasesForTesting()) return *injected;
  // The releases this build made; the Markdown check 1.0.0 is not part of
  // this application, and its empty digest approves nothing.
  static const std::vector<Release> builtIn{
      {Kind::markdownCheck, QStringLiteral("1.1.0"), QString::fromLatin1(markdownCheckDigest_1_1_0)},
      {Kind::markdownCheck, QStringLiteral("1.0.0"), QString::fromLatin1(markdownCheckDigest_1_0_0)},
      {Kind::quickTemplates, QStringLiteral("1.0.0"), QString::fromLatin1(quickTemplatesDigest_1_0_0)},
      {Kind::chineseTypography, QStringLiteral("1.0.0"), QString::fromLatin1(chineseTypographyDigest_1_0_0)},
  };
  return builtIn;
}

void OfficialPlugin::setApprovedReleasesForTesting(std::optional<std::vector<Release>> releases) {
  releasesForTesting() = std::move(releases);
}

// Maps the preferred languages to the shipped ones and keeps their order. For example, fr-FR,
// zh-Hans-CN, zh-TW, ja-JP gives zh-Hans, ja, en: French and Traditional Chinese are skipped and
// English is added.
QStringList OfficialPlugin::preferredLocalizations() {
  QStringList preferred;
  for (const QString& language : platform::Localization::preferredLanguages()) {
    QString shipped;
    if (language.startsWith(u"en")) {
      shipped = QStringLiteral("en");
    } else if (language.startsWith(u"ja")) {
      // Chinese counts as Simplified unless the tag names the Traditional script or one of the
      // regions TW, HK or MO, so a plain "zh" maps to zh-Hans.
      shipped = QStringLiteral("ja");
    } else if (language.startsWith(u"zh") && !language.contains(u"Hant") && !language.contains(u"TW") &&
               !language.contains(u"HK") && !language.contains(u"MO")) {
      shipped = QStringLiteral("zh-Hans");
    }
    // Several tags can map to one language, such as en-US and en-GB, and only the first of them
    // sets its place.
    if (!shipped.isEmpty() && !preferred.contains(shipped)) preferred.append(shipped);
  }
  // English is added only when it is absent, so en-US, ja-JP stays en, ja. The result is never
  // empty.
  if (!preferred.contains(u"en")) preferred.append(QStringLiteral("en"));
  return preferred;
}

QString OfficialPlugin::id() const { return QString(officialEntry(kind_).id); }

QString OfficialPlugin::packageFolderName() const { return QString(officialEntry(kind_).package); }

// Translated on each call, so the title follows a change of the installed translator.
QString OfficialPlugin::title() const {
  return QCoreApplication::translate("OfficialPlugin", officialEntry(kind_).title);
}

QString OfficialPlugin::menuTitle() const {
  return QCoreApplication::translate("OfficialPlugin", officialEntry(kind_).menuTitle);
}

PluginForm OfficialPlugin::localizedForm(const PluginForm& form) const {
  return localizedForm(form, preferredLocalizations());
}

// Works on copies of the fields and changes only labels and, in one case, a default. Field ids and
// option values stay as declared, because they identify the user's choice whatever the language.
PluginForm OfficialPlugin::localizedForm(const PluginForm& form, const QStringList& preferred) const {
  std::vector<PluginFormField> fields;
  fields.reserve(form.fields().size());
  for (const PluginFormField& field : form.fields()) {
    PluginFormField copy = field;
    // The generic lambda is compiled for each kind of field, so each kind must have a label
    // member.
    std::visit([](auto& kind) { kind.label = localized(kind.label); }, copy.kind);
    if (auto* dropdown = std::get_if<PluginFormField::Dropdown>(&copy.kind)) {
      for (PluginFormOption& option : dropdown->options) option.label = localized(option.label);
      // Only the language choice of Quick Templates follows the interface language. Other
      // dropdowns keep their declared default.
      if (kind_ == Kind::quickTemplates && dropdown->id == u"language" && !preferred.isEmpty()) {
        QString first = preferred.first();
        // The form's option values spell this language differently from the application's tag, so
        // it is converted before the comparison. "ja" and "en" are compared as they are.
        if (first == u"zh-Hans") first = QStringLiteral("zh_hans");
        for (const PluginFormOption& option : dropdown->options) {
          // The default moves only to a value the dropdown offers, as a default outside its
          // options would select nothing. Without a match the declared one stays.
          if (option.value == first) dropdown->default_ = first;
        }
      }
    }
    fields.push_back(std::move(copy));
  }
  try {
    // Building the form anew applies its rules to the translated labels. If they break one, the
    // user gets the declared form instead of none, while errors of other types still propagate.
    return PluginForm::make(std::move(fields));
  } catch (const PluginKitError&) {
    return form;
  }
}

}  // namespace nv
