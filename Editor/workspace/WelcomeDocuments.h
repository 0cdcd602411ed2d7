// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The welcome documents of a new default folder: templates in the user's
// language, copied with the application's name written in, never over an
// existing file. Stateless; any thread.
#include <QString>
#include <QStringList>
#include <optional>

#include "Platform/files/FileError.h"

namespace nv::WelcomeDocuments {

// "en", "zh-Hans", "ja".
const QStringList& languages();

// One of `languages` for a language code: "zh_CN", "zh" and codes beginning
// with "zh-Hans" give "zh-Hans", codes beginning with "ja" give "ja",
// anything else (none included) "en".
QString language(const std::optional<QString>& code);

// Copies the language's templates into `folder` (made with its parents),
// "{{app}}" replaced by `appName`, skipping every name already taken, and
// answers the path of the welcome document, copied now or before; nothing
// when the language has no welcome template.
platform::FileResult<std::optional<QString>> seed(const QString& folder, const QString& appName,
                                                  const std::optional<QString>& code);

// Rewrites, in `folder`, each copy that is still exactly its template with
// `oldName` to the template with `newName`. Edited and missing copies are
// left alone; failures are skipped.
void rename(const QString& folder, const QString& oldName, const QString& newName);

// The folder of the templates, one subfolder per language; replaceable for tests.
QString& templatesFolder();

}  // namespace nv::WelcomeDocuments
