// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's image service for a document on disk: images named in the
// document are read from the local file system, relative names from the
// folder of the document's file, absolute paths as they stand; nothing is
// fetched from the network. Each configuration the editor pane builds gets
// a new provider for the document's current folder.
//
// Reading is bounded: only a regular file (links followed) of at most
// 128 MiB holding an image of at most 100 million pixels is decoded, so a
// device, a FIFO or a huge file named in a document never stalls the editor
// or fills memory.
#include <QString>
#include <optional>

#include "MarkdownEngine/services/EditorServices.h"

namespace nv {

class LocalImageProvider final : public EmbeddedImageProvider {
 public:
  // `directory`: the folder of the document's file; none for an untitled one.
  explicit LocalImageProvider(std::optional<QString> directory = std::nullopt) : directory(std::move(directory)) {}

  std::optional<QString> directory;

  // The picture for `request.name`: percent-escapes decoded when they are
  // well formed (else the name as written); "http://" and "https://" give
  // none; "/" starts an absolute path; any other name is appended to the
  // folder as it stands, none without a folder. Read synchronously.
  platform::PictureRef image(const EmbeddedImageRequest& request) override;
  // A hash of the folder's path (of the empty text without one): providers
  // for the same folder answer the same.
  ServiceFingerprint fingerprint() override;
  // The image file inside the folder that the name stands for, or none.
  std::optional<QString> fileURL(const EmbeddedImageRequest& request) override;

  friend bool operator==(const LocalImageProvider& a, const LocalImageProvider& b) {
    return a.directory == b.directory;
  }

 private:
  // The file at `path` decoded, or nothing when it is not a regular file,
  // is over 128 MiB, holds no image or one over 100 million pixels.
  static platform::PictureRef loadPicture(const QString& path);
};

}  // namespace nv
