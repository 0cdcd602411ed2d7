// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/updates/UpdateSigning.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QXmlStreamWriter>
#include <memory>

#include "Platform/updates/UpdateFeed.h"

namespace nv::platform {

namespace {

using PrivateKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Signs update items with OpenSSL and writes them as feed XML. Each public function starts from
// the PEM text, which readEd25519PrivateKey parses anew on every call, giving null for anything
// but an Ed25519 private key. signedUpdateFeedItem takes the signed text and the written elements
// from the same item. Failures come back as nullopt.
PrivateKey readEd25519PrivateKey(const QByteArray& pem) {
  // The BIO reads the bytes of `pem` in place without copying them, so `pem` must outlive it.
  const std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
  PrivateKey key(input ? PEM_read_bio_PrivateKey(input.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
  // PEM can hold other key types, such as RSA, which parse just as well.
  if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) key.reset();
  return key;
}

}  // namespace

std::optional<QByteArray> signEd25519(const QByteArray& privateKeyPEM, const QByteArray& message) {
  const PrivateKey key = readEd25519PrivateKey(privateKeyPEM);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The digest argument stays null because Ed25519 does its own hashing; for the same reason the
  // message is signed in one EVP_DigestSign call rather than in pieces.
  if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return std::nullopt;
  }
  QByteArray signature(64, '\0');
  // Goes in as the room in the buffer and comes back as the bytes written; an Ed25519 signature is
  // 64 bytes.
  size_t length = size_t(signature.size());
  if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) != 1 ||
      length != 64) {
    return std::nullopt;
  }
  return signature;
}

std::optional<QByteArray> ed25519PublicKey(const QByteArray& privateKeyPEM) {
  const PrivateKey key = readEd25519PrivateKey(privateKeyPEM);
  QByteArray raw(32, '\0');
  size_t length = size_t(raw.size());
  if (!key || EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
      length != 32) {
    return std::nullopt;
  }
  return raw;
}

std::optional<QByteArray> signedUpdateFeedItem(const QByteArray& privateKeyPEM, const QString& identifier,
                                               const UpdateItem& item) {
  // Signing comes first, so a bad key returns before any XML is written.
  const std::optional<QByteArray> signature = signEd25519(privateKeyPEM, updateEntrySignedText(identifier, item));
  if (!signature) return std::nullopt;
  const QString ns = QString::fromLatin1(updateFeedNamespace);
  QByteArray xml;
  QXmlStreamWriter writer(&xml);
  // Adds line breaks and indentation between elements only, so the text inside each one stays
  // exactly the item's field.
  writer.setAutoFormatting(true);
  // Written before the start element, so the declaration lands on `item` and the elements below
  // use the "nu" prefix instead of a generated one.
  writer.writeNamespace(ns, QStringLiteral("nu"));
  writer.writeStartElement(QStringLiteral("item"));
  writer.writeTextElement(QStringLiteral("title"), item.shortVersion);
  writer.writeTextElement(ns, QStringLiteral("version"), item.version);
  writer.writeTextElement(ns, QStringLiteral("shortVersion"), item.shortVersion);
  writer.writeTextElement(ns, QStringLiteral("architecture"), item.architecture);
  // Left out altogether when the item is not critical.
  if (item.critical) writer.writeTextElement(ns, QStringLiteral("critical"), QStringLiteral("true"));
  writer.writeTextElement(QStringLiteral("link"), item.releasePage);
  writer.writeTextElement(QStringLiteral("description"), item.notes);
  writer.writeStartElement(QStringLiteral("enclosure"));
  writer.writeAttribute(QStringLiteral("url"), item.packageAddress);
  writer.writeAttribute(QStringLiteral("length"), QString::number(item.packageLength));
  writer.writeAttribute(QStringLiteral("type"), QStringLiteral("application/octet-stream"));
  writer.writeAttribute(ns, QStringLiteral("sha256"), item.packageSHA256);
  writer.writeEndElement();
  // The 64 signature bytes become 88 Base64 characters.
  writer.writeTextElement(ns, QStringLiteral("signature"), QString::fromLatin1(signature->toBase64()));
  writer.writeEndElement();
  return xml;
}

}  // namespace nv::platform
