// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One workspace file a plugin's result asks to create or replace. Built
// through make() or read from JSON, both ending in the same checks; a broken
// rule throws "invalid-workspace-writes", "Invalid plugin workspace write."
// at "".
#include <QByteArray>
#include <QString>
#include <utility>
#include <variant>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"

namespace nv {

class PluginWorkspaceWrite {
 public:
  struct Document {  // the whole new text, at most 512 KiB of UTF-8
    QString text;
    friend bool operator==(const Document&, const Document&) = default;
  };
  struct Attachment {  // the whole new bytes, at most 384 KiB
    QByteArray bytes;
    friend bool operator==(const Attachment&, const Attachment&) = default;
  };
  struct AttachmentResult {  // the id of an asset response of this run
    QString responseId;
    friend bool operator==(const AttachmentResult&, const AttachmentResult&) = default;
  };
  using Content = std::variant<Document, Attachment, AttachmentResult>;

  static constexpr qsizetype documentBytes = 524288;
  static constexpr qsizetype attachmentBytes = 393216;

  // `path` under isMessagePath, then the content's limit.
  static PluginWorkspaceWrite make(QString path, Content content);

  const QString& path() const { return path_; }
  const Content& content() const { return content_; }

  // {"path", "kind": "document", "text"} or {"path", "kind": "attachment"}
  // with "base64" (padded, no line breaks) or "response".
  JSONValue toJSON() const;
  static PluginWorkspaceWrite decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginWorkspaceWrite&, const PluginWorkspaceWrite&) = default;

 private:
  PluginWorkspaceWrite(QString path, Content content) : path_(std::move(path)), content_(std::move(content)) {}
  QString path_;
  Content content_;
};

}  // namespace nv
