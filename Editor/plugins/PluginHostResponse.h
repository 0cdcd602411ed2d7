// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host's answer to one request, given to the plugin in its next snapshot.
// Built through make() or read from JSON, both ending in the same checks;
// every broken rule throws "invalid-response", "Invalid plugin host
// response." at "".
#include <QLatin1StringView>
#include <QString>
#include <optional>
#include <utility>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/RawValues.h"

namespace nv {

class PluginHostResponse {
 public:
  // How the value reads: a text; canonical Base64 of bytes; an HTTPS body
  // with its status; "image/jpeg" or "image/png", the type of an image the
  // host keeps for the run.
  enum class Kind { text, base64, http, asset };

  static constexpr qsizetype valueBytes = 524288;

  // `id` a message id; `value` at most valueBytes of UTF-8; a status of 100
  // to 599 for http and none for any other kind; then the value's rule.
  static PluginHostResponse make(QString id, Kind kind, QString value, std::optional<qint64> status = std::nullopt);

  const QString& id() const { return id_; }
  Kind kind() const { return kind_; }
  const QString& value() const { return value_; }
  const std::optional<qint64>& status() const { return status_; }

  JSONValue toJSON() const;
  static PluginHostResponse decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginHostResponse&, const PluginHostResponse&) = default;

 private:
  PluginHostResponse() = default;
  QString id_;
  Kind kind_ = Kind::text;
  QString value_;
  std::optional<qint64> status_;
};

template <>
struct RawValues<PluginHostResponse::Kind> {
  static constexpr std::pair<PluginHostResponse::Kind, QLatin1StringView> cases[] = {
      {PluginHostResponse::Kind::text, QLatin1StringView("text")},
      {PluginHostResponse::Kind::base64, QLatin1StringView("base64")},
      {PluginHostResponse::Kind::http, QLatin1StringView("http")},
      {PluginHostResponse::Kind::asset, QLatin1StringView("asset")},
  };
};

}  // namespace nv
