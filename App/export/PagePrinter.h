// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns a finished export page (the HTML text of ExportPage::html) into a
// PDF file or a printout: the page loads into an off-screen web view as wide
// as the paper's printable width, then the engine writes it as a PDF into a
// private temporary folder. An export's finishing step checks, repaints and
// writes it to the chosen file; a printout, after the print panel, is that
// same PDF at the paper chosen there, written to the panel's file or handed
// to the chosen print queue. Main thread only.
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "App/export/ExportError.h"
#include "Platform/graphics/Color.h"

class QWidget;

namespace nv {

namespace platform {
class WebPage;
}

class PagePrinter : public QObject {
  Q_OBJECT

 public:
  using Completion = std::function<void(const std::optional<ExportError>&)>;

  // One print job: the page written as a PDF file at this layout.
  struct Operation {
    QPageLayout layout;
    QString pdfPath;
  };

  // A view `width` points wide and 800 high.
  explicit PagePrinter(double width, QObject* parent = nullptr);
  ~PagePrinter() override;

  // The printers whose run has not ended. The set owns them: a printer
  // leaves it (and is deleted on a later turn) when its run ends.
  static QList<const PagePrinter*> activePrinters();

  // Evaluated in the loaded page before a PDF export: true when the body
  // shows a visible character or holds an image, SVG, rule, table,
  // preformatted block or input; false otherwise; null without a body.
  static QString contentProbeScript();
  // Evaluated in the loaded page for the PDF's title: the text of its first
  // heading, white space collapsed, else the page's own title.
  static QString titleScript();

  // A copy of `setup` with the 54-point margins of every run.
  static QPageLayout printLayout(QPageLayout setup);
  // The paper width less both margins, in points: the view's width.
  static double printableWidth(const QPageLayout& layout);
  // Where a printout's panel goes: `given`, else the key window, whichever
  // is visible first, else the first visible window; none when nothing shows.
  static QWidget* printWindow(QWidget* given);

  // Loads `html`; `done` gets the first outcome only.
  void load(const QString& html, Completion done);
  // Runs `operation`. With a window, it runs under a window-modal
  // "Printing…" progress with Cancel: a cancelled run reports failure once
  // the engine is done with the file. `done` gets whether it succeeded, on
  // a later main turn.
  void run(const Operation& operation, QWidget* window, std::function<void(bool success)> done);
  // Cancels the run as its progress's Cancel does.
  void cancel();
  // The completions of load and run: each takes its waiting completion out
  // before calling it, so a second outcome does nothing.
  void resumeLoad(const std::optional<ExportError>& failure);
  void resumePrint(bool success);

  // Writes `html` as a PDF to `saveTo`, or without a destination prints it
  // through the print panel over `printWindow(window)`. `background`: the
  // look's page colour, painted under every page of a PDF. The PDF's title
  // is the page's (titleScript). `completion` gets the export's failure, if
  // any; a printout that is cancelled, fails or has no window reports none.
  // The destination is written last, after every check, and kept as it was
  // on failure; a cancelled printout writes nothing.
  static void printHTML(const QString& html, const std::optional<QString>& saveTo, QWidget* window,
                        const std::optional<platform::Color>& background, Completion completion);
  // The same with another content probe (tests).
  static void printHTML(const QString& html, const std::optional<QString>& saveTo, QWidget* window,
                        const std::optional<platform::Color>& background, const QString& probe, Completion completion);

  // The page; none when the web engine could not be loaded.
  platform::WebPage* webView() const { return webView_.get(); }

 private:
  std::unique_ptr<platform::WebPage> webView_;
  Completion loaded_;
  std::function<void(bool)> printed_;
  bool cancelled_ = false;
  // The "Printing…" progress; a child of the document's window, which may close first.
  QPointer<QWidget> progress_;
};

}  // namespace nv
