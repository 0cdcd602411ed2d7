// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a plugin's writes as one set and reading every target: the
// reviews the user approves, and the changes staging compares with the disk.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "Editor/documents/MarkdownFile.h"
#include "Editor/plugins/PluginAttachmentProcessing.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceAccessWrites.h"
#include "Editor/plugins/WorkspaceAccessInternals.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/text/ConfusableSkeleton.h"

namespace nv {

namespace wa = workspaceaccess;

namespace {

namespace images = PluginAttachmentProcessing;

std::optional<PluginWorkspaceAccess::Review::ImageSize> sizeOf(const std::optional<QImage>& image) {
  if (!image) return std::nullopt;
  return PluginWorkspaceAccess::Review::ImageSize{image->width(), image->height()};
}

// The entries of `directory` a new file `name` could be taken for: one
// whose name differs only in letter case or Unicode normalisation, else one
// whose name shares its confusable skeleton.
struct Lookalikes {
  // At most one of the two is set; a folded match takes precedence.
  std::optional<QString> sameFolded;
  std::optional<QString> confusable;
};

// Reads the whole folder unless a folded match ends the scan early. It gives hints for the review
// and refuses nothing itself.
Lookalikes lookalikeEntries(const PluginDirectory& directory, const QString& name) {
  // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a copy and
  // the caller's stays open. The copy shares its read position with the original, which is why the
  // stream is rewound before reading.
  const int copy = ::fcntl(directory.fd(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return {};
  DIR* folder = ::fdopendir(copy);
  if (!folder) {
    ::close(copy);
    return {};
  }
  ::rewinddir(folder);
  const QString key = PluginWorkspaceAccess::foldPath(name);
  const QString skeleton = platform::textutil::confusableSkeleton(name);
  Lookalikes found;
  while (const dirent* entry = ::readdir(folder)) {
    const QString other = QFile::decodeName(entry->d_name);
    if (other == name || other == u"." || other == u"..") continue;
    if (PluginWorkspaceAccess::foldPath(other) == key) {
      found.sameFolded = other;
      found.confusable.reset();
      break;
    }
    // The first confusable entry is kept, but the scan goes on, since a later entry may match by
    // folding and replace it.
    if (!found.confusable && platform::textutil::confusableSkeleton(other) == skeleton) found.confusable = other;
  }
  ::closedir(folder);
  return found;
}

}  // namespace

// Works through the writes in order, from cheap checks to disk reads, and throws at the first one
// that fails, so no partial set of reviews is ever returned.
PluginWorkspaceAccess::Prepared PluginWorkspaceAccess::prepare(const QList<Write>& writes,
                                                               const QSet<QString>& excluding,
                                                               std::stop_token stop) const {
  // As an unsigned number, 0 - 1 becomes huge, so this one comparison refuses an empty list as
  // well as more than 16 writes.
  if (static_cast<quint64>(writes.size() - 1) >= static_cast<quint64>(maxWrites)) wa::failLimit();
  const Directory root = openRoot();
  QSet<QString> excluded;
  for (const QString& path : excluding) excluded.insert(foldPath(path));
  QSet<QString> seen;
  QList<Review> reviews;
  QList<Change> changes;
  qint64 total = 0;

  for (const Write& write : writes) {
    throwIfStopped(stop);
    const bool document = write.kind == Write::Kind::document;
    const QByteArray after = document ? MarkdownFile::encode(write.text) : write.data;
    const qint64 fileLimit = document ? maxFileBytes : maxAttachmentBytes;
    if (after.size() > fileLimit) wa::failLimit();
    // Checked before decoding and reading, so a batch already too large costs no further work. The
    // sum is checked again once the size of the current file is known.
    if (total + after.size() > maxBatchBytes) wa::failLimit();
    const QString folded = foldPath(write.path);
    // Paths are compared folded, so "Notes.md" and "notes.md" in one batch are refused as naming
    // the same file twice.
    if (seen.contains(folded)) wa::failPath(write.path);
    seen.insert(folded);
    if (excluded.contains(folded)) {
      pluginkit::fail(plugincode::workspaceOpenDocument,
                      QStringLiteral("Close the affected documents before applying a batch write."));
    }
    std::optional<images::ImageType> type;
    std::optional<QImage> newImage;
    if (!document) {
      type = images::attachmentImageType(write.path);
      // The new bytes must decode as the type taken from the path before the target is looked up
      // on disk.
      newImage = images::decodeAttachmentImage(after, type, stop);
    }
    const Location location = resolveLocation(root, write.path, document, false);
    std::optional<Contents> current = location.readContents(location.name, fileLimit, stop);
    // Old and new bytes both count, as both are held in memory. Replacing a 16 MiB attachment with
    // another of 16 MiB reaches exactly 33554432 and passes; any further write with content then
    // fails.
    total += after.size() + (current ? current->data.size() : 0);
    if (total > maxBatchBytes) wa::failLimit();
    // A missing file never matches, so creating an empty file still gets a review.
    if (current && current->data == after) continue;  // unchanged: no review, its bytes still count

    std::optional<QImage> currentImage;
    std::optional<QString> currentText;
    // The existing file must be readable too: an old image that fails to decode, or an old
    // document that is not UTF-8, stops the whole batch.
    if (current && !document) currentImage = images::decodeAttachmentImage(current->data, type, stop);
    if (current && document) {
      platform::Result<QString, MarkdownFileError> text = MarkdownFile::decode(current->data);
      if (!text) throw text.error();
      currentText = std::move(text).value();
    }

    Review review;
    review.path = write.path;
    if (document) {
      // A new file is compared with no lines at all, so its content shows as one hunk of
      // insertions starting "@@ -0,0 +1".
      review.documentDiff = unifiedDiff(splitLines(current ? current->data : QByteArray()), splitLines(after), stop);
      review.beforeText = currentText;
      review.afterText = write.text;
    }
    if (currentImage) review.beforeThumbnail = thumbnail(*currentImage);
    if (newImage) review.afterThumbnail = thumbnail(*newImage);
    review.beforeImageSize = sizeOf(currentImage);
    review.afterImageSize = sizeOf(newImage);
    if (current) review.beforeBytes = current->data.size();
    review.afterBytes = after.size();
    // Only a new name can be mistaken for a neighbour; replacing an existing file needs no scan.
    if (!current) {
      Lookalikes lookalikes = lookalikeEntries(location.directory, location.name);
      review.lookalikeOf = std::move(lookalikes.sameFolded);
      review.confusableWith = std::move(lookalikes.confusable);
    }

    // Moves `current` away, so everything the review takes from it must be read above. The
    // folder's identity and the old metadata go along for the later comparison with the disk.
    changes.append({write.path, document, location.identity, std::move(current), after});
    reviews.append(std::move(review));
  }
  return Prepared(std::move(reviews), *this, std::move(changes));
}

}  // namespace nv
