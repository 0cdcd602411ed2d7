// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/export/PagePrinter.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QSet>
#include <QUuid>
#include <QVariant>
#include <cerrno>

#include "App/export/PDFFinishing.h"
#include "App/export/PrinterQueue.h"
#include "Platform/graphics/FontFamilies.h"
#include "Platform/print/SharedPageSetup.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/web/WebPage.h"
#include "Platform/webloader/WebEngineLoader.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/FirstPaint.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

using platform::FileError;
using platform::FileErrorCode;
using platform::WebPage;

namespace {

// Each export or printout is one chain of callbacks. printHTML adopts a PagePrinter and calls
// load, then exportLoadedPage or printLoadedPage carries on through script evaluations and run.
// Live printers sit in one shared set, and a path that calls the completion releases its printer
// first. The engine's PDF goes into an ExportFolder that the callbacks share, so a chosen
// destination is touched only in the last step, by finishPDFExport.
constexpr double printMargin = 54;
// Printing starts at most this long after the progress shows when no paint comes.
constexpr int printProgressPaintWait = 300;

// A function-local static, built on first use and shared by the functions that adopt, release and
// list printers.
QSet<PagePrinter*>& runningPrinters() {
  static QSet<PagePrinter*> printers;
  return printers;
}

// A new printer in the set; the application object holds it until its run
// ends. Printers still running when the application quits go first, while
// the web profile their pages belong to is still there.
PagePrinter* adoptPrinter(double width) {
  // The quit handler is connected once, with the first printer; it looks the set up when it runs,
  // so later printers are covered too.
  static bool quitHooked = false;
  if (!quitHooked) {
    quitHooked = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
      // values() makes a copy to walk, because each destructor takes its printer out of the set
      // and would otherwise change it during the loop.
      for (PagePrinter* running : runningPrinters().values()) delete running;
    });
  }
  auto* printer = new PagePrinter(width, QCoreApplication::instance());
  runningPrinters().insert(printer);
  return printer;
}

// Only the call that still finds the printer in the set schedules its deletion, so a second
// release does nothing. The lookup compares the pointer and never follows it. deleteLater keeps
// the printer alive while the callback that ended the run returns through it.
void releasePrinter(PagePrinter* printer) {
  if (runningPrinters().remove(printer)) printer->deleteLater();
}

// The temporary folder of one PDF export: named by a new UUID in the user's
// temporary folder, readable by its owner alone, removed with its contents.
class ExportFolder {
 public:
  static platform::FileResult<std::shared_ptr<ExportFolder>> make() {
    const QString path = QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // mkdir fails when the name already exists, so a folder made earlier by someone else is never
    // adopted. The mode 0700 is set at creation, which leaves no moment when others could read the
    // folder.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) return FileError::posix(errno, path);
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<ExportFolder>(new ExportFolder(path));
  }
  // Covers runs that end without their finish closure, such as printers deleted at quit: the
  // folder goes when the last callback holding it is destroyed.
  ~ExportFolder() { remove(); }
  ExportFolder(const ExportFolder&) = delete;
  ExportFolder& operator=(const ExportFolder&) = delete;

  QString outputFile() const { return QDir(path_).filePath(QStringLiteral("Export.pdf")); }
  // A failure to remove it is passed over.
  void remove() {
    // The check matters because QDir takes an empty path as the current directory, which would
    // then be removed. Clearing path_ afterwards makes the destructor's second call do nothing.
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
    path_.clear();
  }

 private:
  explicit ExportFolder(QString path) : path_(std::move(path)) {}
  QString path_;
};

// Judges the top-level window that holds the widget, so a child widget may be passed; null counts
// as not shown.
bool isShown(QWidget* window) { return window && window->window()->isVisible(); }

// The rest of a PDF export once the page has loaded.
void exportLoadedPage(PagePrinter* printer, const QPageLayout& layout, const QString& saveTo,
                      const std::optional<platform::Color>& background, const QString& probe,
                      const PagePrinter::Completion& completion) {
  auto made = ExportFolder::make();
  if (!made) {
    releasePrinter(printer);
    completion(ExportError(made.error()));
    return;
  }
  const std::shared_ptr<ExportFolder> folder = made.value();
  // The common end of an export after its folder exists: the temporary files go first, then the
  // printer, and the completion comes last.
  auto finish = [printer, folder, completion](const std::optional<ExportError>& outcome) {
    folder->remove();
    releasePrinter(printer);
    completion(outcome);
  };
  // The probe runs before printing. A true answer makes finishPDFExport refuse a PDF without
  // visible content; a false one lets a page that is meant to be blank through.
  printer->webView()->evaluate(probe, [printer, layout, saveTo, background, folder, finish](const QVariant& flag) {
    // The engine answers null, other values and a thrown error alike.
    if (flag.typeId() != QMetaType::Bool) {
      finish(ExportError(PDFExportError::load));
      return;
    }
    const bool expectContent = flag.toBool();
    printer->webView()->evaluate(PagePrinter::titleScript(), [printer, layout, saveTo, background, folder,
                                                              expectContent, finish](const QVariant& title) {
      // Without a window there is no progress and so no Cancel button.
      printer->run({layout, folder->outputFile()}, nullptr,
                   [folder, saveTo, background, expectContent, finish, title = title.toString()](bool success) {
                     if (!success) {
                       finish(ExportError(FileError::file(FileErrorCode::fileWriteUnknown, QString())));
                       return;
                     }
                     // The information goes into the temporary file, so a failure here ends the
                     // export before the destination has been touched.
                     const auto described = writePDFDocumentInfo(folder->outputFile(), pdfDocumentInfo(title));
                     if (!described) {
                       finish(ExportError(described.error()));
                       return;
                     }
                     const auto finished = finishPDFExport(folder->outputFile(), saveTo, background, expectContent);
                     finish(finished ? std::nullopt : std::optional<ExportError>(ExportError(finished.error())));
                   });
    });
  });
}

// A printout's PDF to where the panel sent it: its file, written as a PDF
// export on white is, or its print queue. Failures are not reported.
void deliverPrintout(const QString& pdf, const QPrinter& paper, const QString& title) {
  const PDFDocumentInfo info = pdfDocumentInfo(title);
  if (!writePDFDocumentInfo(pdf, info)) return;
  if (paper.outputFormat() == QPrinter::PdfFormat) {
    if (paper.outputFileName().isEmpty()) return;
    // No background and no expected content: nothing is painted, and a blank printout is accepted
    // as long as its file has pages.
    const auto written = finishPDFExport(pdf, paper.outputFileName(), std::nullopt, false);
    if (!written) qWarning("The printout could not be written: %s", qPrintable(failureDescription(written.error())));
    return;
  }
  if (const std::optional<QString> refused = submitToQueue(pdf, printerJob(paper, info.title))) {
    qWarning("The print queue %s refused the printout: %s", qPrintable(paper.printerName()), qPrintable(*refused));
  }
}

// The rest of a printout once the page has loaded: the print panel, then
// the page as a PDF at the paper chosen there, delivered.
void printLoadedPage(PagePrinter* printer, const QPageLayout& layout, QWidget* given,
                     const PagePrinter::Completion& completion) {
  auto made = ExportFolder::make();
  if (!made) {
    releasePrinter(printer);
    completion(std::nullopt);
    return;
  }
  const std::shared_ptr<ExportFolder> folder = made.value();
  // Every outcome of a printout ends here, with no error for the completion.
  auto finish = [printer, folder, completion] {
    folder->remove();
    releasePrinter(printer);
    completion(std::nullopt);
  };
  // Held weakly, since the window can close while the panel is open or the title is being read.
  const QPointer<QWidget> window = PagePrinter::printWindow(given);
  if (!window) {
    finish();
    return;
  }
  // Shared with the callbacks, because the panel's answer arrives through one and the choices are
  // read again at delivery.
  auto paper = std::make_shared<QPrinter>(QPrinter::HighResolution);
  // Gives the panel the current page setup to start from.
  paper->setPageLayout(layout);
  platform::Dialogs::shared().beginPrintPanel(
      window, paper.get(), [printer, paper, window, folder, finish](bool accepted) {
        if (!accepted || !window) {
          finish();
          return;
        }
        // The paper and orientation chosen in the panel, with the page's margins.
        const QPageLayout chosen = PagePrinter::printLayout(paper->pageLayout());
        // The title is read before run so that it can travel with the delivery callback. If the
        // window closes in the meantime, window.data() is null and run prints without a progress.
        printer->webView()->evaluate(PagePrinter::titleScript(),
                                     [printer, paper, window, folder, chosen, finish](const QVariant& title) {
                                       printer->run({chosen, folder->outputFile()}, window.data(),
                                                    [paper, folder, finish, title = title.toString()](bool success) {
                                                      if (success) deliverPrintout(folder->outputFile(), *paper, title);
                                                      finish();
                                                    });
                                     });
      });
}

}  // namespace

PagePrinter::PagePrinter(double width, QObject* parent)
    : QObject(parent), webView_(platform::WebEngineLoader::makePage(QSize(qRound(width), 800))) {}

PagePrinter::~PagePrinter() {
  // Needed when the printer is deleted directly, as at quit; after releasePrinter the entry is
  // already gone.
  runningPrinters().remove(this);
  // The progress is a child of the document's window, not of the printer, so it must be deleted
  // here. If the window has already taken it along, the pointer is null and the delete does
  // nothing.
  delete progress_.data();
}

QList<const PagePrinter*> PagePrinter::activePrinters() {
  QList<const PagePrinter*> printers;
  for (PagePrinter* printer : runningPrinters()) printers.append(printer);
  return printers;
}

// Zero-width characters count as invisible: a body holding only U+200B and spaces fails the text
// test and depends on the element search. Boolean() turns the element found, or null, into true or
// false, since exportLoadedPage takes any answer that is not a bool as a load failure.
QString PagePrinter::contentProbeScript() {
  return QStringLiteral(
      "document.body && (/[^\\p{White_Space}\\p{Default_Ignorable_Code_Point}]/u.test(document.body.innerText)\n"
      "    || Boolean(document.body.querySelector('img[src], svg, hr, table, pre, input')))");
}

// Only the first heading is tried. "Plan", a line break and "2030" become "Plan 2030"; a heading
// with nothing but white space gives an empty string, which is falsy, so document.title is used.
QString PagePrinter::titleScript() {
  return QStringLiteral(
      "(() => { const heading = document.body && document.body.querySelector('h1, h2, h3, h4, h5, h6');\n"
      "  return (heading && heading.innerText.replace(/\\s+/g, ' ').trim()) || document.title; })()");
}

QPageLayout PagePrinter::printLayout(QPageLayout setup) {
  // The unit comes first because setMargins reads its numbers in the layout's current unit.
  // Full-page mode precedes the margins too, as standard mode refuses margins below the paper's
  // minimum.
  setup.setUnits(QPageLayout::Point);
  setup.setMode(QPageLayout::FullPageMode);
  setup.setMargins(QMarginsF(printMargin, printMargin, printMargin, printMargin));
  return setup;
}

// US Letter upright is 612 points wide, which leaves 612 - 54 - 54 = 504. The units are passed
// explicitly, so a layout kept in millimetres gives the same result.
double PagePrinter::printableWidth(const QPageLayout& layout) {
  const QMarginsF margins = layout.margins(QPageLayout::Point);
  return layout.fullRect(QPageLayout::Point).width() - margins.left() - margins.right();
}

QWidget* PagePrinter::printWindow(QWidget* given) {
  platform::WindowEnvironment& environment = platform::WindowEnvironment::shared();
  QWidget* key = environment.keyWindow();
  for (QWidget* window : {given, key}) {
    if (isShown(window)) return window->window();
  }
  for (platform::SceneWindow* window : environment.windows()) {
    if (isShown(window)) return window->window();
  }
  return nullptr;
}

void PagePrinter::load(const QString& html, Completion done) {
  loaded_ = std::move(done);
  if (!webView_) {
    const QString reason = platform::WebEngineLoader::loadError();
    // Reported on a later main turn, so the completion does not run inside load; the printer may
    // be gone by then, hence the weak pointer.
    platform::Scheduler::mainAsync([printer = QPointer<PagePrinter>(this), reason] {
      if (!printer) return;
      printer->resumeLoad(ExportError(platform::WebPageError{
          QStringLiteral("WebEngineModule"), 0,
          QCoreApplication::translate("PagePrinter", "The web engine could not be started: %1").arg(reason)}));
    });
    return;
  }
  webView_->load(html.toUtf8(), [this](const std::optional<WebPage::LoadFailure>& failure) {
    if (!failure) {
      // A WebPageError is passed on with its details; the other kinds of load failure become the
      // plain load error.
      resumeLoad(std::nullopt);
    } else if (const auto* error = std::get_if<platform::WebPageError>(&*failure)) {
      resumeLoad(ExportError(*error));
    } else {
      resumeLoad(ExportError(PDFExportError::load));
    }
  });
}

void PagePrinter::run(const Operation& operation, QWidget* window, std::function<void(bool success)> done) {
  printed_ = std::move(done);
  // Clears a cancel left from an earlier run, which would make this one report failure.
  cancelled_ = false;
  if (window) {
    // The progress's own Cancel button, in the user's language.
    auto* progress = new QProgressDialog(window->window());
    progress->setLabelText(QCoreApplication::translate("PagePrinter", "Printing…"));
    // An equal minimum and maximum give a busy indicator, as the engine reports no page progress
    // here.
    progress->setRange(0, 0);
    // With closing and resetting by itself turned off, the dialog goes when cancel or resumePrint
    // removes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setWindowModality(Qt::WindowModal);
    // Without this the dialog would hold back for its default four seconds.
    progress->setMinimumDuration(0);
    connect(progress, &QProgressDialog::canceled, this, &PagePrinter::cancel);
    progress->show();
    progress_ = progress;
  }
  // May run well after run has returned, once the progress has painted, so it holds the printer
  // weakly.
  const auto print = [printer = QPointer<PagePrinter>(this), operation] {
    if (!printer) return;
    // The outcome arrives on the next main turn, after the engine's own callback has unwound.
    printer->webView_->printToPdf(operation.pdfPath, operation.layout, [printer](bool success) {
      platform::Scheduler::mainAsync([printer, success] {
        // Checked again, since the printer can be deleted between the engine's callback and this
        // turn.
        if (printer) printer->resumePrint(success);
      });
    });
  };
  // The progress is on screen before the engine takes the main thread.
  if (progress_) {
    platform::afterFirstPaint(*progress_, print, printProgressPaintWait);
  } else {
    print();
  }
}

// Only marks the run; resumePrint turns the mark into a failure later. The dialog is deleted later
// because its own canceled signal is what usually leads here.
void PagePrinter::cancel() {
  cancelled_ = true;
  // The engine cannot stop a PDF it has begun: the run ends when it is done.
  if (progress_) progress_->deleteLater();
}

void PagePrinter::resumeLoad(const std::optional<ExportError>& failure) {
  if (auto loaded = std::exchange(loaded_, nullptr)) loaded(failure);
}

void PagePrinter::resumePrint(bool success) {
  // Removed before the completion runs, so the progress is gone when delivery starts; after a
  // cancel it may already be null.
  delete progress_.data();
  // A PDF that the engine finished after a cancel still counts as a failure, so it is not
  // delivered.
  if (auto printed = std::exchange(printed_, nullptr)) printed(success && !cancelled_);
}

void PagePrinter::printHTML(const QString& html, const std::optional<QString>& saveTo, QWidget* window,
                            const std::optional<platform::Color>& background, Completion completion) {
  printHTML(html, saveTo, window, background, contentProbeScript(), std::move(completion));
}

void PagePrinter::printHTML(const QString& html, const std::optional<QString>& saveTo, QWidget* window,
                            const std::optional<platform::Color>& background, const QString& probe,
                            Completion completion) {
  // The engine draws a character no installed face has as nothing at all:
  // the log says which, and what to install.
  if (const QList<uint> missing = platform::fontfamilies::uncoveredCharacters(html).toUcs4(); !missing.isEmpty()) {
    // The count covers all missing characters but the list stops at 40: with 100 missing, the
    // message says 100 and shows the first 40.
    qWarning(
        "The page shows %lld characters blank, which no installed font has: %s (install a font that has them, "
        "such as fonts-noto-cjk for Chinese, Japanese and Korean)",
        static_cast<long long>(missing.size()),
        qPrintable(QString::fromUcs4(missing.constData(), std::min<qsizetype>(missing.size(), 40))));
  }
  // Read once, so the width of the view and the layout of an export's PDF come from the same page
  // setup.
  const QPageLayout layout = printLayout(platform::SharedPageSetup::current());
  PagePrinter* printer = adoptPrinter(printableWidth(layout));
  // Loading takes several turns, and the window may close before it ends.
  const QPointer<QWidget> given = window;
  printer->load(
      html, [printer, layout, saveTo, given, background, probe, completion](const std::optional<ExportError>& failure) {
        if (failure) {
          releasePrinter(printer);
          completion(failure);
        } else if (saveTo) {
          exportLoadedPage(printer, layout, *saveTo, background, probe, completion);
        } else {
          printLoadedPage(printer, layout, given, completion);
        }
      });
}

}  // namespace nv
