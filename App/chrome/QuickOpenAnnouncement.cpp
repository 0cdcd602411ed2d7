// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/QuickOpenAnnouncement.h"

#include "Platform/accessibility/ScreenReaderStatus.h"
#include "Platform/accessibility/SpokenAnnouncement.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Turns a document into a line of text and sends it to one place: the recorder when one is set,
// else the speech service if a screen reader runs. The recorder lives in a function-local static
// shared by its setter and announceDocument. A file named “Plan” in the folder “Notes” reads
// “Plan, Notes”.
std::function<void(const QString&)>& documentAnnouncementRecorder() {
  static std::function<void(const QString&)> recorder;
  return recorder;
}

}  // namespace

QString documentAnnouncement(const WorkspaceFile& file) {
  const QString folder = file.folder();
  return folder.isEmpty() ? file.name() : file.name() + QStringLiteral(", ") + folder;
}

void announceDocument(const WorkspaceFile& file) {
  Q_ASSERT(platform::isMainThread());
  const QString text = documentAnnouncement(file);
  if (const auto& recorder = documentAnnouncementRecorder()) {
    recorder(text);
    return;
  }
  if (platform::ScreenReaderStatus::shared().isEnabled()) platform::speakAnnouncement(text);
}

void setDocumentAnnouncementRecorder(std::function<void(const QString& text)> recorder) {
  documentAnnouncementRecorder() = std::move(recorder);
}

}  // namespace nv
