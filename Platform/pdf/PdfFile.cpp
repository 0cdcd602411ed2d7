// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/pdf/PdfFile.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <vector>

#include "Platform/files/FileWriting.h"

namespace nv::platform {

// The page helpers are handles into pdf. Declared after it, they are destroyed before it.
struct PdfFile::Data {
  QString path;
  QPDF pdf;
  std::vector<QPDFPageObjectHelper> pages;
};

namespace {

// Hands each operator on until QPDF has complained about the stream: what
// follows a syntax error is not reported.
class PdfOperatorScan : public QPDFObjectHandle::ParserCallbacks {
 public:
  // Both arguments are kept by reference, so they must outlive the scan.
  PdfOperatorScan(QPDF& pdf, const std::function<void(QByteArrayView)>& found) : pdf_(pdf), found_(found) {}

  void handleObject(QPDFObjectHandle object) override {
    // terminateParsing throws, so the operator at hand is not reported. QPDF's parser catches that
    // exception itself; the warning left in the list is what makes scanOperators return false.
    if (pdf_.anyWarnings()) terminateParsing();
    if (!object.isOperator()) return;
    const std::string name = object.getOperatorValue();
    found_(QByteArrayView(name.data(), qsizetype(name.size())));
  }
  void handleEOF() override {}

 private:
  QPDF& pdf_;
  const std::function<void(QByteArrayView)>& found_;
};

}  // namespace

PdfFile::PdfFile(std::unique_ptr<Data> data) : d_(std::move(data)) {}
PdfFile::~PdfFile() = default;

std::unique_ptr<PdfFile> PdfFile::open(const QString& path) {
  auto data = std::make_unique<Data>();
  data->path = path;
  // This stops QPDF from printing warnings but still collects them, and scanOperators depends on
  // the collected list.
  data->pdf.setSuppressWarnings(true);
  try {
    data->pdf.processFile(QFile::encodeName(path).toStdString().c_str());
    data->pages = QPDFPageDocumentHelper(data->pdf).getAllPages();
  } catch (const std::exception&) {
    return nullptr;
  }
  // getWarnings also empties the list. Problems that QPDF could work around while opening are
  // dropped here and do not fail the open.
  data->pdf.getWarnings();
  return std::unique_ptr<PdfFile>(new PdfFile(std::move(data)));
}

const QString& PdfFile::path() const { return d_->path; }

int PdfFile::pageCount() const { return int(d_->pages.size()); }

std::optional<QRectF> PdfFile::mediaBox(int page) const {
  Q_ASSERT(page >= 0 && page < pageCount());
  try {
    QPDFObjectHandle box = d_->pages[size_t(page)].getMediaBox();
    if (!box.isRectangle()) return std::nullopt;
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    // The y axis of PDF points up, so top() of the result is the lower edge of the page.
    return QRectF(QPointF(r.llx, r.lly), QPointF(r.urx, r.ury)).normalized();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool PdfFile::scanOperators(int page, const std::function<void(QByteArrayView name)>& operatorFound) const {
  Q_ASSERT(page >= 0 && page < pageCount());
  // Discards warnings left by earlier calls; a stale one would end the scan at its first object
  // and make it return false.
  d_->pdf.getWarnings();
  try {
    PdfOperatorScan scan(d_->pdf, operatorFound);
    d_->pages[size_t(page)].parseContents(&scan);
  } catch (const std::exception&) {
    d_->pdf.getWarnings();
    return false;
  }
  // Syntax errors and undecodable data may surface as warnings rather than exceptions, so an empty
  // list is part of success.
  return d_->pdf.getWarnings().empty();
}

bool PdfFile::prependContent(int page, const QByteArray& bytes) {
  Q_ASSERT(page >= 0 && page < pageCount());
  try {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&d_->pdf, bytes.toStdString());
    // The true puts the new stream ahead of the existing ones. Since it runs first, graphics state
    // it changes and does not restore carries over into the page's own content.
    d_->pages[size_t(page)].addPageContents(stream, true);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::optional<QString> PdfFile::information(const QByteArray& key) const {
  try {
    QPDFObjectHandle info = d_->pdf.getTrailer().getKey("/Info");
    if (!info.isDictionary()) return std::nullopt;
    QPDFObjectHandle value = info.getKey(key.toStdString());
    if (!value.isString()) return std::nullopt;
    return QString::fromStdString(value.getUTF8Value());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool PdfFile::setInformation(const QByteArray& key, const QString& value) {
  try {
    QPDFObjectHandle trailer = d_->pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // An /Info that is missing or no dictionary is replaced by an empty one. It is made an
    // indirect object because the PDF format requires the trailer to refer to it that way.
    if (!info.isDictionary()) {
      info = d_->pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      trailer.replaceKey("/Info", info);
    }
    // info is a handle to the shared dictionary, so this changes the document itself and a later
    // information call sees it.
    info.replaceKey(key.toStdString(), QPDFObjectHandle::newUnicodeString(value.toStdString()));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::optional<QByteArray> PdfFile::bytes() {
  try {
    QPDFWriter writer(d_->pdf);
    writer.setOutputMemory();
    writer.write();
    // The writer's buffer is available once write has finished. The QByteArray copies it, so the
    // result does not depend on the writer.
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

FileResult<void> PdfFile::write(const QString& path) {
  // The whole file is built in memory before the target is touched. A failure here leaves `path`
  // as it was, and QPDF, which reads objects from its source on demand, has finished reading if
  // `path` is that source.
  const std::optional<QByteArray> content = bytes();
  if (!content) return FileError::file(FileErrorCode::fileWriteUnknown, path);
  return writeAtomically(path, *content);
}

}  // namespace nv::platform
