// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One page of the off-screen web engine, as its users see it: what a program
// that loads the engine only on first use (WebEngineLoader) can hold and
// call without linking Qt WebEngine. Main thread only.
#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <variant>

#include "Platform/web/WebPageError.h"

class QWidget;

namespace nv::platform {

class WebPage {
 public:
  // The render process ended while the page loaded.
  struct RenderProcessEnded {
    bool operator==(const RenderProcessEnded&) const = default;
  };
  using LoadFailure = std::variant<WebPageError, RenderProcessEnded>;

  virtual ~WebPage() = default;

  // Loads `html` (UTF-8); none once it has loaded.
  virtual void load(const QByteArray& html, std::function<void(const std::optional<LoadFailure>&)> done) = 0;
  // The value of `script` run in the application's own script world; page
  // scripts stay off. An error or a value the engine cannot hand over is an
  // invalid QVariant.
  virtual void evaluate(const QString& script, std::function<void(const QVariant&)> done) = 0;
  // Writes the page as a PDF file; whether that succeeded.
  virtual void printToPdf(const QString& path, const QPageLayout& layout, std::function<void(bool)> done) = 0;

  // The page's own title.
  virtual QString title() const = 0;
  // The view, for tests.
  virtual QWidget* view() const = 0;
};

// The web engine module's one entry (Platform/webengine), found by this name:
// a new page whose view has the given size, owned by the caller.
using WebPageFactory = WebPage* (*)(int width, int height);
inline constexpr char webPageFactoryName[] = "norvel_make_web_page";

}  // namespace nv::platform
