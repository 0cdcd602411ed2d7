// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginWorkspaceWrite.h"

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginMessageRules.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

// Takes no path, so a fault in the content is reported without one; only make's refusal of the
// path itself passes it to the error.
void requireWrite(bool rule) {
  if (!rule) throw PluginKitError(plugincode::invalidWorkspaceWrites, "Invalid plugin workspace write.");
}

}  // namespace

PluginWorkspaceWrite PluginWorkspaceWrite::make(QString path, Content content) {
  // A refused path is named to the user.
  if (!isMessagePath(path))
    throw PluginKitError(plugincode::invalidWorkspaceWrites, "Invalid plugin workspace write.", {}, path);
  if (const auto* document = std::get_if<Document>(&content)) {
    // Counts UTF-8 bytes, not QString units: 200,000 euro signs are 200,000 units but 600,000
    // bytes, over the 524,288 allowed.
    requireWrite(platform::textutil::utf8Length(document->text) <= documentBytes);
  } else if (const auto* attachment = std::get_if<Attachment>(&content)) {
    requireWrite(attachment->bytes.size() <= attachmentBytes);
  } else {
    requireWrite(isMessageId(std::get<AttachmentResult>(content).responseId));
  }
  return PluginWorkspaceWrite(std::move(path), std::move(content));
}

// Both attachment forms are written with the same kind, so decode tells them apart by whether
// "response" is present.
JSONValue PluginWorkspaceWrite::toJSON() const {
  JSONValue object = JSONValue::object({{"path", JSONValue::string(path_)}});
  if (const auto* document = std::get_if<Document>(&content_)) {
    object.insert("kind", JSONValue::string("document"));
    object.insert("text", JSONValue::string(document->text));
  } else if (const auto* attachment = std::get_if<Attachment>(&content_)) {
    object.insert("kind", JSONValue::string("attachment"));
    object.insert("base64", JSONValue::string(QString::fromLatin1(attachment->bytes.toBase64())));
  } else {
    object.insert("kind", JSONValue::string("attachment"));
    object.insert("response", JSONValue::string(std::get<AttachmentResult>(content_).responseId));
  }
  return object;
}

PluginWorkspaceWrite PluginWorkspaceWrite::decode(const JSONDecoder& decoder) {
  const QString kind = decoder.member(u"kind").string();
  Content content;
  if (kind == u"document") {
    // Each branch passes its own field list, so the kind has to be known before the fields can be
    // checked.
    checkJSONFields(decoder, {"kind", "path", "text"});
    content = Document{decoder.member(u"text").string()};
  } else if (kind == u"attachment" && decoder.optionalMember(u"response")) {
    // Tested before the plain attachment branch, which would otherwise take this form too and look
    // for "base64".
    checkJSONFields(decoder, {"kind", "path", "response"});
    content = AttachmentResult{decoder.member(u"response").string()};
  } else if (kind == u"attachment") {
    checkJSONFields(decoder, {"kind", "path", "base64"});
    const std::optional<QByteArray> bytes = decodeCanonicalBase64(decoder.member(u"base64").string());
    // Undecodable base64 gives no bytes; checking here turns that into the ordinary write error
    // before the optional is dereferenced.
    requireWrite(bytes.has_value());
    content = Attachment{*bytes};
  } else {
    // Always throws, so the default content, an empty Document, never reaches make under an
    // unknown kind.
    requireWrite(false);
  }
  // Path and size limits are left to make, so a decoded write meets the same checks as one built
  // in code.
  return make(decoder.member(u"path").string(), std::move(content));
}

}  // namespace nv
