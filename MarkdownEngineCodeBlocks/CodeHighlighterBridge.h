// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's code highlighter: colours fenced code by language and theme
// through highlight.js, follows the light and dark appearance when asked to,
// and keeps typing in long code blocks cheap.
//
// Exact results and failures are cached per theme, language and code. A long
// block (1500 UTF-16 units or more) edited near a recent exact result gets at
// once that result patched to the new text (foreground colours only), while
// the newest text per theme and language is highlighted exactly on a serial
// background queue, cached and announced by a notification whose object is
// the bridge and whose user info "code" holds the code.
//
// A turn that has spent its share (4 ms of the main thread's processor
// time) highlighting for the editor, or
// that brings another note into an editor, answers further uncached code
// with nothing and colours it on later turns, a share a turn, each block
// announced like a background result.
//
// Every operation is called on the main thread. Loading highlight.js starts
// with the bridge on the thread pool, and the first request waits for it;
// a bridge made to answer at once (`waitsForLoading` false) answers
// highlight() with nothing until it has loaded, then announces the update
// notification without "code": every code block is worth highlighting again.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "MarkdownEngine/services/EditorServices.h"
#include "Platform/graphics/Color.h"
#include "Platform/text/AttributedString.h"

class QTimer;

namespace nv {

namespace notificationname {
// Posted after each appearance change, once the theme follows it; no object.
inline constexpr QStringView markdownEngineHighlighterDidChangeAppearance =
    u"MarkdownEngineHighlighterDidChangeAppearance";
// Posted when a background exact highlighting has finished.
inline constexpr QStringView markdownEngineHighlighterDidUpdate = u"MarkdownEngineHighlighterDidUpdate";
}  // namespace notificationname

class CodeHighlighterBridge final : public QObject, public SyntaxHighlighter {
 public:
  // What the bridge needs of a highlighting engine; one instance is used by
  // one thread at a time.
  class Renderer {
   public:
    virtual ~Renderer() = default;
    // Switches to the theme's style sheet; false (the previous one stays)
    // when it cannot be read.
    virtual bool useTheme(const QString& theme) = 0;
    // The coloured code; none when it cannot be highlighted. Without a
    // language the engine detects one.
    virtual std::optional<platform::AttributedString> highlight(const QString& code,
                                                                const std::optional<QString>& language) = 0;
  };
  // Makes a renderer, or none when it cannot; called on any thread.
  using RendererFactory = std::function<std::unique_ptr<Renderer>()>;
  // Renderers on highlight.js and the shipped style sheets.
  static RendererFactory tokenHighlightRenderers();

  // Long code: at least this many UTF-16 units.
  static constexpr qsizetype longCodeLength = 1500;
  // The most changed units on either side that a patch bridges.
  static constexpr qsizetype patchableChange = 512;
  // How many exact results of long code are kept for patching.
  static constexpr int recentLimit = 8;

  // Absent backgrounds are clear. Returns at once.
  CodeHighlighterBridge(QString lightTheme, QString darkTheme, bool autoSwitchAppearance,
                        std::optional<platform::Color> lightBackground, std::optional<platform::Color> darkBackground,
                        QStringList preferredFontNames, RendererFactory makeRenderer = tokenHighlightRenderers(),
                        bool waitsForLoading = true);
  ~CodeHighlighterBridge() override;

  // The first preferred font installed under exactly that family name, else
  // the system's fixed font; regular weight, at `size` points.
  QFont codeFont(double size) override;
  // The background of the appearance in force.
  platform::Color backgroundColor() override;
  // May answer long code with a patched approximation (see above), and
  // nothing before highlight.js has loaded when the bridge does not wait.
  std::optional<platform::AttributedString> highlight(const QString& code,
                                                      const std::optional<QString>& language) override;
  // Sets each language not handed over before up on the pool (highlight.js
  // compiles a language's rules on its first use), one at a time; a
  // highlight asked meanwhile waits for the language being set up.
  void prepareLanguages(const QStringList& languages) override;
  // Spends the turn's share: the rest of this turn's new code waits.
  void deferNewCodeThisTurn() override;
  // The most processor time of the main thread one turn spends highlighting
  // before the rest of its new code waits for later turns (its own time, so
  // that a busy machine defers no more than a quiet one).
  static constexpr std::chrono::nanoseconds defaultTurnShare = std::chrono::milliseconds(4);
  void setTurnShare(std::chrono::nanoseconds share);
  // Never approximates and never queues background work.
  std::optional<platform::AttributedString> highlightExactly(const QString& code,
                                                             const std::optional<QString>& language);
  // Forgets results, failures and recent results; languages found
  // unsupported stay so.
  void clearCache();

  // The appearance notification with appearance switching, else none.
  std::optional<QString> appearanceDidChangeNotification() const override;
  std::optional<QString> highlightDidUpdateNotification() const override;

  // The theme in force.
  QString currentTheme() const;

 private:
  struct State;
  struct BackgroundRequest;
  std::optional<platform::AttributedString> request(const QString& code, const std::optional<QString>& language,
                                                    bool exact);
  void synchroniseTheme();
  void didLoad();
  bool isDark() const;
  void remember(const QString& code, const platform::AttributedString& result, const QString& recentKey);
  std::optional<platform::AttributedString> patched(const QString& code, const QString& recentKey) const;
  static void runInBackground(const std::weak_ptr<State>& weakState, const BackgroundRequest& request,
                              const QPointer<CodeHighlighterBridge>& bridge);
  void complete(const BackgroundRequest& request, bool current, const std::optional<platform::AttributedString>& result,
                bool fellBack);
  // The code in `language`, else detected (`fellBack` then set); none when
  // neither works.
  static std::optional<platform::AttributedString> highlightWith(Renderer& renderer, const QString& code,
                                                                 const std::optional<QString>& language,
                                                                 bool& fellBack);
  // Counts main-thread highlighting against the turn's share.
  void spend(qint64 nanoseconds);
  // Leaves the code for a later turn, which highlights it, caches it and
  // announces it.
  void defer(BackgroundRequest request);
  void highlightDeferred();

  std::shared_ptr<State> state_;
  QTimer* deferredTimer_ = nullptr;  // made with the first deferred code
};

}  // namespace nv
