/*
 * Decodes HTML as UTF-8, rewrites del tags as s tags and parses the result in a QTextDocument
 * subclass whose loadResource returns nothing, so resources the markup refers to are not fetched.
 */
#include "Platform/pasteboard/RichTextImport.h"

#include <QRegularExpression>
#include <QString>

namespace nv::platform::richtextimport {
namespace {

class DetachedTextDocument final : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

const QRegularExpression& deletedTextTag() {
  // The word boundary spares longer names such as "delta". The captured slash keeps closing tags
  // closing, and attributes are dropped.
  static const QRegularExpression pattern(QStringLiteral("<(/?)del\\b[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

}  // namespace

std::unique_ptr<QTextDocument> documentFromHTML(const QByteArray& html) {
  QString text = QString::fromUtf8(html);
  text.replace(deletedTextTag(), QStringLiteral("<\\1s>"));
  auto document = std::make_unique<DetachedTextDocument>();
  document->setHtml(text);
  return document;
}

}  // namespace nv::platform::richtextimport
