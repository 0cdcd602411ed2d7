// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/updates/UpdateFeed.h"

#include <openssl/evp.h>

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <memory>

namespace nv::platform {

namespace {

// Reads an RSS update feed, keeps the items that are well formed and carry a valid Ed25519
// signature, and picks the newest one above the current version. readUpdateFeed gathers the fields
// of an item while it walks the XML and gives them to acceptedItem when the item closes;
// chooseUpdate then compares versions. A refused item is only counted, while broken XML or a wrong
// root fails the whole feed. The signed text is rebuilt from the parsed fields, so both sides must
// form it alike.
const QString& feedNamespaceText() {
  static const QString text = QString::fromLatin1(updateFeedNamespace);
  return text;
}

UpdateError unreadableFeed(const QString& why) {
  return {UpdateError::feedNotReadable, QStringLiteral("The update feed could not be read: %1").arg(why)};
}

// One item as read, each field at most once; a repeated field spoils it.
struct UpdateFeedFields {
  // Keyed by element name; attributes of the enclosure get a prefix, as in enclosure.url.
  QHash<QString, QString> values;
  bool repeated = false;
  void set(const QString& name, const QString& value) {
    if (values.contains(name)) repeated = true;
    values.insert(name, value);
  }
};

// The signed text puts each field on a line of its own, so a field with a line break in it could
// pass for two.
bool isOneLine(const QString& text) {
  return !text.isEmpty() && !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

bool isPlainHttps(const QString& text) {
  if (!isOneLine(text)) return false;
  // Strict mode refuses a malformed address, where the default mode would try to mend it.
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool isSHA256Text(const QString& text) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
  return hex.match(text).hasMatch();
}

// Gives no item at the first rule broken. The signature comes last because it is checked against
// the filled-in item, including the length as a number.
std::optional<UpdateItem> acceptedItem(const UpdateFeedFields& fields, const UpdateFeedTrust& trust) {
  if (fields.repeated) return std::nullopt;
  // The critical field is not required here, because it has a default below.
  for (const char* name : {"version", "shortVersion", "architecture", "link", "description", "enclosure.url",
                           "enclosure.length", "enclosure.sha256", "signature"}) {
    if (!fields.values.contains(QLatin1String(name))) return std::nullopt;
  }
  const auto field = [&](const char* name) { return fields.values.value(QLatin1String(name)); };
  UpdateItem item;
  item.version = field("version");
  item.shortVersion = field("shortVersion");
  item.architecture = field("architecture");
  item.releasePage = field("link");
  item.packageAddress = field("enclosure.url");
  item.packageSHA256 = field("enclosure.sha256");
  item.notes = field("description");
  // A missing field means false, and other spellings such as TRUE refuse the item. The value is
  // part of the signed text, so an item signed as critical fails when the field is left out.
  const QString critical = fields.values.value(QStringLiteral("critical"), QStringLiteral("false"));
  if (critical != QLatin1String("true") && critical != QLatin1String("false")) return std::nullopt;
  item.critical = critical == QLatin1String("true");
  bool numeric = false;
  const QString length = field("enclosure.length");
  item.packageLength = length.toLongLong(&numeric);
  // toLongLong alone would also take a sign or surrounding spaces. Eighteen digits always fit 64
  // bits; leading zeros pass, but 007 is signed as 7.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
  if (!numeric || !digits.match(length).hasMatch()) return std::nullopt;

  if (!isUpdateVersion(item.version) || !isOneLine(item.shortVersion)) return std::nullopt;
  // An item for any architecture is also signed with that word, not with the architecture of this
  // program.
  if (item.architecture != trust.architecture && item.architecture != QLatin1String("any")) return std::nullopt;
  if (!isPlainHttps(item.releasePage) || !isPlainHttps(item.packageAddress)) return std::nullopt;
  if (!isSHA256Text(item.packageSHA256)) return std::nullopt;
  // The limit counts UTF-8 bytes, not characters: an accented letter can take two.
  if (item.notes.contains(QChar(0)) || item.notes.toUtf8().size() > updateNotesLimit) return std::nullopt;

  const QString signatureText = field("signature");
  // This decoder reports a character outside the alphabet, where plain fromBase64 skips it by
  // default.
  const auto signature =
      QByteArray::fromBase64Encoding(signatureText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!signature || signature.decoded.size() != 64 || !isOneLine(signatureText)) return std::nullopt;
  if (!verifyEd25519(trust.publicKey, updateEntrySignedText(trust.identifier, item), signature.decoded)) {
    return std::nullopt;
  }
  return item;
}

}  // namespace

bool isUpdateVersion(const QString& text) {
  // Accepts 7 and 1.0.12 but not 1. or 1.2b. At most nine digits a part keeps the number
  // conversion in compareUpdateVersions from overflowing.
  static const QRegularExpression version(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*$"));
  return version.match(text).hasMatch();
}

int compareUpdateVersions(const QString& a, const QString& b) {
  Q_ASSERT(isUpdateVersion(a) && isUpdateVersion(b));
  const QStringList left = a.split(u'.');
  const QStringList right = b.split(u'.');
  for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
    const qlonglong x = i < left.size() ? left[i].toLongLong() : 0;
    const qlonglong y = i < right.size() ? right[i].toLongLong() : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The order and form of these lines are a contract with whoever signs: any change makes existing
// signatures fail. The identifier ties an entry to one program. Notes may span several lines, so
// their hash stands in for them.
QByteArray updateEntrySignedText(const QString& identifier, const UpdateItem& item) {
  const QStringList lines = {
      QStringLiteral("norvel-update-entry-1"),
      identifier,
      item.architecture,
      item.version,
      item.shortVersion,
      item.critical ? QStringLiteral("1") : QStringLiteral("0"),
      item.releasePage,
      item.packageAddress,
      QString::number(item.packageLength),
      item.packageSHA256,
      QString::fromLatin1(QCryptographicHash::hash(item.notes.toUtf8(), QCryptographicHash::Sha256).toHex()),
  };
  return lines.join(u'\n').toUtf8();
}

bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
  if (publicKey.size() != 32 || signature.size() != 64) return false;
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
                                  size_t(publicKey.size())),
      &EVP_PKEY_free);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing; OpenSSL then wants the whole message
  // in a single call.
  if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Only 1 means a match; 0 and negative results both count as failure.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.data()),
                          size_t(message.size())) == 1;
}

// Keeps the nesting depth by hand: rss is 1, channel 2, item 3 and the fields of an item 4.
// Elements elsewhere are passed over, so unknown additions to a feed do no harm to the reading.
Result<UpdateFeedReading, UpdateError> readUpdateFeed(const QByteArray& feed, const UpdateFeedTrust& trust) {
  if (feed.isEmpty()) return unreadableFeed(QStringLiteral("it is empty."));
  QXmlStreamReader xml(feed);
  UpdateFeedReading reading;
  bool inChannel = false;
  bool sawChannel = false;
  std::optional<UpdateFeedFields> item;
  int depth = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    // Without a document type a feed cannot declare entities of its own to be expanded.
    if (token == QXmlStreamReader::DTD) return unreadableFeed(QStringLiteral("it declares a document type."));
    if (token == QXmlStreamReader::EndElement) {
      --depth;
      // The depth has already been lowered, so an item that opened at 3 closes at 2.
      if (item && depth == 2 && xml.name() == QLatin1String("item")) {
        // Refused items count too, which lets chooseUpdate tell an empty feed from one with
        // nothing acceptable.
        ++reading.items;
        if (std::optional<UpdateItem> accepted = acceptedItem(*item, trust)) reading.acceptable << *accepted;
        item.reset();
      }
      if (depth == 1 && xml.name() == QLatin1String("channel")) inChannel = false;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    ++depth;
    const bool plain = xml.namespaceUri().isEmpty();
    if (depth == 1 && !(plain && xml.name() == QLatin1String("rss"))) {
      return unreadableFeed(QStringLiteral("it is not an RSS feed."));
    }
    if (depth == 2 && plain && xml.name() == QLatin1String("channel")) inChannel = sawChannel = true;
    if (depth == 3 && inChannel && plain && xml.name() == QLatin1String("item")) item.emplace();
    if (depth != 4 || !item) continue;
    // Version, architecture, signature and the like count only in the feed's own namespace, link
    // and description only without one.
    const bool own = xml.namespaceUri() == feedNamespaceText();
    const QString name = xml.name().toString();
    // Only attributes are read here, so the end of the enclosure comes through the loop and lowers
    // the depth as usual.
    if (plain && name == QLatin1String("enclosure")) {
      const QXmlStreamAttributes attributes = xml.attributes();
      if (attributes.hasAttribute(QString(), QStringLiteral("url")))
        item->set(QStringLiteral("enclosure.url"), attributes.value(QString(), QStringLiteral("url")).toString());
      if (attributes.hasAttribute(QString(), QStringLiteral("length")))
        item->set(QStringLiteral("enclosure.length"), attributes.value(QString(), QStringLiteral("length")).toString());
      if (attributes.hasAttribute(feedNamespaceText(), QStringLiteral("sha256")))
        item->set(QStringLiteral("enclosure.sha256"),
                  attributes.value(feedNamespaceText(), QStringLiteral("sha256")).toString());
    }
    const bool textField = (plain && (name == QLatin1String("link") || name == QLatin1String("description"))) ||
                           (own && (name == QLatin1String("version") || name == QLatin1String("shortVersion") ||
                                    name == QLatin1String("architecture") || name == QLatin1String("critical") ||
                                    name == QLatin1String("signature")));
    if (!textField) continue;
    // Markup inside a field is flattened to its text, and its inner tags never reach the depth
    // count.
    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    --depth;  // readElementText consumed the end element
    if (xml.hasError()) break;
    item->set(name, text);
  }
  // A feed cut off midway ends here, and items accepted before the break are given up with it.
  if (xml.hasError()) return unreadableFeed(xml.errorString());
  if (!sawChannel) return unreadableFeed(QStringLiteral("it has no channel."));
  return reading;
}

Result<UpdateItem, UpdateError> chooseUpdate(const UpdateFeedReading& reading, const QString& currentVersion) {
  // A channel without items passes this test and ends as no update found, which is not treated as
  // a signature problem.
  if (reading.items > 0 && reading.acceptable.isEmpty()) {
    return UpdateError{UpdateError::noAcceptableEntry,
                       QStringLiteral("The update feed has no entry with a valid signature for this program.")};
  }
  const UpdateItem* newest = nullptr;
  for (const UpdateItem& item : reading.acceptable) {
    if (compareUpdateVersions(item.version, currentVersion) <= 0) continue;
    // The comparison is strict, so of two entries with equal versions the earlier one in the feed
    // wins.
    if (!newest || compareUpdateVersions(item.version, newest->version) > 0) newest = &item;
  }
  if (!newest) return UpdateError{UpdateError::noUpdateFound, QStringLiteral("You’re up to date.")};
  return *newest;
}

}  // namespace nv::platform
