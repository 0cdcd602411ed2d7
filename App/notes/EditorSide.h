// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an editor window's side column and navigation share: the outline and
// backlinks of the shown document, the editor's proxy, the pending reveal,
// the window showing the editor (not kept alive), the shown file, and a
// generation that moves on whenever the editor's document changes so that
// navigations started before are dropped. Main thread only.
//
// Windows own their side through a shared_ptr; what must not keep a side
// alive (a navigation action, an open request) holds it through
// weak_from_this().
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "App/notes/EditorReveal.h"

namespace nv {

class BacklinksModel;
class EditorReveals;
class MarkdownEditorProxy;
class OutlineModel;
enum class MarkdownLinkOpenTarget;

namespace platform {
class SceneWindow;
}

class EditorSide : public std::enable_shared_from_this<EditorSide> {
 public:
  using Navigate =
      std::function<void(const QString& url, const std::optional<EditorReveal>& reveal, MarkdownLinkOpenTarget target)>;

  EditorSide();
  ~EditorSide();
  EditorSide(const EditorSide&) = delete;
  EditorSide& operator=(const EditorSide&) = delete;

  OutlineModel& outline() const { return *outline_; }
  BacklinksModel& backlinks() const { return *backlinks_; }
  MarkdownEditorProxy& proxy() const { return *proxy_; }
  // What the embedded editor is given to bind.
  const std::shared_ptr<MarkdownEditorProxy>& sharedProxy() const { return proxy_; }
  EditorReveals& reveals() const { return *reveals_; }

  QPointer<platform::SceneWindow> window;
  int navigationGeneration = 0;
  std::optional<QString> fileURL;
  Navigate navigate;

 private:
  const std::unique_ptr<OutlineModel> outline_;
  const std::unique_ptr<BacklinksModel> backlinks_;
  const std::shared_ptr<MarkdownEditorProxy> proxy_;
  const std::unique_ptr<EditorReveals> reveals_;
};

}  // namespace nv
