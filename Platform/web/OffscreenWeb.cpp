// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/web/OffscreenWeb.h"

#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <atomic>
#include <utility>

namespace nv::platform::OffscreenWeb {

namespace {

// Serves in-memory pages to a web engine profile and keeps its other requests from going out.
// publish stores a page's bytes under a fresh path, a load of the returned address arrives in
// requestStarted, which answers from that table, and withdraw removes the entry. The request gate
// sees requests of the same profile, lets the page scheme and data URLs through, and counts what
// it blocks. The profile, handler and gate are made together on first use, after prepareEngine has
// registered the scheme.
class OffscreenPageScheme : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  QHash<QString, QByteArray> pages;

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const auto page = pages.constFind(job->requestUrl().path());
    // A path that was withdrawn, or never published, fails like an unknown address, and so does
    // any method but GET.
    if (page == pages.constEnd() || job->requestMethod() != "GET") {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    // The job owns the buffer, so the body lives as long as the request does. The buffer holds its
    // own reference to the bytes, so withdrawing the page meanwhile does not cut the reply short.
    auto* body = new QBuffer(job);
    body->setData(*page);
    body->open(QIODevice::ReadOnly);
    job->reply("text/html;charset=utf-8", body);
  }
};

class OffscreenRequestGate : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  std::atomic<int> blocked{0};

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme == QLatin1String(pageScheme) || scheme == QLatin1String("data")) return;
    info.block(true);
    ++blocked;
  }
};

struct OffscreenProfile {
  QWebEngineProfile* profile = nullptr;
  OffscreenPageScheme* scheme = nullptr;
  OffscreenRequestGate* gate = nullptr;
};

OffscreenProfile& offscreenProfile() {
  // The initialiser runs once, on the first call, and needs the application object to exist by
  // then, since that becomes the profile's parent. The handler and gate are children of the
  // profile and go with it.
  static OffscreenProfile made = [] {
    // Has to come before the profile is made: the engine must know the scheme and find the sandbox
    // variable in the environment when it starts.
    prepareEngine();
    OffscreenProfile p;
    p.profile = new QWebEngineProfile(QCoreApplication::instance());  // no name: off the record
    p.scheme = new OffscreenPageScheme(p.profile);
    p.gate = new OffscreenRequestGate(p.profile);
    p.profile->installUrlSchemeHandler(pageScheme, p.scheme);
    p.profile->setUrlRequestInterceptor(p.gate);
    p.profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    p.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    p.profile->setSpellCheckEnabled(false);
    QWebEngineSettings* settings = p.profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);  // data URLs only get through
    return p;
  }();
  return made;
}

}  // namespace

bool sandboxMustBeOff(bool root, QByteArrayView procStatus) {
  // Root decides alone; otherwise both status lines are required, so a seccomp filter without
  // no-new-privileges leaves the sandbox on.
  if (root) return true;
  bool seccompFilter = false;
  bool noNewPrivileges = false;
  for (const QByteArray& line : procStatus.toByteArray().split('\n')) {
    // The kernel separates name and value with a tab, which simplified() turns into one space:
    // "Seccomp:\t2" becomes "Seccomp: 2". Comparing the whole line keeps "Seccomp_filters:" from
    // matching.
    const QByteArray text = line.simplified();
    if (text == "Seccomp: 2") seccompFilter = true;
    if (text == "NoNewPrivs: 1") noNewPrivileges = true;
  }
  return seccompFilter && noNewPrivileges;
}

void prepareEngine() {
  static bool prepared = false;
  if (std::exchange(prepared, true)) return;
  QWebEngineUrlScheme scheme(pageScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
  // The scheme is registered by now, so a variable set beforehand skips just the sandbox decision.
  // Being set is enough, whatever its value.
  if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return;
  QFile status(QStringLiteral("/proc/self/status"));
  // A status file that cannot be opened gives empty text, which leaves the decision to the root
  // check.
  const QByteArray text = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
  if (sandboxMustBeOff(::geteuid() == 0, text)) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void prepareProcess() {
  prepareEngine();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QWebEngineProfile* profile() { return offscreenProfile().profile; }

QUrl publish(const QByteArray& html) {
  // A new UUID for each call gives identical pages separate addresses, so withdrawing one leaves
  // the other served.
  const QString path = QUuid::createUuid().toString(QUuid::WithoutBraces);
  offscreenProfile().scheme->pages.insert(path, html);
  QUrl address;
  address.setScheme(QString::fromLatin1(pageScheme));
  address.setPath(path);
  return address;
}

void withdraw(const QUrl& address) { offscreenProfile().scheme->pages.remove(address.path()); }

int blockedRequestCount() { return offscreenProfile().gate->blocked.load(); }

}  // namespace nv::platform::OffscreenWeb
