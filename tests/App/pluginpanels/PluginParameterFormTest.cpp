// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin's parameter form: the field list's height by field count, the
// consent line and the primary button's title, values that start as the
// defaults and change kind-true with each edit, and a primary button that
// runs only while the form accepts the values.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <optional>
#include <vector>

#include "App/pluginpanels/PluginParameterForm.h"
#include "Editor/plugins/PluginForm.h"

namespace nv {
namespace {

// The label wraps the id in bold tags, so a check on it can tell text shown as given from text
// read as markup.
PluginFormField textField(const QString& id, qint64 maxLength, const QString& value = {}) {
  return {PluginFormField::Text{id, QStringLiteral("<b>") + id + QStringLiteral("</b>"), value, maxLength}};
}
PluginFormField toggleField(const QString& id, bool on = false) { return {PluginFormField::Toggle{id, id, on}}; }
// The preset value is the second option, so a picker that shows "Beta" has used the value and not
// just its first entry.
PluginFormField dropdownField(const QString& id) {
  return {PluginFormField::Dropdown{
      id,
      id,
      QStringLiteral("b"),
      {{QStringLiteral("a"), QStringLiteral("Alpha")}, {QStringLiteral("b"), QStringLiteral("Beta")}}}};
}

// An absent value comes back as nullopt, which keeps it apart from a stored empty string.
std::optional<PluginParameterValue> valueOf(const PluginParameters& values, const QString& id) {
  const auto found = values.constFind(id);
  if (found == values.constEnd()) return std::nullopt;
  return *found;
}

// The handlers made here capture the probe's address, so a probe must outlive its forms. The tests
// declare the probe first, and the form is then destroyed before it.
struct FormProbe {
  std::vector<PluginParameters> submitted;
  int cancels = 0;

  // With no parameters given, the form starts from the declared defaults; a map passed here is
  // used as it is, even when values are missing or of the wrong kind.
  std::unique_ptr<PluginParameterForm> make(const PluginForm& form, std::optional<QString> workspace = std::nullopt,
                                            std::optional<QString> summary = std::nullopt,
                                            std::optional<PluginParameters> params = std::nullopt) {
    PluginParameterForm::Handlers handlers;
    handlers.submit = [this](const PluginParameters& values) { submitted.push_back(values); };
    handlers.cancel = [this] { ++cancels; };
    return std::make_unique<PluginParameterForm>(form, std::move(workspace), std::move(summary), std::move(handlers),
                                                 nullptr, std::move(params));
  }
};

QLabel* visibleLabel(const QWidget& form, const QString& name) {
  auto* label = form.findChild<QLabel*>(name);
  // The tests never show the form, so isVisible() would be false for every label. isHidden() is
  // true only for a label that was hidden explicitly, which is the difference wanted here.
  return label && !label->isHidden() ? label : nullptr;
}

TEST(PluginParameterFormTest, TheFieldListGrowsWithItsFieldsWithinItsBounds) {
  // The index is the field count. The values fit 76 per field, held between 90 and 360: one field
  // would give 76 and is raised to 90, three give 228, and five would give 380 and are cut to 360.
  const std::vector<int> heights{90, 90, 152, 228, 304, 360, 360};
  for (qsizetype count = 0; count < qsizetype(heights.size()); ++count) {
    EXPECT_EQ(PluginParameterForm::parameterListHeight(count), heights[size_t(count)]) << count << " fields";
  }
  EXPECT_EQ(PluginParameterForm::parameterListHeight(16), 360);
  std::vector<PluginFormField> fields;
  for (int i = 0; i < 3; ++i) fields.push_back(toggleField(QStringLiteral("t%1").arg(i)));
  FormProbe probe;
  // Here the height is read from a built form, so the list itself must use the computed value: 3
  // times 76 is 228.
  EXPECT_EQ(probe.make(PluginForm::make(fields))->fieldList().height(), 228);
}

TEST(PluginParameterFormTest, ConsentAndSummaryNameThePrimaryButtonAndShowAsGiven) {
  struct Case {
    std::optional<QString> workspace;
    std::optional<QString> summary;
    const char* primary;
  };
  // Either a workspace or a summary is enough to change the button's title; only the case with
  // neither keeps "Run Plugin".
  const std::vector<Case> cases{
      {QStringLiteral("<i>Notes</i>"), std::nullopt, "Allow and Run"},
      {std::nullopt, QStringLiteral("Read the current document"), "Allow and Run"},
      {QStringLiteral("Notes"), QStringLiteral("Read the current document"), "Allow and Run"},
      {std::nullopt, std::nullopt, "Run Plugin"},
  };
  for (const Case& c : cases) {
    FormProbe probe;
    const auto form = probe.make(PluginForm::make({}), c.workspace, c.summary);
    EXPECT_EQ(form->primaryButton().text(), QString::fromUtf8(c.primary));
    EXPECT_TRUE(form->primaryButton().isDefault());
    QLabel* consent = visibleLabel(*form, QStringLiteral("consent"));
    // Both directions are checked: the line must be there with a workspace and absent or hidden
    // without one. The assert also keeps the checks below from running on a wrong state.
    ASSERT_EQ(consent != nullptr, c.workspace.has_value());
    if (consent) {
      // The workspace name goes into the sentence unchanged, so "<i>Notes</i>" must appear with
      // its tags, which works only with the plain text format checked next.
      EXPECT_EQ(consent->text(), QStringLiteral("Allow this plugin to read relative file paths in %1 and check the "
                                                "current document\u2019s references for this run.")
                                     .arg(*c.workspace));
      EXPECT_EQ(consent->textFormat(), Qt::PlainText);
    }
    QLabel* summary = visibleLabel(*form, QStringLiteral("permissionSummary"));
    ASSERT_EQ(summary != nullptr, c.summary.has_value());
    if (summary) {
      EXPECT_EQ(summary->text(), *c.summary);
    }
  }
}

TEST(PluginParameterFormTest, AnEmptyFormIsValidAndRunsWithNoValues) {
  FormProbe probe;
  const auto form = probe.make(PluginForm::make({}));
  // A form without fields still keeps the lower bound of the list's height.
  EXPECT_EQ(form->fieldList().height(), 90);
  EXPECT_TRUE(form->primaryButton().isEnabled());
  EXPECT_EQ(visibleLabel(*form, QStringLiteral("validity")), nullptr);
  form->primaryButton().click();
  // One submission holding an empty map is expected, which is not the same as no submission at
  // all.
  ASSERT_EQ(probe.submitted.size(), 1u);
  EXPECT_TRUE(probe.submitted[0].isEmpty());
  form->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
  EXPECT_EQ(probe.cancels, 1);
}

TEST(PluginParameterFormTest, ATextOneUnitOverItsMaximumBlocksThePrimaryButton) {
  FormProbe probe;
  // The maximum is four units, so the cases below sit at the limit or one over it, apart from the
  // empty text.
  const auto form = probe.make(PluginForm::make({textField(QStringLiteral("title"), 4)}));
  auto* edit = form->findChild<QLineEdit*>(QStringLiteral("plugin.parameter.title"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->accessibleName(), QStringLiteral("<b>title</b>"));
  struct Case {
    QString text;
    bool valid;
  };
  // An emoji outside the Basic Multilingual Plane counts two units.
  const std::vector<Case> cases{{QStringLiteral("abcd"), true},
                                {QStringLiteral("abcde"), false},
                                {QStringLiteral("ab\U0001F600"), true},
                                {QStringLiteral("abc\U0001F600"), false},
                                {QString(), true}};
  // Valid and invalid texts alternate on the same form, so the button and both message lines must
  // also return to their earlier state, not just change once.
  for (const Case& c : cases) {
    edit->clear();
    edit->insert(c.text);
    EXPECT_EQ(edit->text(), c.text) << "the field shows every unit typed";
    // The value is stored at full length even when it is too long. Nothing is cut to fit; the form
    // only becomes invalid.
    EXPECT_EQ(valueOf(form->parameters(), QStringLiteral("title")), PluginParameterValue::string(c.text));
    EXPECT_EQ(form->isValid(), c.valid) << c.text.toStdString();
    EXPECT_EQ(form->primaryButton().isEnabled(), c.valid);
    EXPECT_EQ(visibleLabel(*form, QStringLiteral("validity")) != nullptr, !c.valid);
    EXPECT_EQ(visibleLabel(*form, QStringLiteral("length.title")) != nullptr, !c.valid);
  }
  // QLineEdit doesn't send textEdited for setText, so the letter inserted next brings the long
  // text in as an edit. Together they make eight units against a maximum of four.
  edit->setText(QStringLiteral("toolong"));
  edit->insert(QStringLiteral("!"));
  // A press that finds the values invalid does nothing, even delivered to a disabled button's slot.
  form->run();
  EXPECT_TRUE(probe.submitted.empty());
  edit->clear();
  edit->insert(QStringLiteral("ok"));
  form->primaryButton().click();
  // The refused run left nothing behind, so the one submission is the corrected text.
  ASSERT_EQ(probe.submitted.size(), 1u);
  EXPECT_EQ(valueOf(probe.submitted[0], QStringLiteral("title")), PluginParameterValue::string(QStringLiteral("ok")));
}

TEST(PluginParameterFormTest, ValuesOverTheParameterLimitShowOnlyTheValidityLine) {
  // Ten fields at their 4096-unit maximum of two-byte letters: 80 KiB of JSON.
  std::vector<PluginFormField> fields;
  for (int i = 0; i < 10; ++i) fields.push_back(textField(QStringLiteral("f%1").arg(i), 4096));
  FormProbe probe;
  const auto form = probe.make(PluginForm::make(fields));
  for (int i = 0; i < 10; ++i) {
    // Each field adds 4096 times 2, or 8192 bytes. After i = 6, seven fields hold 57344 bytes and
    // still pass; after i = 7, eight hold 65536 before names and quotes are counted, and the form
    // is invalid from there on.
    form->findChild<QLineEdit*>(QStringLiteral("plugin.parameter.f%1").arg(i))->insert(QString(4096, u'\u00E9'));
    EXPECT_EQ(form->isValid(), i < 7) << i;
  }
  EXPECT_FALSE(form->primaryButton().isEnabled());
  // Only the total is too large, so the general line is the one message to show; a length line
  // would point at a field that is within its own maximum.
  EXPECT_NE(visibleLabel(*form, QStringLiteral("validity")), nullptr);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(visibleLabel(*form, QStringLiteral("length.f%1").arg(i)), nullptr) << "no field is over its maximum";
}

TEST(PluginParameterFormTest, ControlsStartFromTheValuesAndStoreTheirOwnKind) {
  // Each default differs from an empty control: a text, a toggle that is on and a second option. A
  // control that ignored its value would therefore show.
  const PluginForm declared =
      PluginForm::make({textField(QStringLiteral("name"), 20, QStringLiteral("Ada")),
                        toggleField(QStringLiteral("flag"), true), dropdownField(QStringLiteral("choice"))});
  FormProbe probe;
  // Defaults first.
  const auto defaults = probe.make(declared);
  EXPECT_EQ(defaults->parameters(), declared.defaults());
  EXPECT_EQ(defaults->findChild<QLineEdit*>(QStringLiteral("plugin.parameter.name"))->text(), QStringLiteral("Ada"));
  EXPECT_TRUE(defaults->findChild<QCheckBox*>(QStringLiteral("plugin.parameter.flag"))->isChecked());
  auto* picker = defaults->findChild<QComboBox*>(QStringLiteral("plugin.parameter.choice"));
  EXPECT_EQ(picker->currentText(), QStringLiteral("Beta"));
  picker->setCurrentIndex(0);
  // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test sends
  // it by hand to stand for a pick.
  emit picker->activated(0);
  // The stored value is the option's own "a", not the title "Alpha" that the picker shows.
  EXPECT_EQ(valueOf(defaults->parameters(), QStringLiteral("choice")),
            PluginParameterValue::string(QStringLiteral("a")));

  // A missing toggle shows off, a text holding a Boolean shows empty; an edit stores the right kind.
  const auto odd = probe.make(declared, std::nullopt, std::nullopt,
                              PluginParameters{{QStringLiteral("name"), PluginParameterValue::boolean(true)}});
  auto* name = odd->findChild<QLineEdit*>(QStringLiteral("plugin.parameter.name"));
  auto* flag = odd->findChild<QCheckBox*>(QStringLiteral("plugin.parameter.flag"));
  EXPECT_EQ(name->text(), QString());
  // The toggle is declared as on, so an unchecked box proves that the default isn't filled in for
  // a missing value.
  EXPECT_FALSE(flag->isChecked());
  // Showing an odd value as empty or off doesn't repair it: the values stay invalid until they are
  // edited.
  EXPECT_FALSE(odd->isValid());
  name->insert(QStringLiteral("B"));
  flag->click();
  EXPECT_EQ(valueOf(odd->parameters(), QStringLiteral("name")), PluginParameterValue::string(QStringLiteral("B")));
  // The box was shown as off, so one click turns it on and stores a Boolean where there was no
  // value before.
  EXPECT_EQ(valueOf(odd->parameters(), QStringLiteral("flag")), PluginParameterValue::boolean(true));
}

}  // namespace
}  // namespace nv
