// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One request an API 4 plugin's result may carry for the host to answer: a
// workspace read, an image operation, text recognition or an HTTPS request.
// Built through make() or read from JSON, both ending in the same checks;
// every broken rule throws "invalid-request", "Invalid plugin host request."
// at "".
#include <QMap>
#include <QString>
#include <optional>
#include <utility>
#include <variant>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"

namespace nv {

class PluginHostRequest {
 public:
  // JSON "kind" in brackets. Paths follow isMessagePath.
  struct ReadDocument {  // "document.read"
    QString path;
    friend bool operator==(const ReadDocument&, const ReadDocument&) = default;
  };
  struct ReadAttachment {  // "attachment.read"
    QString path;
    friend bool operator==(const ReadAttachment&, const ReadAttachment&) = default;
  };
  struct Compress {  // "attachment.compress"
    QString path;
    double quality = 0;  // 0 to 1
    friend bool operator==(const Compress&, const Compress&) = default;
  };
  struct Crop {  // "attachment.crop"
    QString path;
    qint64 x = 0;  // 0 to 16384
    qint64 y = 0;
    qint64 width = 1;  // 1 to 16384
    qint64 height = 1;
    friend bool operator==(const Crop&, const Crop&) = default;
  };
  struct RecognizeText {  // "attachment.ocr"
    QString path;
    friend bool operator==(const RecognizeText&, const RecognizeText&) = default;
  };
  struct Network {                   // "network.request"
    QString url;                     // at most 4096 bytes
    QString method;                  // "GET" or "POST"
    std::optional<QString> body;     // at most 64 KiB; never with "GET"
    QMap<QString, QString> headers;  // at most 3, names and values 8192 bytes together
    friend bool operator==(const Network&, const Network&) = default;
  };
  using Operation = std::variant<ReadDocument, ReadAttachment, Compress, Crop, RecognizeText, Network>;

  // `id` a message id, then the operation's limits.
  static PluginHostRequest make(QString id, Operation operation);

  const QString& id() const { return id_; }
  const Operation& operation() const { return operation_; }

  JSONValue toJSON() const;
  // "kind" first; one outside the six fails with "invalid-request" before the
  // member set is checked.
  static PluginHostRequest decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginHostRequest&, const PluginHostRequest&) = default;

 private:
  PluginHostRequest(QString id, Operation operation) : id_(std::move(id)), operation_(std::move(operation)) {}
  QString id_;
  Operation operation_;
};

}  // namespace nv
