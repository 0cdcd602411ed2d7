// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An updater for the update controller's tests: availability, the update
// run and the automatic-check switch set by the test, the calls counted.
#include <map>
#include <memory>

#include "Platform/updates/SoftwareUpdater.h"

namespace nv::testing {

class FakeSoftwareUpdater : public platform::SoftwareUpdater {
 public:
  bool canCheck = true;
  bool inProgress = false;
  bool automatic = false;
  int backgroundChecks = 0;
  int userChecks = 0;
  platform::UpdaterDelegate* delegate = nullptr;
  // Counts the user checks too, past the updater's life.
  std::shared_ptr<int> userCheckTally = std::make_shared<int>(0);

  // Tells the observers.
  void setCanCheck(bool value) {
    canCheck = value;
    for (const auto& [id, observer] : observers_) observer(value);
  }

  bool canCheckForUpdates() const override { return canCheck; }
  std::function<void()> observeCanCheck(std::function<void(bool)> observer) override {
    const int id = next_++;
    observer(canCheck);
    observers_.emplace(id, std::move(observer));
    return [this, id] { observers_.erase(id); };
  }
  bool updateInProgress() const override { return inProgress; }
  bool automaticallyChecksForUpdates() const override { return automatic; }
  void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
  void checkForUpdatesInBackground() override { ++backgroundChecks; }
  void checkForUpdates() override {
    ++userChecks;
    ++*userCheckTally;
  }
  void setDelegate(platform::UpdaterDelegate* given) override { delegate = given; }

 private:
  std::map<int, std::function<void(bool)>> observers_;
  int next_ = 0;
};

}  // namespace nv::testing
