// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One clipboard item carrying the same content in several MIME types, in the
// order they were added. Data is either given at once or promised: a
// promised type asks its provider the first time someone reads it, and the
// answer (data or none) is kept for every later read of that type.
#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace nv::platform {

// Produces promised data on demand. Called on the main thread.
class PasteboardDataProvider {
 public:
  virtual ~PasteboardDataProvider() = default;
  // The data for `type`, or nothing when it cannot be produced.
  virtual std::optional<QByteArray> provideData(const QString& type) {
    (void)type;
    return std::nullopt;
  }
};

class PasteboardItem : public QMimeData {
 public:
  PasteboardItem() = default;

  // Adds `type` with `data`, or replaces the data of a type already added.
  void setDataForType(const QString& type, const QByteArray& data);
  // The string as UTF-8 under `type`.
  void setStringForType(const QString& type, const QString& string);
  // Promises `types` from `provider`; the item keeps the provider alive.
  void setDataProvider(std::shared_ptr<PasteboardDataProvider> provider, const QStringList& types);

  // The types in the order they were added, then any set through
  // QMimeData::setData.
  QStringList formats() const override;
  bool hasFormat(const QString& type) const override;

 protected:
  QVariant retrieveData(const QString& type, QMetaType preferredType) const override;

 private:
  struct Flavour {
    QString type;
    std::shared_ptr<PasteboardDataProvider> provider;  // null when given at once
    mutable std::optional<QByteArray> data;
    mutable bool asked = false;
  };

  Flavour* find(const QString& type) const;

  std::vector<std::unique_ptr<Flavour>> flavours_;
};

}  // namespace nv::platform
