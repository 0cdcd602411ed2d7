// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Document prompts for tests: every alert and save panel is recorded and
// waits until the test answers it.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "App/documents/DocumentPrompts.h"

namespace nv::testing {

class ScriptedDocumentPrompts : public DocumentPrompts {
 public:
  struct Asked {
    DocumentAlert alert;
    std::function<void(int)> completion;
  };
  std::vector<Asked> alerts;
  std::vector<std::function<void(std::optional<QString>)>> panels;
  // When set, save panels answer at once with this path.
  std::optional<QString> panelAnswer;

  void alert(const DocumentAlert& alert, std::function<void(int)> completion) override {
    alerts.push_back({alert, std::move(completion)});
  }
  // The path each save panel started at.
  std::vector<QString> suggested;

  void savePanel(const QString& path, std::function<void(std::optional<QString>)> completion) override {
    suggested.push_back(path);
    if (panelAnswer) {
      completion(panelAnswer);
    } else {
      panels.push_back(std::move(completion));
    }
  }
  // The alerts ended unanswered (their answers are not called).
  std::vector<DocumentAlert> dismissed;
  void dismiss(const DocumentAlert& alert) override { dismissed.push_back(alert); }
  // Clicks the button with this title on the latest alert.
  void answer(const QString& button) {
    Asked asked = alerts.back();
    asked.completion(int(asked.alert.buttons.indexOf(button)));
  }
};

}  // namespace nv::testing
