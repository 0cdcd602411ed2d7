// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/pasteboard/PasteboardItem.h"

#include <QCoreApplication>
#include <QThread>

namespace nv::platform {

// The returned pointer reaches a heap-allocated Flavour, so it stays valid while flavours_ grows.
// Constness stops at the unique_ptr, which lets the const retrieveData store a provider's answer
// through it.
PasteboardItem::Flavour* PasteboardItem::find(const QString& type) const {
  for (const auto& flavour : flavours_) {
    if (flavour->type == type) return flavour.get();
  }
  return nullptr;
}

void PasteboardItem::setDataForType(const QString& type, const QByteArray& data) {
  Flavour* flavour = find(type);
  if (!flavour) {
    flavours_.push_back(std::make_unique<Flavour>());
    flavour = flavours_.back().get();
    flavour->type = type;
  }
  // Giving data at once withdraws an earlier promise for the type: with asked set, retrieveData
  // returns these bytes without turning to a provider.
  flavour->provider = nullptr;
  flavour->data = data;
  flavour->asked = true;
}

void PasteboardItem::setStringForType(const QString& type, const QString& string) {
  setDataForType(type, string.toUtf8());
}

void PasteboardItem::setDataProvider(std::shared_ptr<PasteboardDataProvider> provider, const QStringList& types) {
  for (const QString& type : types) {
    Flavour* flavour = find(type);
    if (!flavour) {
      flavours_.push_back(std::make_unique<Flavour>());
      flavour = flavours_.back().get();
      flavour->type = type;
    }
    flavour->provider = provider;
    // A new promise discards earlier data or an earlier answer, so the next read asks the new
    // provider. The type keeps its place in the order.
    flavour->data.reset();
    flavour->asked = false;
  }
}

// Types set through QMimeData's own setters follow the item's own.
QStringList PasteboardItem::formats() const {
  QStringList types;
  for (const auto& flavour : flavours_) types.append(flavour->type);
  for (const QString& type : QMimeData::formats()) {
    if (!types.contains(type)) types.append(type);
  }
  return types;
}

bool PasteboardItem::hasFormat(const QString& type) const {
  return find(type) != nullptr || QMimeData::hasFormat(type);
}

QVariant PasteboardItem::retrieveData(const QString& type, QMetaType preferredType) const {
  Flavour* flavour = find(type);
  if (!flavour) return QMimeData::retrieveData(type, preferredType);
  if (!flavour->asked) {
    // Promised data is produced on the main thread only.
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    // Marked before the provider runs, so a provider that reads the same type back gets an empty
    // variant instead of recursing, and an answer of none is not asked for again.
    flavour->asked = true;
    if (flavour->provider) flavour->data = flavour->provider->provideData(type);
  }
  // An empty byte array still counts as data; a missing value gives an invalid QVariant.
  if (!flavour->data) return {};
  return QVariant(*flavour->data);
}

}  // namespace nv::platform
