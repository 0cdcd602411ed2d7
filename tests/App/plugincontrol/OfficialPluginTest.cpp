// SPDX-License-Identifier: GPL-3.0-or-later
// The official catalog: which manifests and content hashes pass approval,
// and how official forms are localised.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>
#include <QUrl>

#include "App/plugincontrol/OfficialPlugin.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginPackage.h"
#include "Platform/runtime/Localization.h"

namespace nv::officialplugintest {
namespace {

using Kind = OfficialPlugin::Kind;

// Approval is tested against a fixed list of releases, and the forms against a small form built
// here; the last two tests then take the packages of the build instead. The approved releases and
// the language are set by static calls and outlive a test, so whoever changes them puts them back.
// These three digests differ from each other in every character, so a match with one release
// cannot pass for a match with another.
const QString digest110(64, u'1');
const QString digest100(64, u'2');
const QString templates100(64, u'3');

// Each test of this fixture runs with the same release list, and TearDown withdraws it, or tests
// that follow would be judged by these digests. Markdown Check is listed twice, so that a version
// has to be matched with its own digest and not just with one known for the plugin.
class OfficialPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OfficialPlugin::setApprovedReleasesForTesting(std::vector<OfficialPlugin::Release>{
        {Kind::markdownCheck, QStringLiteral("1.1.0"), digest110},
        {Kind::markdownCheck, QStringLiteral("1.0.0"), digest100},
        {Kind::quickTemplates, QStringLiteral("1.0.0"), templates100},
        {Kind::chineseTypography, QStringLiteral("1.0.0"), QString()},
    });
  }
  void TearDown() override { OfficialPlugin::setApprovedReleasesForTesting(std::nullopt); }
};

// The defaults, document scope and API 2, are the ones the approved cases use, so a case that
// should be refused only names what it changes.
PluginManifest manifest(const QString& id, const QString& version, PluginScope scope = PluginScope::document,
                        int api = 2) {
  return PluginManifest::make({.id = id,
                               .version = version,
                               .name = QStringLiteral("Official"),
                               .scope = scope,
                               .ui = PluginForm::make({}),
                               .api = api});
}

TEST_F(OfficialPluginTest, ApprovalTakesTheExactReleaseOnly) {
  const QString check = QStringLiteral("app.norvel.markdown-check");
  const QString templates = QStringLiteral("app.norvel.quick-templates");
  // The first 63 characters equal the approved digest and only the last, at index 63, differs, so
  // a comparison of a prefix would wrongly approve it.
  QString oneByteOff = digest110;
  oneByteOff[63] = u'0';
  struct Case {
    const char* what;
    PluginManifest manifest;
    QString hash;
    std::optional<Kind> expected;
  };
  // The first two rows pass; the next ones keep the Markdown Check id and spoil the digest, the
  // scope or the API. The digest of 1.0.0 is itself approved, but not for 1.1.0, which is why that
  // pair gives nullopt.
  const Case cases[] = {
      {"Markdown Check 1.1.0", manifest(check, "1.1.0"), digest110, Kind::markdownCheck},
      {"Markdown Check 1.0.0", manifest(check, "1.0.0"), digest100, Kind::markdownCheck},
      {"1.1.0 with the 1.0.0 digest", manifest(check, "1.1.0"), digest100, std::nullopt},
      {"1.1.0 with another digest", manifest(check, "1.1.0"), oneByteOff, std::nullopt},
      {"selection scope", manifest(check, "1.1.0", PluginScope::selection), digest110, std::nullopt},
      {"API 1", PluginManifest::make({.id = check, .version = "1.1.0", .name = "Official"}), digest110, std::nullopt},
      {"Quick Templates 1.0.0", manifest(templates, "1.0.0"), templates100, Kind::quickTemplates},
      {"Quick Templates 1.1.0", manifest(templates, "1.1.0"), templates100, std::nullopt},
      {"Chinese Typography without a release", manifest("app.norvel.chinese-typography", "1.0.0"), QString(),
       std::nullopt},
      {"an id of no official plugin", manifest("org.example.check", "1.1.0"), digest110, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<OfficialPlugin> approved = OfficialPlugin::approved(c.manifest, c.hash);
    // The kind is wrapped in an optional again so that one comparison covers both a refusal and an
    // approval as the wrong plugin.
    EXPECT_EQ(approved ? std::optional(approved->kind()) : std::nullopt, c.expected) << c.what;
  }
}

TEST_F(OfficialPluginTest, IdsTitlesAndMenuTitles) {
  ASSERT_TRUE(OfficialPlugin::forID(QStringLiteral("app.norvel.chinese-typography")));
  // Ids are matched with their case: the same id beginning with "APP" finds nothing.
  EXPECT_FALSE(OfficialPlugin::forID(QStringLiteral("APP.norvel.chinese-typography")));
  const OfficialPlugin check = *OfficialPlugin::forID(QStringLiteral("app.norvel.markdown-check"));
  EXPECT_EQ(check.title(), QStringLiteral("Markdown Check"));
  EXPECT_EQ(check.menuTitle(), QStringLiteral("Check Markdown…"));
  EXPECT_EQ(OfficialPlugin::forID(QStringLiteral("app.norvel.quick-templates"))->menuTitle(),
            QStringLiteral("Insert Template…"));
}

// The dropdown comes first because defaultOf reads the first field. Its option is spelled zh_hans
// while the preferred languages say zh-Hans, so choosing a default has to bridge the two
// spellings. The toggle is there to show that other fields come through unchanged.
PluginForm languageForm(const QString& firstLabel = QStringLiteral("Language")) {
  return PluginForm::make({
      {PluginFormField::Dropdown{
          QStringLiteral("language"),
          firstLabel,
          QStringLiteral("en"),
          {{QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("zh_hans"), QStringLiteral("Chinese")}}}},
      {PluginFormField::Toggle{QStringLiteral("title"), QStringLiteral("Title"), true}},
  });
}

// Needs a form whose first field is a dropdown; std::get throws for another kind of field.
QString defaultOf(const PluginForm& form) {
  return std::get<PluginFormField::Dropdown>(form.fields().front().kind).default_;
}

TEST_F(OfficialPluginTest, QuickTemplatesPicksTheFirstPreferredLanguageItOffers) {
  const OfficialPlugin templates = *OfficialPlugin::forID(QStringLiteral("app.norvel.quick-templates"));
  // zh-Hans comes first and is offered as zh_hans, so it replaces the declared en. Below, fr is
  // not offered and the search goes on to en; an empty list leaves the declared default.
  EXPECT_EQ(defaultOf(templates.localizedForm(languageForm(), {"zh-Hans", "en"})), QStringLiteral("zh_hans"));
  EXPECT_EQ(defaultOf(templates.localizedForm(languageForm(), {"fr", "en"})), QStringLiteral("en"));
  EXPECT_EQ(defaultOf(templates.localizedForm(languageForm(), {})), QStringLiteral("en"));
  const OfficialPlugin check = *OfficialPlugin::forID(QStringLiteral("app.norvel.markdown-check"));
  EXPECT_EQ(defaultOf(check.localizedForm(languageForm(), {"zh-Hans"})), QStringLiteral("en"))
      << "Quick Templates only";
  const PluginForm localized = templates.localizedForm(languageForm(), {"en"});
  EXPECT_EQ(localized.fields().size(), 2u);
  EXPECT_EQ(localized.fields()[1].id(), QStringLiteral("title"));
  EXPECT_TRUE(std::get<PluginFormField::Toggle>(localized.fields()[1].kind).default_);
}

// Answers a long text for the label "Language" of the official forms.
class LongLabelTranslator : public QTranslator {
 public:
  // Both context and source must match, so other texts keep their usual translation: a null string
  // tells Qt that this translator has none.
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (QLatin1StringView(context) == "OfficialPlugin" && QLatin1StringView(source) == "Language")
      return QString(500, u'L');
    return {};
  }
  // A QTranslator with nothing loaded counts as empty, and installTranslator returns false for an
  // empty one, which would stop the test at its first assertion.
  bool isEmpty() const override { return false; }
};

TEST_F(OfficialPluginTest, ALabelThatBreaksTheFormKeepsTheDeclaredForm) {
  LongLabelTranslator translator;
  ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
  const OfficialPlugin templates = *OfficialPlugin::forID(QStringLiteral("app.norvel.quick-templates"));
  // Preferring zh-Hans would normally move the default to zh_hans. With the 500 character label
  // the whole declared form comes back, so the default stays en as well and no half localised form
  // is left.
  const PluginForm localized = templates.localizedForm(languageForm(), {"zh-Hans"});
  QCoreApplication::removeTranslator(&translator);
  EXPECT_EQ(localized, languageForm()) << "labels, and the default, as the manifest declares them";
}

TEST_F(OfficialPluginTest, PreferredLocalizationsEndInEnglish) {
  const QStringList preferred = OfficialPlugin::preferredLocalizations();
  ASSERT_FALSE(preferred.isEmpty());
  // With en in the list, a form that offers English finds a match even when no other preferred
  // language is offered.
  EXPECT_TRUE(preferred.contains(QStringLiteral("en")));
  for (const QString& language : preferred) EXPECT_TRUE(QStringList({"en", "zh-Hans", "ja"}).contains(language));
}

PluginPackage builtPackage(const char* path) {
  return PluginPackage::load(QUrl::fromLocalFile(QString::fromUtf8(path)));
}

// The packages this build made pass approval with the digests it generated.
TEST(OfficialPluginPackagesTest, TheBuiltPackagesAreApproved) {
  // These tests do not use the fixture above, so the list is cleared here for the digests of the
  // build to count.
  OfficialPlugin::setApprovedReleasesForTesting(std::nullopt);
  const std::pair<const char*, Kind> built[] = {{NORVEL_MARKDOWN_CHECK_PACKAGE, Kind::markdownCheck},
                                                {NORVEL_QUICK_TEMPLATES_PACKAGE, Kind::quickTemplates},
                                                {NORVEL_CHINESE_TYPOGRAPHY_PACKAGE, Kind::chineseTypography}};
  for (const auto& [path, kind] : built) {
    const PluginPackage package = builtPackage(path);
    const std::optional<OfficialPlugin> approved = OfficialPlugin::approved(package.manifest(), package.contentHash());
    // Fatal, because the next line reads the kind out of the optional.
    ASSERT_TRUE(approved.has_value()) << path;
    EXPECT_EQ(approved->kind(), kind) << path;
  }
}

// Every label and choice of the built forms reads in each translated
// language, and Quick Templates offers that language first.
TEST(OfficialPluginPackagesTest, TheBuiltFormsReadInJapaneseAndChinese) {
  // The same language in two spellings: code is given to the application and to localizedForm,
  // templateLanguage is the option value expected as the default, as in zh-Hans and zh_hans.
  struct Language {
    const char* code;
    const char* templateLanguage;
  };
  for (const Language& language : {Language{"ja", "ja"}, Language{"zh-Hans", "zh_hans"}}) {
    ASSERT_TRUE(platform::Localization::setLanguage(QString::fromLatin1(language.code)));
    for (const char* path : {NORVEL_QUICK_TEMPLATES_PACKAGE, NORVEL_CHINESE_TYPOGRAPHY_PACKAGE}) {
      const PluginPackage package = builtPackage(path);
      const PluginForm& declared = *package.manifest().ui();
      const OfficialPlugin plugin = *OfficialPlugin::forID(package.manifest().id());
      const PluginForm localized = plugin.localizedForm(declared, {QString::fromLatin1(language.code)});
      // Fatal, since the loop below uses one index for both forms.
      ASSERT_EQ(localized.fields().size(), declared.fields().size());
      for (size_t i = 0; i < declared.fields().size(); ++i) {
        const QString& label = declared.fields()[i].label();
        // A translation is recognised by differing from the declared label, so a label spelled the
        // same in both languages would fail here too.
        EXPECT_NE(localized.fields()[i].label(), label) << language.code << ": " << label.toStdString();
        const auto* choices = std::get_if<PluginFormField::Dropdown>(&declared.fields()[i].kind);
        if (!choices) continue;
        const auto& shown = std::get<PluginFormField::Dropdown>(localized.fields()[i].kind);
        for (size_t j = 0; j < choices->options.size(); ++j) {
          EXPECT_NE(shown.options[j].label, choices->options[j].label)
              << language.code << ": " << choices->options[j].label.toStdString();
        }
        // Checked only for a dropdown with the id language; other dropdowns are compared by their
        // labels and choices alone.
        if (choices->id == u"language") EXPECT_EQ(shown.default_, QLatin1String(language.templateLanguage));
      }
    }
  }
  platform::Localization::setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace nv::officialplugintest
