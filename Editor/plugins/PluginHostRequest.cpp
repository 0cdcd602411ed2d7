// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginHostRequest.h"

#include <QLatin1StringView>
#include <QStringList>
#include <algorithm>
#include <iterator>

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginMessageRules.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

using Request = PluginHostRequest;

// Checks host requests and converts them to and from JSON. make() applies the rules: the id first,
// then checkOperation(), which sends a network request to checkNetwork() and holds the other
// operations to a valid path plus their own ranges. decode() looks the kind up in kindNames, lets
// decodeOperation() read that kind's members, and ends in make(). A position in kindNames serves
// as the case number in decodeOperation() and as the variant index in toJSON(), so the three
// orders must change together.
void requireRequest(bool rule) {
  if (!rule) throw PluginKitError(plugincode::invalidRequest, "Invalid plugin host request.");
}

// Applied to each crop number by itself; the real size of the image plays no part in these checks.
constexpr qint64 maxPixels = 16384;

bool inRange(qint64 value, qint64 low, qint64 high) { return value >= low && value <= high; }

void checkNetwork(const Request::Network& network) {
  using platform::textutil::utf8Length;
  requireRequest(utf8Length(network.url) <= 4096);
  requireRequest(network.method == u"GET" || network.method == u"POST");
  requireRequest(!network.body || utf8Length(*network.body) <= 65536);
  // An empty body still counts as a body, so "GET" with "" is refused while "GET" with no body
  // passes.
  requireRequest(!(network.body && network.method == u"GET"));
  requireRequest(network.headers.size() <= 3);
  // Names and values share one budget in UTF-8 bytes: "Accept" with "text/plain" adds 6 + 10 = 16.
  qsizetype headerBytes = 0;
  for (auto it = network.headers.begin(); it != network.headers.end(); ++it)
    headerBytes += utf8Length(it.key()) + utf8Length(it.value());
  requireRequest(headerBytes <= 8192);
}

// The path of every operation but a network request.
const QString* pathOf(const Request::Operation& operation) {
  // The test for a path is made per alternative at compile time, so a new operation with a `path`
  // member is covered without a change here. The pointer refers into `operation` and is valid only
  // while that keeps its current value.
  return std::visit(
      [](const auto& payload) -> const QString* {
        if constexpr (requires { payload.path; }) {
          return &payload.path;
        } else {
          return nullptr;
        }
      },
      operation);
}

void checkOperation(const Request::Operation& operation) {
  // Network requests leave here, which is what makes the dereference of pathOf() below valid: the
  // other five operations each have a path.
  if (const auto* network = std::get_if<Request::Network>(&operation)) return checkNetwork(*network);
  requireRequest(isMessagePath(*pathOf(operation)));
  if (const auto* compress = std::get_if<Request::Compress>(&operation))
    requireRequest(compress->quality >= 0.0 && compress->quality <= 1.0);  // false for not-a-number
  // An offset may be 0 but a size may not, so a crop has at least one pixel.
  if (const auto* crop = std::get_if<Request::Crop>(&operation)) {
    requireRequest(inRange(crop->x, 0, maxPixels) && inRange(crop->y, 0, maxPixels) &&
                   inRange(crop->width, 1, maxPixels) && inRange(crop->height, 1, maxPixels));
  }
}

// The JSON kind of each case, in the order of Operation.
constexpr QLatin1StringView kindNames[] = {
    QLatin1StringView("document.read"),       QLatin1StringView("attachment.read"),
    QLatin1StringView("attachment.compress"), QLatin1StringView("attachment.crop"),
    QLatin1StringView("attachment.ocr"),      QLatin1StringView("network.request")};

// `kind` is a position in kindNames, already known to be in range. Each case gives the member set
// to checkJSONFields() before it reads the members particular to that kind.
Request::Operation decodeOperation(const JSONDecoder& decoder, qsizetype kind) {
  const auto path = [&] { return decoder.member(u"path").string(); };
  const auto integer = [&](QStringView name) { return decoder.member(name).integer(); };
  switch (kind) {
    case 0:
      checkJSONFields(decoder, {"id", "kind", "path"});
      return Request::ReadDocument{path()};
    case 1:
      checkJSONFields(decoder, {"id", "kind", "path"});
      return Request::ReadAttachment{path()};
    case 2: {
      checkJSONFields(decoder, {"id", "kind", "path", "quality"});
      QString file = path();
      return Request::Compress{std::move(file), decoder.member(u"quality").number()};
    }
    case 3: {
      checkJSONFields(decoder, {"id", "kind", "path", "x", "y", "width", "height"});
      Request::Crop crop{path()};
      crop.x = integer(u"x");
      crop.y = integer(u"y");
      crop.width = integer(u"width");
      crop.height = integer(u"height");
      return crop;
    }
    case 4:
      checkJSONFields(decoder, {"id", "kind", "path"});
      return Request::RecognizeText{path()};
    default: {
      // Position 5, the network request. "body" and "headers" may be absent, so each joins the
      // expected members only when it is there.
      const std::optional<JSONDecoder> body = decoder.optionalMember(u"body");
      const std::optional<JSONDecoder> headers = decoder.optionalMember(u"headers");
      QStringList expected{"id", "kind", "url", "method"};
      if (body) expected.append("body");
      if (headers) expected.append("headers");
      checkJSONFields(decoder, expected);
      Request::Network network{decoder.member(u"url").string(), decoder.member(u"method").string(), {}, {}};
      if (body) network.body = body->string();
      if (headers) {
        // The type is tested before the members are walked; null or an array ends as a shape
        // error.
        if (headers->value().type() != JSONValue::Type::object) headers->throwShapeError();
        // The map orders headers by name, so toJSON() writes them in that order, not in the order
        // read.
        for (const JSONMember& member : headers->value().members())
          network.headers.insert(member.name, headers->member(member.name).string());
      }
      return network;
    }
  }
}

}  // namespace

PluginHostRequest PluginHostRequest::make(QString id, Operation operation) {
  requireRequest(isMessageId(id));
  checkOperation(operation);
  return PluginHostRequest(std::move(id), std::move(operation));
}

JSONValue PluginHostRequest::toJSON() const {
  // The variant index picks the name: a Crop has index 3 and gives "attachment.crop".
  JSONValue object =
      JSONValue::object({{"id", JSONValue::string(id_)}, {"kind", JSONValue::string(kindNames[operation_.index()])}});
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Network>) {
          object.insert("url", JSONValue::string(payload.url));
          object.insert("method", JSONValue::string(payload.method));
          if (payload.body) object.insert("body", JSONValue::string(*payload.body));
          // Absent headers and an empty object both read as an empty map, and both are written as
          // no member.
          if (!payload.headers.isEmpty()) {
            JSONValue headers = JSONValue::object({});
            for (auto it = payload.headers.begin(); it != payload.headers.end(); ++it)
              headers.insert(it.key(), JSONValue::string(it.value()));
            object.insert("headers", std::move(headers));
          }
        } else {
          object.insert("path", JSONValue::string(payload.path));
          // The range check in make() has already ruled out not-a-number and infinity, so there is
          // a finite number to write.
          if constexpr (std::is_same_v<T, Compress>) object.insert("quality", *JSONValue::number(payload.quality));
          if constexpr (std::is_same_v<T, Crop>) {
            object.insert("x", JSONValue::integer(payload.x));
            object.insert("y", JSONValue::integer(payload.y));
            object.insert("width", JSONValue::integer(payload.width));
            object.insert("height", JSONValue::integer(payload.height));
          }
        }
      },
      operation_);
  return object;
}

PluginHostRequest PluginHostRequest::decode(const JSONDecoder& decoder) {
  const QString kind = decoder.member(u"kind").string();
  const auto found = std::find(std::begin(kindNames), std::end(kindNames), kind);
  requireRequest(found != std::end(kindNames));
  // The distance from the start of kindNames is the case number, 0 for "document.read" to 5 for
  // "network.request".
  Operation operation = decodeOperation(decoder, found - std::begin(kindNames));
  return make(decoder.member(u"id").string(), std::move(operation));
}

}  // namespace nv
