// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts a plugin computes for its "script" fenced blocks: answered at
// once from what is known, while unknown blocks are rendered in the
// background, one at a time, each after a short pause; `onReady` then tells
// the owner, on the main thread, to ask again. At most 48 blocks are known
// and 8 wait: a full renderer renders nothing new until its owner resets it.
// One per owner; main thread only.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "App/pluginpanels/PluginEditorContributions.h"
#include "Platform/async/Task.h"

namespace nv {

namespace async {
class Clock;
}

class PluginScriptFenceRenderer {
 public:
  static constexpr qsizetype maximumSourceBytes = 4096;
  static constexpr qsizetype maximumResults = 48;
  static constexpr qsizetype maximumWaiting = 8;
  static constexpr double pause = 0.2;  // seconds before each render

  // Runs the plugin for one block: plugin id, generation, language, source;
  // nothing when it gives no text.
  using Render = std::function<async::Task<std::optional<QString>>(QString, QUuid, QString, QString)>;

  // One block: equal only when the plugin's generation, the language and
  // the source's bytes are.
  struct Key {
    QUuid generation;
    QString language;
    QByteArray source;  // UTF-8
    friend bool operator==(const Key&, const Key&) = default;
    friend size_t qHash(const Key& key, size_t seed = 0) {
      return qHashMulti(seed, key.generation, key.language, key.source);
    }
  };
  struct Job {
    Key key;
    QString pluginID;
    std::function<void()> onReady;
  };
  struct Result {
    enum class Kind { text, pending, unavailable };
    Kind kind = Kind::pending;
    QString text;  // for `text`
    friend bool operator==(const Result&, const Result&) = default;
  };

  // Renders through `render` (none: every block ends unavailable), pausing
  // on `clock` (none: the continuous clock), which must outlive the
  // renderer and its task.
  explicit PluginScriptFenceRenderer(Render render = {}, async::Clock* clock = nullptr);
  // Stops the background work as a reset does.
  virtual ~PluginScriptFenceRenderer();
  PluginScriptFenceRenderer(const PluginScriptFenceRenderer&) = delete;
  PluginScriptFenceRenderer& operator=(const PluginScriptFenceRenderer&) = delete;

  // The plugin's text for this block when it is known; nothing otherwise. A
  // block not seen before is queued when both tables have room; a source
  // over 4096 UTF-8 bytes never is. One lookup and at most one append.
  virtual std::optional<QString> result(const PluginEditorContributions::Fence& fence, const QString& language,
                                        const QString& source, std::function<void()> onReady);
  // Forgets every result and stops the renders still waiting or running: an
  // answer still awaited is dropped and its `onReady` never called.
  virtual void reset();

  // What is known of a block, for tests and the owner's checks.
  std::optional<Result> resultFor(const Key& key) const;
  qsizetype resultCount() const;
  qsizetype waitingCount() const;
  bool isRendering() const;

 private:
  struct State;
  static async::Task<void> renderWaitingJobs(std::weak_ptr<State> weak, quint64 epoch);

  std::shared_ptr<State> state_;
};

}  // namespace nv
