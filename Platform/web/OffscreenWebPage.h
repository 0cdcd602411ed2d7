#pragma once
// One page of the off-screen web engine (OffscreenWeb's profile), held in a
// web view that is never shown by itself: page scripts off, nothing but
// its own bytes and data URLs loaded, and no navigation after its own load.
// Each call's completion runs once, with the first outcome. Main thread only.
#include <QByteArray>
#include <QObject>
#include <QPageLayout>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "Platform/web/WebPageError.h"

class QPrinter;
class QWidget;

namespace nv::platform {

class OffscreenWebPage : public QObject {
  Q_OBJECT

 public:
  // The render process ended while the page loaded.
  struct RenderProcessEnded {
    bool operator==(const RenderProcessEnded&) const = default;
  };
  using LoadFailure = std::variant<WebPageError, RenderProcessEnded>;

  explicit OffscreenWebPage(QSize viewSize, QObject* parent = nullptr);
  ~OffscreenWebPage() override;

  // Loads `html` (UTF-8); none once it has loaded.
  void load(const QByteArray& html, std::function<void(const std::optional<LoadFailure>&)> done);
  // The value of `script` run in the application's own script world; page
  // scripts stay off. An error or a value the engine cannot hand over is an
  // invalid QVariant.
  void evaluate(const QString& script, std::function<void(const QVariant&)> done);
  // Writes the page as a PDF file; whether that succeeded.
  void printToPdf(const QString& path, const QPageLayout& layout, std::function<void(bool)> done);
  // Prints the page on `printer`, which must outlive the call; whether that succeeded.
  void print(QPrinter* printer, std::function<void(bool)> done);

  // The page's own title.
  QString title() const;
  // The view, for tests.
  QWidget* view() const;

 private:
  struct Data;
  std::unique_ptr<Data> d_;
};

}  // namespace nv::platform
