// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialogs for tests: every alert and panel is recorded, and each is
// answered by the next scripted answer (an alert with no answer left picks
// no button, a panel with none is cancelled). Window-modal open, save and print
// panels answer at once, as a user who had answered before the call returned. An answer may act while its
// dialog is "up", as code run from the dialog's modal loop would.
// ScriptedDialogsScope installs one for a test's life.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/window/Dialogs.h"

namespace nv::testing {

class ScriptedDialogs : public platform::Dialogs {
 public:
  using AlertAnswer = std::function<int(const platform::AlertSpec&)>;
  using PanelAnswer = std::function<QStringList(const platform::OpenPanelSpec&)>;
  using SaveAnswer = std::function<platform::SavePanelResult(const platform::SavePanelSpec&)>;
  // Sets up the printer (a PDF file, say) and answers whether to print.
  using PrintAnswer = std::function<bool(QPrinter*)>;

  std::vector<platform::AlertSpec> alerts;
  std::vector<platform::OpenPanelSpec> panels;
  // The window each window-modal open panel was asked on.
  std::vector<QWidget*> openPanelWindows;
  std::deque<AlertAnswer> alertAnswers;
  std::deque<PanelAnswer> panelAnswers;
  std::vector<platform::SavePanelSpec> savePanels;
  // The window each window-modal save panel was asked on.
  std::vector<QWidget*> savePanelWindows;
  std::deque<SaveAnswer> saveAnswers;
  // The window each print panel was asked on.
  std::vector<QWidget*> printPanels;
  std::deque<PrintAnswer> printAnswers;
  // Window-modal alerts still waiting for their answer (each answers once),
  // the window each was asked on and its handle; an alert's accessory widget is in its AlertSpec.
  std::vector<std::pair<platform::AlertSpec, std::function<void(int)>>> sheets;
  std::vector<QWidget*> sheetWindows;
  std::vector<platform::AlertHandle> sheetHandles;
  // The responses handles ended their alerts with, in order.
  std::vector<int> endedResponses;
  int closeCount = 0;

  // Answers the next alert with the button titled `title`.
  void clickNext(const QString& title) {
    alertAnswers.push_back(
        [title](const platform::AlertSpec& spec) { return int(platform::alertButtons(spec).indexOf(title)); });
  }
  void clickNext(const QString& title, std::function<void()> meanwhile) {
    alertAnswers.push_back([title, meanwhile = std::move(meanwhile)](const platform::AlertSpec& spec) {
      meanwhile();
      return int(platform::alertButtons(spec).indexOf(title));
    });
  }
  // Answers the next panel with `paths` (empty: cancelled).
  void chooseNext(const QStringList& paths) {
    panelAnswers.push_back([paths](const platform::OpenPanelSpec&) { return paths; });
  }

  // Answers the next save panel with `path` (none: cancelled) and the checkbox state.
  void saveNext(std::optional<QString> path, bool checked) {
    saveAnswers.push_back([path, checked](const platform::SavePanelSpec&) {
      return platform::SavePanelResult{path, checked};
    });
  }

  int runAlert(const platform::AlertSpec& spec) override {
    alerts.push_back(spec);
    if (alertAnswers.empty()) return noButton;
    const AlertAnswer answer = std::move(alertAnswers.front());
    alertAnswers.pop_front();
    return answer(spec);
  }
  platform::AlertHandle beginAlert(QWidget* window, const platform::AlertSpec& spec,
                                   std::function<void(int)> completion) override {
    alerts.push_back(spec);
    auto once = std::make_shared<std::function<void(int)>>(std::move(completion));
    auto answer = [once](int button) {
      if (const std::function<void(int)> call = std::exchange(*once, {})) call(button);
    };
    sheets.emplace_back(spec, answer);
    sheetWindows.push_back(window);
    platform::AlertHandle handle([this, answer](int response) {
      endedResponses.push_back(response);
      answer(buttonOfResponse(response));
    });
    sheetHandles.push_back(handle);
    return handle;
  }
  QStringList runOpenPanel(const platform::OpenPanelSpec& spec) override {
    panels.push_back(spec);
    if (panelAnswers.empty()) return {};
    const PanelAnswer answer = std::move(panelAnswers.front());
    panelAnswers.pop_front();
    return answer(spec);
  }
  void beginOpenPanel(QWidget* window, const platform::OpenPanelSpec& spec,
                      std::function<void(const QStringList&)> completion) override {
    openPanelWindows.push_back(window);
    const QStringList answer = runOpenPanel(spec);
    if (completion) completion(answer);
  }
  platform::SavePanelResult runSavePanel(const platform::SavePanelSpec& spec) override {
    savePanels.push_back(spec);
    if (saveAnswers.empty()) return {std::nullopt, spec.checkboxChecked};
    const SaveAnswer answer = std::move(saveAnswers.front());
    saveAnswers.pop_front();
    return answer(spec);
  }
  void beginSavePanel(QWidget* window, const platform::SavePanelSpec& spec,
                      std::function<void(const platform::SavePanelResult&)> completion) override {
    savePanelWindows.push_back(window);
    const platform::SavePanelResult answer = runSavePanel(spec);
    if (completion) completion(answer);
  }
  void beginPrintPanel(QWidget* window, QPrinter* printer, std::function<void(bool)> completion) override {
    printPanels.push_back(window);
    bool accepted = false;
    if (!printAnswers.empty()) {
      const PrintAnswer answer = std::move(printAnswers.front());
      printAnswers.pop_front();
      accepted = answer(printer);
    }
    if (completion) completion(accepted);
  }
  QList<QWidget*> openPanels() const override { return {}; }
  void closeOpenPanels() override { ++closeCount; }
};

class ScriptedDialogsScope {
 public:
  ScriptedDialogsScope() {
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs_ = scripted.get();
    previous_ = platform::Dialogs::install(std::move(scripted));
  }
  ~ScriptedDialogsScope() { platform::Dialogs::install(std::move(previous_)); }
  ScriptedDialogsScope(const ScriptedDialogsScope&) = delete;
  ScriptedDialogsScope& operator=(const ScriptedDialogsScope&) = delete;

  ScriptedDialogs& operator*() const { return *dialogs_; }
  ScriptedDialogs* operator->() const { return dialogs_; }

 private:
  ScriptedDialogs* dialogs_ = nullptr;
  std::unique_ptr<platform::Dialogs> previous_;
};

}  // namespace nv::testing
