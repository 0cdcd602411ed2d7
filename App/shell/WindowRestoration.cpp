// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the open windows' restorable state and recreating the windows.
#include "App/shell/WindowRestoration.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <memory>

#include "App/shell/AppDocumentController.h"
#include "App/shell/WorkspaceScreen.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/files/FileWriting.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/FirstPaint.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"

namespace nv {

namespace {

// The restoration file's keys of a presented value.
QString restorationDocumentKey() { return QStringLiteral("document"); }
QString restorationDraftKey() { return QStringLiteral("draft"); }
QString restorationPathKey() { return QStringLiteral("path"); }
QString restorationURLKey() { return QStringLiteral("url"); }
QString restorationTabKey() { return QStringLiteral("workspaceTab"); }
// Not a key of the file: together with `this` it names the pending save in the scheduler, so that
// it can be found and cancelled.
QString restorationSaveKey() { return QStringLiteral("save"); }

// How long the did-finish notification waits for windows to register for
// tab restoration before it is posted anyway.
constexpr int registrationWaitMs = 5000;
constexpr int registrationPollMs = 20;
// The next window is restored at most this long after one shows when no paint comes.
constexpr int restorationPaintWaitMs = 300;
// At least this much of a frame (each way) must lie on a screen for it to stay where it was.
constexpr int visibleMargin = 40;

// The document window's document, when `window` is one.
AppDocument* restorationDocument(const platform::SceneWindow& window) {
  AppDocumentController* controller = AppDocumentController::shared();
  return controller ? controller->document(&window) : nullptr;
}

// Nothing for a value the file cannot hold.
std::optional<QJsonValue> encodedValue(const platform::SceneWindow& window) {
  // A document window is described by its document, not by its presented value. A file wins over a
  // draft id, and a document with neither gives nothing, which makes encodedOpenWindows() leave
  // the window out.
  if (AppDocument* document = restorationDocument(window)) {
    if (const std::optional<QString> url = document->fileURL()) return QJsonObject{{restorationDocumentKey(), *url}};
    if (!document->draftId().isEmpty()) return QJsonObject{{restorationDraftKey(), document->draftId()}};
    return std::nullopt;
  }
  // any_cast matches exact types only, so a plain and an optional path, or a plain and an optional
  // tab, each need their own test. An empty value, an empty optional and a type not listed here
  // are all written as null: the window is kept, but comes back without a value.
  const std::any& value = window.presentedValue();
  if (!value.has_value()) return QJsonValue(QJsonValue::Null);
  if (const auto* path = std::any_cast<QString>(&value)) return QJsonObject{{restorationPathKey(), *path}};
  if (const auto* path = std::any_cast<std::optional<QString>>(&value)) {
    return *path ? QJsonValue(QJsonObject{{restorationPathKey(), **path}}) : QJsonValue(QJsonValue::Null);
  }
  if (const auto* url = std::any_cast<QUrl>(&value)) {
    return QJsonObject{{restorationURLKey(), url->toString(QUrl::FullyEncoded)}};
  }
  if (const auto* tab = std::any_cast<WorkspaceTab>(&value)) return QJsonObject{{restorationTabKey(), tab->encoded()}};
  if (const auto* tab = std::any_cast<std::optional<WorkspaceTab>>(&value)) {
    return *tab ? QJsonValue(QJsonObject{{restorationTabKey(), (*tab)->encoded()}}) : QJsonValue(QJsonValue::Null);
  }
  return QJsonValue(QJsonValue::Null);
}

// The value and the file it needs; nothing for a value that is not one of the above.
std::optional<std::pair<std::any, QString>> decodedValue(const QJsonValue& value) {
  // Null and missing are valid: the pair is present but holds an empty value and no required file,
  // so the window is restored without a value. Returning nullopt instead drops the whole entry.
  if (value.isNull() || value.isUndefined()) return std::pair<std::any, QString>{};
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  // encodedValue() writes exactly one key, which names the kind of value; with more or fewer the
  // kind would be unclear.
  if (object.size() != 1) return std::nullopt;
  const QString key = object.constBegin().key();
  const QJsonValue inner = object.constBegin().value();
  if (key == restorationTabKey()) {
    if (!inner.isObject()) return std::nullopt;
    auto tab = WorkspaceTab::decode(inner.toObject());
    if (!tab) return std::nullopt;
    // The workspace's root folder is the file this window needs, so restoreNext() passes over the
    // entry when the folder no longer exists.
    const QString root = tab.value().root.toLocalFile();
    return std::pair<std::any, QString>{tab.value(), root};
  }
  if (!inner.isString()) return std::nullopt;
  if (key == restorationDraftKey()) {
    // A draft needs a well-formed id. It names no required file, so restoreNext() does not check
    // for one.
    if (QUuid(inner.toString()).isNull()) return std::nullopt;
    return std::pair<std::any, QString>{UntitledDraft{inner.toString()}, QString()};
  }
  if (key == restorationDocumentKey() || key == restorationPathKey()) {
    // The path serves twice, as the presented value and as the file that must still exist.
    return std::pair<std::any, QString>{inner.toString(), inner.toString()};
  }
  if (key == restorationURLKey()) {
    const QUrl url(inner.toString(), QUrl::StrictMode);
    // Strict parsing suits the fully encoded text that encodedValue() writes. Only local files
    // pass, because the existence check needs a path on disk.
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    return std::pair<std::any, QString>{url, url.toLocalFile()};
  }
  return std::nullopt;
}

QJsonObject encodedStorage(const QHash<QString, QVariant>& storage) {
  QJsonObject object;
  for (auto it = storage.cbegin(); it != storage.cend(); ++it) {
    // Only values stored as exactly bool or QString are written, the two types decodedWindow()
    // reads back; an entry of another type is left out rather than converted.
    if (it->metaType() == QMetaType::fromType<bool>()) {
      object.insert(it.key(), it->toBool());
    } else if (it->metaType() == QMetaType::fromType<QString>()) {
      object.insert(it.key(), it->toString());
    }
  }
  return object;
}

QJsonObject encodedWindow(const RestorableWindow& window, const QJsonValue& value) {
  QJsonObject object{{QStringLiteral("scene"), window.sceneIdentifier},
                     {QStringLiteral("value"), value},
                     {QStringLiteral("storage"), encodedStorage(window.storage)}};
  // Optional parts are written only when they say something. Without a geometry the window keeps
  // the frame it is given on restoring, and a missing "maximized" reads as false.
  if (!window.geometry.isEmpty()) {
    object.insert(QStringLiteral("geometry"), QJsonObject{{QStringLiteral("x"), window.geometry.x()},
                                                          {QStringLiteral("y"), window.geometry.y()},
                                                          {QStringLiteral("width"), window.geometry.width()},
                                                          {QStringLiteral("height"), window.geometry.height()}});
  }
  if (window.maximized) object.insert(QStringLiteral("maximized"), true);
  return object;
}

std::optional<int> restorationInteger(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // Only whole numbers pass: 12.0 becomes 12, while 12.5 is cut to 12, differs from the original
  // and gives nothing.
  if (number != static_cast<double>(static_cast<int>(number))) return std::nullopt;
  return static_cast<int>(number);
}

std::optional<RestorableWindow> decodedWindow(const QJsonValue& value, QString* requiredFile) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  RestorableWindow window;
  window.sceneIdentifier = object.value(QStringLiteral("scene")).toString();
  // The scene identifier is the one text an entry cannot do without. Storage, geometry and the
  // maximized flag may be missing, and the window still comes back.
  if (window.sceneIdentifier.isEmpty()) return std::nullopt;
  const auto presented = decodedValue(object.value(QStringLiteral("value")));
  if (!presented) return std::nullopt;
  window.presentedValue = presented->first;
  *requiredFile = presented->second;
  const QJsonObject storage = object.value(QStringLiteral("storage")).toObject();
  for (auto it = storage.constBegin(); it != storage.constEnd(); ++it) {
    if (it->isBool()) window.storage.insert(it.key(), it->toBool());
    if (it->isString()) window.storage.insert(it.key(), it->toString());
  }
  // The frame is taken whole or not at all: one missing or fractional number, or a width or height
  // of zero or less, leaves the geometry empty, and place() then does not move the window.
  const QJsonObject geometry = object.value(QStringLiteral("geometry")).toObject();
  const auto x = restorationInteger(geometry, QStringLiteral("x"));
  const auto y = restorationInteger(geometry, QStringLiteral("y"));
  const auto width = restorationInteger(geometry, QStringLiteral("width"));
  const auto height = restorationInteger(geometry, QStringLiteral("height"));
  if (x && y && width && height && *width > 0 && *height > 0) window.geometry = QRect(*x, *y, *width, *height);
  window.maximized = object.value(QStringLiteral("maximized")).toBool();
  return window;
}

// `geometry` where it is when enough of it lies on a screen; otherwise
// moved (and shrunk when larger) onto the primary screen.
QRect onScreen(const QRect& geometry) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (const QScreen* screen : screens) {
    const QRect shared = screen->availableGeometry().intersected(geometry);
    // Each screen is tested by itself; overlaps are not added up. On an available area 1920 wide
    // starting at 0, an 800 wide window at x 1880 shares 40 and stays, while at x 1890 it shares
    // 30 and fails. Taking the smaller of the margin and the window's own size lets a window under
    // 40 pass when it is wholly visible.
    if (shared.width() >= std::min(visibleMargin, geometry.width()) &&
        shared.height() >= std::min(visibleMargin, geometry.height())) {
      return geometry;
    }
  }
  // Without a primary screen there is nothing to move onto, so the frame is returned as stored.
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return geometry;
  const QRect area = primary->availableGeometry();
  // Each side is limited separately: 2000 by 900 on an area of 1920 by 1040 becomes 1920 by 900,
  // then is centred.
  QRect moved(QPoint(), geometry.size().boundedTo(area.size()));
  moved.moveCenter(area.center());
  return moved;
}

// The window's tab identity, from whichever "….tabIdentity" key its storage holds.
std::optional<QUuid> storedTabIdentity(const platform::SceneWindow& window) {
  const QHash<QString, QVariant>& values = window.sceneStorage().values();
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    if (!it.key().endsWith(QLatin1String(".tabIdentity"))) continue;
    // A text that is not a UUID parses to a null id, so the search goes on to the next matching
    // key.
    const QUuid id(it->toString());
    if (!id.isNull()) return id;
  }
  return std::nullopt;
}

// The open windows as the file keeps them, front to back.
QJsonArray encodedOpenWindows() {
  QJsonArray windows;
  for (platform::SceneWindow* window : platform::WindowEnvironment::shared().windows()) {
    // A closing window must not come back at the next start, and one without a frame has no
    // geometry to record.
    if (window->isClosing() || !window->frame()) continue;
    const std::optional<QJsonValue> value = encodedValue(*window);
    if (!value) continue;  // an untitled document
    RestorableWindow entry;
    entry.sceneIdentifier = window->sceneIdentifier();
    entry.storage = window->sceneStorage().values();
    const platform::WindowFrame* frame = window->frame();
    entry.maximized = frame->isMaximized();
    // For a maximized or full-screen window the frame's current geometry is the screen's, so the
    // normal one is stored and the window can return to its former size. Full screen itself is not
    // recorded: such a window comes back in its normal frame.
    entry.geometry = entry.maximized || frame->isFullScreen() ? frame->normalGeometry() : frame->geometry();
    windows.append(encodedWindow(entry, *value));
  }
  return windows;
}

}  // namespace

QString WindowRestoration::didFinishRestoringWindowsNotification() {
  return QStringLiteral("ApplicationDidFinishRestoringWindows");
}

QString WindowRestoration::defaultFilePath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // An unset variable reads as empty and fails the same test as a relative path, so both fall back
  // to the folder under home.
  if (!state.startsWith(QLatin1Char('/'))) state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QLatin1Char('/') + platform::applicationIdentifier() + QStringLiteral("/windows.json");
}

WindowRestoration& WindowRestoration::shared() {
  static WindowRestoration restoration(defaultFilePath());
  return restoration;
}

WindowRestoration::WindowRestoration(const QString& filePath, QObject* parent) : QObject(parent), filePath_(filePath) {
  Q_ASSERT(platform::isMainThread());
  // Made first, so that it outlives a restoration made on first use.
  platform::Scheduler::instance();
  platform::WindowEnvironment& environment = platform::WindowEnvironment::shared();
  connect(&environment, &platform::WindowEnvironment::windowsChanged, this, &WindowRestoration::track);
  connect(&environment, &platform::WindowEnvironment::frameAdded, this, &WindowRestoration::track);
  closeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::SceneWindow::willCloseNotification(), nullptr, [self = QPointer(this)](const platform::Notification&) {
        if (self) self->scheduleSave();
      });
  // Picks up the windows that were open before the signals were connected, and schedules a first
  // save.
  track();
}

WindowRestoration::~WindowRestoration() {
  platform::NotificationCenter::defaultCenter().removeObserver(closeObserver_);
  // The pending save would call into this object, so it must not outlive it.
  platform::Scheduler::instance().cancel(this, restorationSaveKey());
}

WindowRestoration::RegistrationCheck& WindowRestoration::registrationCheck() {
  static RegistrationCheck check;
  return check;
}

void WindowRestoration::setRegistrationCheck(RegistrationCheck check) { registrationCheck() = std::move(check); }

// --- Saving

std::optional<QList<WindowRestoration::Queued>> WindowRestoration::readQueued(const QString& filePath) {
  // Nothing is returned when the file as a whole is unusable: unreadable, not a JSON object, of
  // another version or without a window array. A file that merely lists no windows gives an empty
  // list, so callers can tell the two apart.
  const platform::FileResult<QByteArray> bytes = platform::readWholeFile(filePath, true);
  if (!bytes) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes.value(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject root = document.object();
  // A missing or fractional version compares unequal too, so such a file is rejected like one of
  // another version.
  if (restorationInteger(root, QStringLiteral("version")) != fileVersion) return std::nullopt;
  const QJsonValue windows = root.value(QStringLiteral("windows"));
  if (!windows.isArray()) return std::nullopt;
  QList<Queued> list;
  for (const QJsonValue& each : windows.toArray()) {
    Queued queued;
    // An entry this version cannot read is left out; the others come back.
    std::optional<RestorableWindow> window = decodedWindow(each, &queued.requiredFile);
    if (!window) continue;
    queued.window = std::move(*window);
    // The entry is kept as it stood in the file, so that save() can write it back unchanged while
    // its window is still waiting to be made.
    queued.stored = each.toObject();
    list.append(std::move(queued));
  }
  return list;
}

std::optional<QList<RestorableWindow>> WindowRestoration::read(const QString& filePath) {
  const std::optional<QList<Queued>> queued = readQueued(filePath);
  if (!queued) return std::nullopt;
  QList<RestorableWindow> list;
  for (const Queued& each : *queued) list.append(each.window);
  return list;
}

// The open windows go through the file's own encoding and back, so the list holds what read()
// would give after a save, without the values the file cannot hold.
QList<RestorableWindow> WindowRestoration::openWindows() {
  QList<RestorableWindow> list;
  for (const QJsonValue& each : encodedOpenWindows()) {
    QString requiredFile;
    if (std::optional<RestorableWindow> window = decodedWindow(each, &requiredFile)) list.append(std::move(*window));
  }
  return list;
}

// Writes through writes_.sync instead of async, for callers that need the file written before they
// go on. After suspendForTermination() it does nothing.
void WindowRestoration::saveNow() { save(true); }

void WindowRestoration::save(bool waits) {
  Q_ASSERT(platform::isMainThread());
  // This save covers whatever the scheduled one was for. Cancelling also frees the key, so the
  // next change schedules a new save.
  platform::Scheduler::instance().cancel(this, restorationSaveKey());
  if (suspended_) return;
  // The windows are read here, on the main thread. The write below carries only the path and the
  // finished bytes, so it touches no window and no member.
  QJsonArray windows = encodedOpenWindows();
  // Quitting in the middle of a restoration keeps the windows not yet made, behind the others.
  for (auto it = queue_.crbegin(); it != queue_.crend(); ++it) windows.append(it->stored);
  const QJsonObject root{{QStringLiteral("version"), fileVersion}, {QStringLiteral("windows"), windows}};
  // The write syncs the file and its folder: milliseconds of waiting for the
  // disk that a key arriving meanwhile would wait for too.
  auto write = [path = filePath_, bytes = QJsonDocument(root).toJson(QJsonDocument::Compact)] {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
      qWarning("Cannot create %s for the open windows", qPrintable(folder));
      return;
    }
    if (!platform::writeAtomically(path, bytes)) qWarning("Cannot save the open windows to %s", qPrintable(path));
  };
  if (waits) {
    writes_.sync(std::move(write));
  } else {
    writes_.async(std::move(write));
  }
}

// From here on both save() and scheduleSave() return early, so windows closing during the quit
// cannot shrink the list in the file. A last saveNow() therefore has to come before this call.
void WindowRestoration::suspendForTermination() {
  Q_ASSERT(platform::isMainThread());
  suspended_ = true;
  platform::Scheduler::instance().cancel(this, restorationSaveKey());
}

void WindowRestoration::scheduleSave() {
  // While windows are being restored, their many changes schedule nothing; postWhenRegistered()
  // schedules a save at the end.
  if (suspended_ || restoring_) return;
  platform::Scheduler& scheduler = platform::Scheduler::instance();
  // Coalesced: the first change of a burst sets the time of the write.
  if (scheduler.isPending(this, restorationSaveKey())) return;
  scheduler.performAfter(this, restorationSaveKey(), saveDelaySeconds, platform::RunMode::common,
                         [this] { save(false); });
}

void WindowRestoration::track() {
  // A window is registered before a frame shows it, and a frame is added
  // before it holds its window: both lists are walked, so a change of a
  // window's state is written while the application runs, not only at quit.
  platform::WindowEnvironment& environment = platform::WindowEnvironment::shared();
  for (platform::SceneWindow* window : environment.sceneWindows()) watch(window);
  for (platform::SceneWindow* window : environment.windows()) watch(window);
  scheduleSave();
}

void WindowRestoration::watch(platform::SceneWindow* window) {
  // The frame is handled before the check for known windows, because a window is often seen first
  // without a frame, or may get another one later. The two sets keep repeated calls from
  // connecting anything twice.
  if (platform::WindowFrame* frame = window->frame(); frame && !frames_.contains(frame)) {
    frames_.insert(frame);
    frame->installEventFilter(this);
    // The pointer serves only as a key here. If it stayed in the set, a new frame at the same
    // address would be taken for one already watched.
    connect(frame, &QObject::destroyed, this, [this, frame] { frames_.remove(frame); });
  }
  if (watched_.contains(window)) return;
  watched_.insert(window);
  connect(window, &QObject::destroyed, this, [this, window] { watched_.remove(window); });
  connect(&window->sceneStorage(), &platform::SceneStorage::changed, this, &WindowRestoration::scheduleSave);
  connect(window, &platform::SceneWindow::presentedValueChanged, this, &WindowRestoration::scheduleSave);
  // A document saved under a new name changes its window's title.
  connect(window, &platform::SceneWindow::titleChanged, this, &WindowRestoration::scheduleSave);
}

bool WindowRestoration::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
      // The change is only noted; the event goes on to the frame as usual.
      scheduleSave();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// --- Restoring

void WindowRestoration::restoreWindows(Factory factory) {
  Q_ASSERT(platform::isMainThread());
  // One restoration at a time: starting another would replace the factory and the queue under the
  // running one.
  Q_ASSERT(!restoring_);
  factory_ = std::move(factory);
  restoring_ = true;
  posted_ = false;
  restored_.clear();
  // scheduleSave() holds back only new saves while restoring; one scheduled earlier would still
  // run in the middle.
  platform::Scheduler::instance().cancel(this, restorationSaveKey());
  queue_.clear();
  // An unreadable file leaves the queue empty. restoreNext() then finishes at once, and the
  // notification is posted all the same.
  if (const std::optional<QList<Queued>> stored = readQueued(filePath_)) {
    // The file's A, B, C, front to back, becomes the queue C, B, A, so C is made first and A last,
    // ending in front. save() walks the queue backwards for the file's order: after C is made, it
    // writes C, A, B.
    for (const Queued& each : *stored) queue_.prepend(each);  // back to front
  }
  restoreNext();
}

// Makes the windows one by one. Each answer from the factory leads back here, either directly or
// after the new window's first paint, until the queue is empty.
void WindowRestoration::restoreNext() {
  // The factory answered before returning. Setting the flag lets the loop below go on by itself,
  // so a long list does not nest one call per window, and finishRestoring() cannot clear factory_
  // while it is still running.
  if (inFactory_) {
    resumeAfterFactory_ = true;
    return;
  }
  while (!queue_.isEmpty()) {
    const Queued queued = queue_.takeFirst();
    // An entry whose file or folder is gone has already left the queue, so the next save drops it
    // for good.
    if (!queued.requiredFile.isEmpty() && !QFileInfo::exists(queued.requiredFile)) continue;
    const RestorableWindow& entry = queued.window;
    // Shared by all copies of the callback, so that only the first answer counts. A second one
    // would place the window again and advance the queue twice.
    auto answered = std::make_shared<bool>(false);
    const QPointer<WindowRestoration> self = this;
    resumeAfterFactory_ = false;
    inFactory_ = true;
    factory_(entry, [self, entry, answered](platform::SceneWindow* window) {
      if (*answered || !self) return;
      *answered = true;
      self->place(window, entry);
      // The next window is made once this one has drawn its first frame:
      // each shows its page at once instead of waiting, black, for the rest.
      platform::WindowFrame* frame = window && !window->isClosing() ? window->frame() : nullptr;
      // A hidden or missing frame has no paint to wait for, and after the last window nothing is
      // left to hold back; both cases go on at once.
      if (frame && frame->isVisible() && !self->queue_.isEmpty()) {
        platform::afterFirstPaint(
            *frame,
            [self] {
              if (self) self->restoreNext();
            },
            restorationPaintWaitMs);
      } else {
        self->restoreNext();
      }
    });
    inFactory_ = false;
    // A factory that answers later resumes the restoration itself.
    if (!resumeAfterFactory_) return;
  }
  finishRestoring();
}

// Each path must call `made`, with null when no window came of the entry: restoreNext() waits for
// that answer, and without it the remaining windows would not be made.
void WindowRestoration::restoreDocumentWindow(AppDocumentController& controller, const RestorableWindow& entry,
                                              Made made) {
  if (const auto* draft = std::any_cast<UntitledDraft>(&entry.presentedValue)) {
    // The number is kept as text in the window's storage; a missing or unreadable one becomes 0.
    const int number = entry.storage.value(AppDocumentController::untitledNumberKey()).toString().toInt();
    AppDocument* document = controller.restoreDraft(draft->id, number);
    if (document) controller.makeWindows(*document);
    platform::SceneWindow* window = document ? document->windows().value(0) : nullptr;
    // The stored values can only be set once makeWindows() has created the window, and are set
    // before `made`, so they are in place when place() shows it.
    if (window) window->sceneStorage().setValues(entry.storage);
    made(window);
    return;
  }
  const auto* path = std::any_cast<QString>(&entry.presentedValue);
  if (!path) {
    made(nullptr);
    return;
  }
  // The answer to open() may come after the controller is gone, so it is held weakly and checked
  // there.
  const QPointer<AppDocumentController> held = &controller;
  controller.open(*path, false, [held, storage = entry.storage, made](AppDocument* document, bool, const auto&) {
    // A document that already has a window gets no second one. Answering null also keeps place()
    // from moving or raising the window that is there.
    if (!held || !document || !document->windows().isEmpty()) {
      made(nullptr);
      return;
    }
    held->makeWindows(*document);
    platform::SceneWindow* window = document->windows().value(0);
    if (window) window->sceneStorage().setValues(storage);
    made(window);
  });
}

void WindowRestoration::place(platform::SceneWindow* window, const RestorableWindow& entry) {
  // The factory may answer with no window at all. Such an answer is not recorded, so the
  // notification does not wait for it.
  if (!window || window->isClosing()) return;
  restored_.append(window);
  if (platform::WindowFrame* frame = window->frame(); frame && !entry.geometry.isEmpty()) {
    // The normal frame is set before maximizing, so that leaving the maximized state returns the
    // window to it.
    frame->setGeometry(onScreen(entry.geometry));
    if (entry.maximized) frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
  }
  // Shown back to front: the last one made ends in front.
  window->makeKeyAndOrderFront();
}

void WindowRestoration::finishRestoring() {
  restoring_ = false;
  // Lets go of whatever the factory captured; restoreWindows() brings a new one each time.
  factory_ = {};
  const QPointer<WindowRestoration> self = this;
  // Windows register for tab restoration on a turn after they appear.
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self] {
    // 5000 / 20 gives 250 polls, 20 ms apart.
    if (self) self->postWhenRegistered(registrationWaitMs / registrationPollMs);
  });
}

// True once no restored window is left to wait for. Windows that are gone, closing, without a
// chosen folder or without a stored tab identity are passed over, since waiting for them would
// only use up the whole time.
bool WindowRestoration::everyWindowRegistered() const {
  const RegistrationCheck& custom = registrationCheck();
  for (const QPointer<platform::SceneWindow>& window : restored_) {
    if (!window || window->isClosing()) continue;
    // A workspace window without a folder registers only once the user chooses one.
    const auto* screen = dynamic_cast<const WorkspaceScreen*>(window->contentWidget());
    if (screen && !screen->effectiveRoot()) continue;
    const std::optional<QUuid> id = storedTabIdentity(*window);
    if (!id) continue;
    // The replaced check is asked when one is set, otherwise the shared tab restoration.
    const bool registered = custom ? custom(*id) : NativeTabRestoration::shared().isRegistered(*id);
    if (!registered) return false;
  }
  return true;
}

void WindowRestoration::postWhenRegistered(int attemptsLeft) {
  // Keeps the notification to one per restoration; restoreWindows() clears the mark.
  if (posted_) return;
  // With no attempts left the registrations are no longer looked at, so one window that does not
  // register delays the notification but cannot prevent it.
  if (attemptsLeft > 0 && !everyWindowRegistered()) {
    const QPointer<WindowRestoration> self = this;
    QTimer::singleShot(registrationPollMs, this, [self, attemptsLeft] {
      if (self) self->postWhenRegistered(attemptsLeft - 1);
    });
    return;
  }
  posted_ = true;
  restored_.clear();
  // Brings the file up to date with the windows that really came back, before observers of the
  // notification run.
  scheduleSave();
  platform::NotificationCenter::defaultCenter().post(didFinishRestoringWindowsNotification());
}

}  // namespace nv
