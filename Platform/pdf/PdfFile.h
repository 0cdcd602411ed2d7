// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A PDF file read with QPDF: its pages, their media boxes and the operators
// of their content streams; content can be put before a page's own, and the
// file written out again with everything else (annotations, document
// information) as it was. Pages are counted from 0. Not thread-safe.
#include <QByteArray>
#include <QByteArrayView>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Platform/files/FileError.h"

namespace nv::platform {

class PdfFile {
 public:
  // The file at `path`; none when it is missing, unreadable or no PDF that
  // QPDF can make sense of.
  static std::unique_ptr<PdfFile> open(const QString& path);
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  const QString& path() const;
  int pageCount() const;

  // The page's media box in points, inherited from the page tree where the
  // page has none, normalised; none when it cannot be read.
  std::optional<QRectF> mediaBox(int page) const;

  // Every operator of the page's content streams in order, operands left
  // out. False when a stream cannot be decoded or holds something that is
  // not content-stream syntax: the scan ends there, after what came before.
  bool scanOperators(int page, const std::function<void(QByteArrayView name)>& operatorFound) const;

  // Adds `bytes` as a content stream of its own, drawn before the page's.
  bool prependContent(int page, const QByteArray& bytes);

  // An entry of the document information ("/Title", "/Author", …) as text;
  // none when it is missing or no string.
  std::optional<QString> information(const QByteArray& key) const;
  // Sets an entry of the document information to `value`, made first
  // when the file has none.
  bool setInformation(const QByteArray& key, const QString& value);

  // The file as it now stands, in full.
  std::optional<QByteArray> bytes();
  // The file as it now stands, replacing `path` atomically.
  FileResult<void> write(const QString& path);

 private:
  struct Data;
  explicit PdfFile(std::unique_ptr<Data> data);
  std::unique_ptr<Data> d_;
};

}  // namespace nv::platform
