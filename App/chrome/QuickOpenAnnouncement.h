// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spoken announcement of a document as the Open Quickly list and the
// "[[" completion list move onto it: its name, then ", " and its folder when
// it has one. Spoken through the speech service only while a screen reader
// runs: on this desktop an announcement nobody asked for would be read out
// loud to everyone. Main thread only.
#include <QString>
#include <functional>

#include "Editor/workspace/WorkspaceFile.h"

namespace nv {

QString documentAnnouncement(const WorkspaceFile& file);
void announceDocument(const WorkspaceFile& file);

// While set, every announcement goes to `recorder` instead, whether or not a
// screen reader runs; an empty function restores speaking. For tests.
void setDocumentAnnouncementRecorder(std::function<void(const QString& text)> recorder);

}  // namespace nv
