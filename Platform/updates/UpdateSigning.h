// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The maker's side of the update feed: an item signed with an Ed25519
// private key and written as the feed's XML. Used by norvel-update-sign.
#include <QByteArray>
#include <QString>
#include <optional>

#include "Platform/updates/UpdateItem.h"

namespace nv::platform {

// The Ed25519 signature of `message` with the PEM private key; none when
// the key is not an Ed25519 private key.
std::optional<QByteArray> signEd25519(const QByteArray& privateKeyPEM, const QByteArray& message);
// The 32-byte public key of the PEM private key.
std::optional<QByteArray> ed25519PublicKey(const QByteArray& privateKeyPEM);

// The item element of the feed, signed for `identifier`, its elements'
// texts exactly the item's fields; "nu" must name the feed's namespace.
std::optional<QByteArray> signedUpdateFeedItem(const QByteArray& privateKeyPEM, const QString& identifier,
                                               const UpdateItem& item);

}  // namespace nv::platform
