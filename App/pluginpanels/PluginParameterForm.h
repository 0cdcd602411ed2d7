// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plugin's native form in the plugin panel: one control per declared field
// (a text field with its length message, a dropdown, a toggle) in a list
// whose height follows the field count, the consent line and the permission
// summary when the run asks for them, the validity line, then "Cancel" and
// the primary button ("Allow and Run" when consent is asked, else "Run
// Plugin"). The values start as the form's defaults and leave only through
// `submit`, checked again when the primary button is pressed; the primary
// button is the dialog's default (Return) and is enabled only while the
// form accepts the values. Every control's object name is
// "plugin.parameter." and the field's id. Main thread only.
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "Editor/plugins/PluginForm.h"
#include "Editor/plugins/PluginParameters.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace nv {

class CurrentTheme;

class PluginParameterForm : public QWidget {
 public:
  struct Handlers {
    std::function<void(const PluginParameters&)> submit;
    std::function<void()> cancel;
  };

  // `params` none: the form's defaults. `theme` (not owned) gives the
  // colours and may be null for the current theme of the appearance suite.
  PluginParameterForm(PluginForm form, std::optional<QString> workspaceName, std::optional<QString> permissionSummary,
                      Handlers handlers, CurrentTheme* theme, std::optional<PluginParameters> params = std::nullopt,
                      QWidget* parent = nullptr);

  // The field list's height for `fieldCount` fields: 76 each, within 90…360.
  static int parameterListHeight(qsizetype fieldCount);

  const PluginParameters& parameters() const { return params_; }
  // Whether the form accepts the current values.
  bool isValid() const;
  QPushButton& primaryButton() const { return *primary_; }
  QScrollArea& fieldList() const { return *list_; }

  // Presses the primary button: submits the values only when they are valid.
  void run();

 private:
  void buildField(const PluginFormField& field, QWidget* list);
  void store(const QString& id, PluginParameterValue value);
  QString textValue(const QString& id) const;
  bool boolValue(const QString& id) const;
  // Shows the validity line, the length messages and the primary button's state.
  void refresh();
  void applyColors();

  PluginForm form_;
  Handlers handlers_;
  QPointer<CurrentTheme> theme_;
  PluginParameters params_;
  QScrollArea* list_ = nullptr;
  QPushButton* primary_ = nullptr;
  QLabel* validity_ = nullptr;
  // The length message of each text field, by id.
  QHash<QString, QLabel*> lengthMessages_;
  QList<QLabel*> secondaryLabels_;
  QList<QWidget*> textFields_;
};

}  // namespace nv
