#pragma once
// The panel of one plugin run: a sheet on the run's window that shows, one
// after another, the parameter form, the running state, the plugin's text
// or report, a change preview, a message, proposed workspace writes or a
// network request, and answers each with the user's next event. This form
// draws nothing yet: it keeps its content and the calls made, and a show
// waits until answer() or close(). present() goes through a replaceable
// factory, so tests put a scripted panel in its place. Main thread only.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Editor/plugins/PluginNetworkAccess.h"
#include "Editor/plugins/PluginParameters.h"
#include "Editor/plugins/PluginScope.h"
#include "Editor/plugins/PluginWorkspaceAccessWrites.h"
#include "Platform/async/OneShot.h"
#include "Platform/async/Task.h"

namespace nv {

namespace platform {
class SceneWindow;
}

class PluginForm;

class PluginNativePanel {
 public:
  enum class Mode { text, report };

  struct Event {
    enum class Kind { submit, insert, replace, apply, back, runAgain, cancel };
    Kind kind = Kind::cancel;
    // What the form's fields hold; only with `submit`.
    PluginParameters parameters{};
    bool operator==(const Event&) const = default;
  };

  struct Model {
    enum class Content { form, text, report, preview, message, workspaceWrites, network, running, closed };
    Content content = Content::running;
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

  explicit PluginNativePanel(Presentation presentation) : presentation_(std::move(presentation)) {}
  virtual ~PluginNativePanel() = default;
  PluginNativePanel(const PluginNativePanel&) = delete;
  PluginNativePanel& operator=(const PluginNativePanel&) = delete;

  // Makes the panel of a run and begins it on `window`.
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

  // Each shows its content and gives the next event; `submit` carries the
  // form's parameters.
  async::Task<Event> showForm(const PluginForm& form);
  async::Task<Event> showText(const QString& text);
  async::Task<Event> showPreview(const QString& text, bool canGoBack);
  async::Task<Event> showMessage(const QString& text, bool canRunAgain);
  async::Task<Event> showWorkspaceWrites(const QList<PluginWorkspaceAccess::Review>& reviews);
  async::Task<Event> showNetworkRequest(const PluginNetworkAccess::Approval& approval);
  void setRunning();
  // Closes the panel: `closed`, no cancel action, and a waiting show
  // answers `cancel`.
  void close();

  // Answers the show that waits, if one does; false when none does.
  bool answer(Event event);
  bool isWaiting() const { return waiting_.has_value(); }

 protected:
  // Called as each content shows, with the text it shows (empty for the
  // form, the running state and the lists); a drawn or scripted panel
  // overrides it.
  virtual void didShow(Model::Content content, const QString& text);
  virtual void didClose() {}

 private:
  async::Task<Event> show(Model::Content content, QString text);

  Presentation presentation_;
  Model model_;
  std::optional<async::OneShot<Event>> waiting_;
};

}  // namespace nv
