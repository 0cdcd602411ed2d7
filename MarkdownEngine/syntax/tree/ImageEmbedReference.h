// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An image embed "![[name|<uuid>|300]]": the image name, an optional node
// identifier that stays with the image when its file is renamed, and an
// optional display width in points.
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace nv {

struct ImageEmbedReference {
  QString name;
  std::optional<QUuid> nodeID;
  std::optional<double> requestedWidth;

  ImageEmbedReference(QString name, std::optional<QUuid> nodeID, std::optional<double> requestedWidth)
      : name(std::move(name)), nodeID(nodeID), requestedWidth(requestedWidth) {}

  // Parses the text between "![[" and "]]"; nothing when the name is empty.
  static std::optional<ImageEmbedReference> make(QStringView content);
  // Parses a whole embed, "![[" … "]]".
  static std::optional<ImageEmbedReference> parse(QStringView markdown);
  // `text` with every well-formed embed replaced by what `transform` returns.
  static QString replacingEmbeds(const QString& text,
                                 const std::function<QString(const ImageEmbedReference&)>& transform);

  // The embed written back: name, then identifier, then width.
  QString markdown() const;

  friend bool operator==(const ImageEmbedReference&, const ImageEmbedReference&) = default;
};

}  // namespace nv
