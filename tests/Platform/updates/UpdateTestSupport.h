// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the update tests share: a key pair made at test time, items signed
// with it, and feeds made of them.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "Platform/updates/UpdateItem.h"
#include "Platform/updates/UpdateSigning.h"

namespace nv::testing {

// Makes the signed input for the update tests: `make` creates a key pair, `signedTestItem` turns
// an item into signed XML with the private half, and `updateTestFeed` wraps such pieces in an RSS
// document. A failure in key making or signing is not reported but gives empty byte arrays, so
// callers have to check for those.
struct UpdateTestKey {
  QByteArray privatePEM;
  QByteArray publicKey;

  static UpdateTestKey make() {
    // The deleters free the OpenSSL objects on the early return as well.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                                  &EVP_PKEY_free);
    const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    if (!key || !out || PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
      return {};
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    // `data` points into the memory of the BIO, which is freed on return, so the bytes are copied
    // here.
    UpdateTestKey made{QByteArray(data, length), {}};
    // Derived from the PEM text, so both halves belong together.
    made.publicKey = platform::ed25519PublicKey(made.privatePEM).value_or(QByteArray());
    return made;
  }
};

inline const char* updateTestIdentifier() { return "app.norvel.test"; }

// The other fields follow from the version: "130" gives the short version "1.130" and a package
// named norvel-130.tar.gz. The notes hold a line break, "<" and "&" to put the XML escaping to the
// test.
inline platform::UpdateItem updateTestItem(const QString& version, const QString& architecture = "any") {
  platform::UpdateItem item;
  item.version = version;
  item.shortVersion = QStringLiteral("1.%1").arg(version);
  item.architecture = architecture;
  item.releasePage = QStringLiteral("https://norvel.test.example/releases/%1").arg(version);
  item.packageAddress = QStringLiteral("https://downloads.test.example/norvel-%1.tar.gz").arg(version);
  item.packageLength = 123456;
  item.packageSHA256 = QString(64, u'a');
  item.notes = QStringLiteral("What is new in %1:\n- <b>not markup</b> & more").arg(version);
  return item;
}

inline QByteArray signedTestItem(const UpdateTestKey& key, const platform::UpdateItem& item,
                                 const QString& identifier = QString::fromLatin1(updateTestIdentifier())) {
  return platform::signedUpdateFeedItem(key.privatePEM, identifier, item).value_or(QByteArray());
}

// An empty list still gives a well-formed feed with a channel, which readers take as "no update".
inline QByteArray updateTestFeed(const QList<QByteArray>& items) {
  QByteArray feed =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
      "xmlns:nu=\"urn:norvel:update-feed:1\">\n<channel>\n<title>Norvel</title>\n";
  for (const QByteArray& item : items) feed += item + "\n";
  return feed + "</channel>\n</rss>\n";
}

}  // namespace nv::testing
