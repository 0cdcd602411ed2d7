// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PDF files for the PDF tests, made with QPDF from content-stream text (the
// standard Helvetica font as F1, so text needs no installed font), and the
// poppler tools that read them back as another reader would.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace nv::testing {

struct PdfFixturePage {
  QByteArray content;
  QSizeF size = {612, 792};
  // The content as the data of a Flate stream, for a stream that cannot be decoded.
  bool flate = false;
};

inline std::string pdfFixturePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A PDF of the pages, uncompressed; zero pages make a file without any.
inline void writeFixturePdf(const QString& path, const std::vector<PdfFixturePage>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper document(pdf);
  for (const PdfFixturePage& page : pages) {
    QPDFObjectHandle object = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
        "/Encoding /WinAnsiEncoding >> >> >> >>"));
    object.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(
                                       QPDFObjectHandle::Rectangle(0, 0, page.size.width(), page.size.height())));
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, page.content.toStdString());
    if (page.flate) stream.replaceDict(QPDFObjectHandle::parse("<< /Filter /FlateDecode >>"));
    object.replaceKey("/Contents", stream);
    document.addPage(QPDFPageObjectHelper(object), false);
  }
  QPDFWriter writer(pdf, pdfFixturePath(path).c_str());
  writer.setStreamDataMode(qpdf_s_preserve);
  writer.write();
}

// Gives the file a title, an author, and a link to `uri` over the top left
// of the last page.
inline void addFixtureLinkAndInformation(const QString& path, const QString& title, const QString& author,
                                         const QString& uri) {
  QPDF pdf;
  pdf.processFile(pdfFixturePath(path).c_str());
  QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
  info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(author.toStdString()));
  pdf.getTrailer().replaceKey("/Info", info);
  QPDFObjectHandle link = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [0 700 200 790] /Border [0 0 0] >>"));
  QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /URI >>");
  action.replaceKey("/URI", QPDFObjectHandle::newString(uri.toStdString()));
  link.replaceKey("/A", action);
  QPDFPageObjectHelper last = QPDFPageDocumentHelper(pdf).getAllPages().back();
  last.getObjectHandle().replaceKey("/Annots", QPDFObjectHandle::newArray({link}));
  const std::string temporary = pdfFixturePath(path + QStringLiteral(".tmp"));
  QPDFWriter(pdf, temporary.c_str()).write();
  QFile::remove(path);
  QFile::rename(path + QStringLiteral(".tmp"), path);
}

// The URIs of the links on each page.
inline std::vector<QStringList> fixtureLinkURIs(const QString& path) {
  QPDF pdf;
  pdf.processFile(pdfFixturePath(path).c_str());
  std::vector<QStringList> pages;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QStringList uris;
    for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations("/Link")) {
      QPDFObjectHandle action = annotation.getObjectHandle().getKey("/A");
      if (action.isDictionary() && action.getKey("/URI").isString())
        uris << QString::fromStdString(action.getKey("/URI").getUTF8Value());
    }
    pages.push_back(uris);
  }
  return pages;
}

// A poppler tool's exit code, standard output and error; none where the
// tool is not installed (poppler-utils, which scripts/setup-deps installs).
struct PopplerOutput {
  int exitCode = -1;
  QString output;
  QString errors;
};
inline std::optional<PopplerOutput> runPoppler(const QString& tool, const QStringList& arguments) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) return std::nullopt;
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000)) return PopplerOutput{};
  return PopplerOutput{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                       QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace nv::testing
