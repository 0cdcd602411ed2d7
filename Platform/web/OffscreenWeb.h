// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process's off-screen web engine for pages built in memory: one
// off-the-record profile that serves each page's bytes under the scheme
// "norvel-page" and blocks every request that is neither such a page nor a
// data URL. Main thread only.
#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

class QWebEngineProfile;

namespace nv::platform::OffscreenWeb {

// Before the application object, in a program that draws web pages on
// screen: prepareEngine, and OpenGL contexts shared for the engine's views.
void prepareProcess();
// Before the first page: registers the page scheme and turns Chromium's
// sandbox off where it cannot start (see sandboxMustBeOff) unless
// QTWEBENGINE_DISABLE_SANDBOX is already set. Once is enough; later calls
// do nothing. A program that loads the engine after its application object
// exists calls only this, and shares an OpenGL context of its own before
// the first page (the web engine module does).
void prepareEngine();
// Whether the sandbox must be off: for root, whom Chromium refuses a sandbox
// (it ends the process at the first page), or in a process that already
// runs under a seccomp filter with no new privileges ("Seccomp: 2" and
// "NoNewPrivs: 1" in its /proc status: a thumbnail sandbox, a Flatpak).
bool sandboxMustBeOff(bool root, QByteArrayView procStatus);

// The profile, made on first use.
QWebEngineProfile* profile();
// Serves `html` under a new address until it is withdrawn.
QUrl publish(const QByteArray& html);
void withdraw(const QUrl& address);
// How many requests the profile has blocked so far.
int blockedRequestCount();

inline constexpr char pageScheme[] = "norvel-page";

}  // namespace nv::platform::OffscreenWeb
