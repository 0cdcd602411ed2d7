// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder for a workspace tab that the tab bar's add-tab button opened
// without one: the probe looks for a registered workspace window beside the
// window it moved into (its tab-group companions in tab order, then the key
// and the main window) and reports that window's folder once. While none is
// found it tries again every retryDelay seconds, at most maxRetries times;
// it starts afresh whenever it moves into a window. Main thread only.
#include <QUrl>
#include <functional>
#include <utility>

#include "App/shell/WindowProbe.h"

namespace nv {

class NewTabFolder {
 public:
  // Given the folder's file URL.
  using Found = std::function<void(const QUrl& folder)>;

  static constexpr int maxRetries = 5;
  static constexpr double retryDelay = 0.1;

  class LookupView : public WindowProbe {
   public:
    explicit LookupView(Found found);

    // Failed lookups since it last moved into a window.
    int attempts() const { return attempts_; }
    // Called after every lookup, found or not (tests count them).
    std::function<void()> didLookUp;

   private:
    void movedIntoWindow(platform::SceneWindow& window) override;
    void lookUp();

    Found found_;
    int attempts_ = 0;
  };

  explicit NewTabFolder(Found found) : found_(std::move(found)) {}
  // The probe laid over `host`.
  LookupView* makeView(QWidget& host) const;

 private:
  Found found_;
};

}  // namespace nv
