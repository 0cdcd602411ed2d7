// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a link menu item or a deferred link click was made for: the editor,
// its view, the document, both generations and the whole text. Delivered
// later only while all of it is unchanged
// (NativeTextViewCoordinator::isLinkContextCurrent).
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace nv {

class NativeTextViewCoordinator;
namespace platform {
class TextView;
}

struct LinkContext {
  QPointer<NativeTextViewCoordinator> coordinator;
  QPointer<platform::TextView> textView;
  std::optional<QString> documentId;
  quint64 linkBindingGeneration = 0;
  quint64 parseGeneration = 0;
  QString text;
};

// The data of a link menu item: performs the navigation it was built for.
struct LinkNavigationClosure {
  std::function<void()> perform;
};

}  // namespace nv

Q_DECLARE_METATYPE(nv::LinkNavigationClosure)
