// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Documents opened from a link in a document window of their own: the
// window is shown as the link asked (in place, as a new tab right after the
// requesting window, or alone), and the requested place reaches the new
// window's editor once that editor has registered for the window. Every
// editor registers its side here with its window. Windows and sides are
// held weakly; a request waits only while the editor that made it still
// shows what it showed then. Main thread only.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "App/notes/EditorReveal.h"
#include "Platform/runtime/DocumentController.h"

namespace nv {

class EditorSide;
enum class MarkdownLinkOpenTarget;

namespace platform {
class SceneWindow;
}

namespace StandaloneEditors {

// One open request.
struct Receipt {
  Receipt(const std::shared_ptr<EditorSide>& source, QString url, std::optional<EditorReveal> reveal);

  // Its source still exists, still has its window and has not navigated since.
  bool isLive() const;

  std::weak_ptr<EditorSide> source;
  int generation = 0;
  QString url;
  std::optional<EditorReveal> reveal;
};

using Failure = std::function<void()>;

// How many more looks a new document gets for its window, and how far apart.
inline constexpr int presentationLooks = 20;
inline constexpr double presentationInterval = 0.05;

// Records `side` as the editor of `window` and hands it a waiting request
// for the document it shows.
void registerSide(const std::shared_ptr<EditorSide>& side, platform::SceneWindow& window);
// Removes the record when it still names `side`.
void forget(const EditorSide& side, const platform::SceneWindow& window);

// Asks the installed document controller for `url`, displayed at once only
// for `currentTab`, and goes on with documentOpened. A request that stops
// being live, or whose window never comes, is abandoned.
void open(const std::shared_ptr<Receipt>& receipt, MarkdownLinkOpenTarget target, platform::SceneWindow* sourceWindow,
          Failure failure = {});
// The controller's answer: `document` null when it could not be opened.
void documentOpened(platform::DocumentController::Document* document, bool wasAlreadyOpen,
                    const std::shared_ptr<Receipt>& receipt, const Failure& failure, MarkdownLinkOpenTarget target,
                    const QPointer<platform::SceneWindow>& sourceWindow);

// A request for `document` will present no window: when the controller
// opened it for that request alone and it still has no window and no
// unsaved edits on the next turn, it is closed, so that no hidden document
// stays open watching its file. A document that was open already stays.
void abandonPresentation(platform::DocumentController::Document* document, bool wasAlreadyOpen);

// The sides and requests by window, for inspection.
std::shared_ptr<EditorSide> editor(const platform::SceneWindow& window);
std::shared_ptr<Receipt> receipt(const platform::SceneWindow& window);

}  // namespace StandaloneEditors

}  // namespace nv
