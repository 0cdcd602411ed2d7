#pragma once
// The software-update controller. On Linux the package manager installs
// updates, so this form starts nothing: it is made once, when launching has
// finished, and stays for the life of the process. Main thread only.

namespace nv {

class AppUpdates {
 public:
  // Made on first use.
  static AppUpdates& shared();
  // Whether shared() has made it already.
  static bool exists();

  AppUpdates(const AppUpdates&) = delete;
  AppUpdates& operator=(const AppUpdates&) = delete;

 private:
  AppUpdates() = default;
  static AppUpdates*& instance();
};

}  // namespace nv
