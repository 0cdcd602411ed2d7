// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The panel of one plugin run: a sheet on the run's window that shows, one
// after another, the parameter form, the running state, the plugin's text
// or report, a change preview, a message, proposed workspace writes or a
// network request, and answers each with the user's next event.
//
// One caller waits at a time: each show puts its content into the model and
// suspends the caller until a button's event (handle()), answer() or
// close() resumes it, exactly once; after an answer the sheet shows the
// running state. Closing, by the caller, by the user (Escape, "Cancel",
// "Close", the window's close button) or by the window closing, answers a
// waiting caller `cancel`; only the user's closing calls `onCancel` first.
// A panel destroyed while a caller waits answers it `cancel` on a later main
// turn. present() goes through a replaceable factory, so tests put a
// scripted panel in its place; the built-in one begins its sheet on the
// run's window. Main thread only.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "Editor/plugins/PluginForm.h"
#include "Editor/plugins/PluginNetworkAccess.h"
#include "Editor/plugins/PluginParameters.h"
#include "Editor/plugins/PluginScope.h"
#include "Editor/plugins/PluginWorkspaceAccessWrites.h"
#include "Platform/async/OneShot.h"
#include "Platform/async/Task.h"
#include "Platform/runtime/Observation.h"

namespace nv {

namespace platform {
class SceneWindow;
}

class PluginPanelSheet;

class PluginNativePanel : public std::enable_shared_from_this<PluginNativePanel> {
 public:
  enum class Mode { text, report };

  struct Event {
    enum class Kind { submit, insert, replace, apply, back, runAgain, cancel };
    Kind kind = Kind::cancel;
    // What the form's fields hold; only with `submit`.
    PluginParameters parameters{};
    bool operator==(const Event&) const = default;
  };

  // What the sheet shows and how the views hand back the user's actions.
  // The first six fields are fixed; `content`, `copied` and the three
  // callbacks are observed. Assigning `content`, `action`, `copy` or
  // `authorizeCopy` always tells observers, an equal value included;
  // assigning `copied` only when it changes.
  class Model : public platform::ObservableObject {
   public:
    // Exactly one case at a time, with what that case shows.
    struct Content {
      enum class Case { form, text, report, preview, message, workspaceWrites, network, running, closed };
      // The cases by name, so `Content::running` reads as a content.
      static constexpr Case form = Case::form;
      static constexpr Case text = Case::text;
      static constexpr Case report = Case::report;
      static constexpr Case preview = Case::preview;
      static constexpr Case message = Case::message;
      static constexpr Case workspaceWrites = Case::workspaceWrites;
      static constexpr Case network = Case::network;
      static constexpr Case running = Case::running;
      static constexpr Case closed = Case::closed;

      struct Preview {
        QString text;  // the proposed change as the caller prepared it for reading
        bool canGoBack = false;
      };
      struct Message {
        QString text;
        bool canRunAgain = false;
      };
      // `text` and `report` carry a QString.
      using Payload = std::variant<std::monostate, PluginForm, QString, Preview, Message,
                                   QList<PluginWorkspaceAccess::Review>, PluginNetworkAccess::Approval>;

      // A case without its payload: `running` and `closed`, or a case named for comparison.
      Content(Case kind = Case::running) : kind(kind) {}  // NOLINT(google-explicit-constructor)
      Content(Case kind, Payload payload) : kind(kind), payload(std::move(payload)) {}

      // The payload as `T`, or null when the case carries none of that type.
      template <class T>
      const T* get() const {
        return std::get_if<T>(&payload);
      }

      Case kind;
      Payload payload;

      friend bool operator==(const Content& content, Case kind) { return content.kind == kind; }
    };

    Model(QString name, PluginScope scope, bool hasSelection, Mode mode, std::optional<QString> workspaceName,
          std::optional<QString> permissionSummary);

    platform::ObservationRegistrar& registrar() { return registrar_; }

    const QString& name() const { return name_; }
    PluginScope scope() const { return scope_; }
    bool hasSelection() const { return hasSelection_; }
    Mode mode() const { return mode_; }
    const std::optional<QString>& workspaceName() const { return workspaceName_; }
    const std::optional<QString>& permissionSummary() const { return permissionSummary_; }

    const Content& content() const { return content_.get(); }
    void setContent(Content content);
    // Whether the last use of the copy button succeeded.
    bool copied() const { return copied_.get(); }
    void setCopied(bool copied);
    // Hands a user action to the panel; absent once the panel has closed.
    const std::function<void(const Event&)>& action() const { return action_.get(); }
    void setAction(std::function<void(const Event&)> action);
    // Copies the whole result or report; answers whether it did.
    const std::function<bool()>& copy() const { return copy_.get(); }
    void setCopy(std::function<bool()> copy);
    // Whether selected text may be copied at this moment.
    const std::function<bool()>& authorizeCopy() const { return authorizeCopy_.get(); }
    void setAuthorizeCopy(std::function<bool()> authorizeCopy);

    // Calls `action` with `event` when there is one: every button's one path.
    void send(const Event& event) const;

   private:
    const QString name_;
    const PluginScope scope_;
    const bool hasSelection_;
    const Mode mode_;
    const std::optional<QString> workspaceName_;
    const std::optional<QString> permissionSummary_;

    platform::ObservationRegistrar registrar_{this};
    platform::Observed<Content> content_{registrar_, QStringLiteral("content")};
    platform::Observed<bool> copied_{registrar_, QStringLiteral("copied"), false};
    platform::Observed<std::function<void(const Event&)>> action_{registrar_, QStringLiteral("action")};
    platform::Observed<std::function<bool()>> copy_{registrar_, QStringLiteral("copy")};
    platform::Observed<std::function<bool()>> authorizeCopy_{registrar_, QStringLiteral("authorizeCopy")};
  };

  // What the run hands the panel it presents.
  struct Presentation {
    QString name;
    PluginScope scope = PluginScope::document;
    bool hasSelection = false;
    QPointer<platform::SceneWindow> window;
    Mode mode = Mode::text;
    std::optional<QString> workspaceName;
    std::optional<QString> permissionSummary;
    // Copy the output; whether copying may happen now. Each answers whether it did.
    std::function<bool()> copy;
    std::function<bool()> authorizeCopy;
    std::function<void()> onCancel;
  };
  using Factory = std::function<std::shared_ptr<PluginNativePanel>(const Presentation&)>;

  // A panel with no sheet yet (present() begins the built-in one's).
  explicit PluginNativePanel(Presentation presentation);
  virtual ~PluginNativePanel();
  PluginNativePanel(const PluginNativePanel&) = delete;
  PluginNativePanel& operator=(const PluginNativePanel&) = delete;

  // Makes the panel of a run and begins its sheet on `window`. Without a
  // window, or on one that already shows a sheet, the panel is closed at
  // once, so its shows answer `cancel`.
  static std::shared_ptr<PluginNativePanel> present(const QString& name, PluginScope scope, bool hasSelection,
                                                    platform::SceneWindow* window, Mode mode,
                                                    std::optional<QString> workspaceName,
                                                    std::optional<QString> permissionSummary,
                                                    std::function<bool()> copy, std::function<bool()> authorizeCopy,
                                                    std::function<void()> onCancel);
  // Replaces how present() makes panels (none: the built-in panel again).
  static void setFactory(Factory factory);

  const Presentation& presentation() const { return presentation_; }
  const Model& model() const { return model_; }
  Model& model() { return model_; }

  // Each shows its content and gives the next event; `submit` carries the
  // form's parameters.
  async::Task<Event> showForm(const PluginForm& form);
  async::Task<Event> showText(const QString& text);
  async::Task<Event> showPreview(const QString& text, bool canGoBack);
  async::Task<Event> showMessage(const QString& text, bool canRunAgain);
  async::Task<Event> showWorkspaceWrites(const QList<PluginWorkspaceAccess::Review>& reviews);
  async::Task<Event> showNetworkRequest(const PluginNetworkAccess::Approval& approval);
  void setRunning();
  // Shows the running state and waits; `onReady` runs once it shows and the
  // caller waits (the caller starts its work there).
  async::Task<Event> showRunning(std::function<void()> onReady);
  // Report mode only, while a caller waits: replace what shows without
  // answering it. Otherwise nothing.
  void updateReport(const QString& text);
  void updateMessage(const QString& text, bool canRunAgain);
  // Closes the panel once: `closed`, no callbacks, no `onCancel`, the sheet
  // ended, and a waiting show answers `cancel`.
  void close();

  // A user's event: "Run Again" only while the message offers it; `cancel`
  // calls `onCancel` and closes; any other answers the waiting show (none
  // waiting: dropped).
  void handle(const Event& event);
  // Answers the show that waits with `event`, if one does (the sheet then
  // shows the running state); false when none does.
  bool answer(Event event);
  bool isWaiting() const { return waiting_.has_value(); }
  // The built-in panel's dialog; null for a panel that shows none.
  PluginPanelSheet* sheet() const;

 protected:
  // Called as each content shows, with the text it shows (empty for the
  // form, the running state and the lists); a drawn or scripted panel
  // overrides it.
  virtual void didShow(Model::Content content, const QString& text);
  virtual void didClose() {}

 private:
  // The one waiting primitive: `cancel` at once for a cancelled task or a
  // closed panel; else shows `content`, calls `onReady` and waits.
  async::Task<Event> next(Model::Content content, QString text, std::function<void()> onReady = {},
                          bool resetsCopied = false);
  // Makes the sheet and begins it on the presentation's window; false when
  // the window is gone or already shows a sheet.
  bool beginSheet();
  // Ends and hides the sheet, if one shows.
  void endSheet();
  void releaseSheet();
  // The sheet's end from outside (its window closing) or its close button:
  // `onCancel`, then close().
  void userClosed();

  Presentation presentation_;
  Model model_;
  std::optional<async::OneShot<Event>> waiting_;
  QPointer<PluginPanelSheet> sheet_;
};

}  // namespace nv
