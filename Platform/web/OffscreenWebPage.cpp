// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/web/OffscreenWebPage.h"

#include <QMetaEnum>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "Platform/web/OffscreenWeb.h"

namespace nv::platform {

namespace {

// Refuses every navigation but the first load of its own address.
class OffscreenEnginePage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;
  // Holds the one address still to be accepted; empty before load and again once the navigation
  // has been let through.
  QUrl allowed;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    // Subframe navigations are refused even for the allowed address. Clearing it after the match
    // means a reload or a link back to the same page is refused too.
    if (!isMainFrame || url != allowed) return false;
    allowed = QUrl();
    return true;
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

QString webErrorDomainName(QWebEngineLoadingInfo::ErrorDomain domain) {
  // valueToKey answers null for a value the enum does not name, and the number then stands in as
  // text.
  const char* key = QMetaEnum::fromType<QWebEngineLoadingInfo::ErrorDomain>().valueToKey(int(domain));
  return key ? QString::fromLatin1(key) : QString::number(int(domain));
}

}  // namespace

// The two callbacks are the pending completions; an empty one means that nobody is waiting. A
// non-empty address marks a page that is still published and has to be withdrawn.
struct OffscreenWebPage::Data {
  QWebEngineView* view = nullptr;
  OffscreenEnginePage* page = nullptr;
  QUrl address;
  std::function<void(const std::optional<LoadFailure>&)> loaded;
  std::function<void(bool)> pdfWritten;
};

OffscreenWebPage::OffscreenWebPage(QSize viewSize, QObject* parent) : QObject(parent), d_(std::make_unique<Data>()) {
  d_->view = new QWebEngineView();
  // The page is a child of the view, so deleting the view deletes both.
  d_->page = new OffscreenEnginePage(OffscreenWeb::profile(), d_->view);
  d_->view->setPage(d_->page);
  d_->view->setAttribute(Qt::WA_DontShowOnScreen);
  d_->view->resize(viewSize);

  connect(d_->page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
      // Emptying the slot before the call makes the first outcome the only one reported: a later
      // failure or a render process exit finds no callback. A started status matches neither
      // branch and leaves the callback waiting.
      if (auto loaded = std::exchange(d_->loaded, nullptr)) loaded(std::nullopt);
    } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus ||
               info.status() == QWebEngineLoadingInfo::LoadStoppedStatus) {
      if (auto loaded = std::exchange(d_->loaded, nullptr)) {
        loaded(LoadFailure(WebPageError{webErrorDomainName(info.errorDomain()), info.errorCode(), info.errorString()}));
      }
    }
  });
  // A render process that dies during a load is reported through the same slot as the load result.
  // Once the load has been answered, its end goes unreported here.
  connect(d_->page, &QWebEnginePage::renderProcessTerminated, this, [this] {
    if (auto loaded = std::exchange(d_->loaded, nullptr)) loaded(LoadFailure(RenderProcessEnded{}));
  });
  connect(d_->page, &QWebEnginePage::pdfPrintingFinished, this, [this](const QString&, bool success) {
    if (auto written = std::exchange(d_->pdfWritten, nullptr)) written(success);
  });
}

OffscreenWebPage::~OffscreenWebPage() {
  if (!d_->address.isEmpty()) OffscreenWeb::withdraw(d_->address);
  // Deleted in the destructor's body, while d_ still exists, because the signal handlers read it.
  delete d_->view;
}

void OffscreenWebPage::load(const QByteArray& html, std::function<void(const std::optional<LoadFailure>&)> done) {
  // A page object loads once: the address stays set until destruction, so a second load needs a
  // new object.
  Q_ASSERT(d_->address.isEmpty());
  d_->loaded = std::move(done);
  d_->address = OffscreenWeb::publish(html);
  // Set before load, since the engine asks acceptNavigationRequest about this very address and
  // would be refused otherwise. The callback is stored earlier still, so that no outcome can
  // precede it.
  d_->page->allowed = d_->address;
  d_->page->load(d_->address);
}

void OffscreenWebPage::evaluate(const QString& script, std::function<void(const QVariant&)> done) {
  // The application world is separate from the page's own scripts, which the profile turns off.
  d_->page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [done = std::move(done)](const QVariant& value) { done(value); });
}

void OffscreenWebPage::printToPdf(const QString& path, const QPageLayout& layout, std::function<void(bool)> done) {
  // One slot serves all PDF writes, so start the next one after the previous has reported.
  d_->pdfWritten = std::move(done);
  d_->page->printToPdf(path, layout);
}

QString OffscreenWebPage::title() const { return d_->page->title(); }

QWidget* OffscreenWebPage::view() const { return d_->view; }

}  // namespace nv::platform
