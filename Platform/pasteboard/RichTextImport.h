#pragma once
// Rich text from HTML, loaded into a text document that reads nothing from
// outside: images and style sheets it does not hold as resources stay empty.
#include <QByteArray>
#include <QTextDocument>
#include <memory>

namespace nv::platform::richtextimport {

// The document of UTF-8 `html`. "<del>" is read as struck-out text, like
// "<s>".
std::unique_ptr<QTextDocument> documentFromHTML(const QByteArray& html);

}  // namespace nv::platform::richtextimport
