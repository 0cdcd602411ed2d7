// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One theme of the theme list: the file that was read and either its theme
// or why it could not be loaded, so a broken theme still shows with its reason.
#include <QString>
#include <QUrl>
#include <optional>

#include "Editor/documents/ThemeFile.h"

namespace nv {

class ThemeEntry {
 public:
  ThemeEntry(QString id, QUrl url, ThemeFile theme)
      : id_(std::move(id)), url_(std::move(url)), theme_(std::move(theme)) {}
  ThemeEntry(QString id, QUrl url, QString problem)
      : id_(std::move(id)), url_(std::move(url)), problem_(std::move(problem)) {}

  // The theme's id ("kinari", "sumi"), which identifies the entry in a list.
  const QString& id() const { return id_; }
  // The theme file, set even when it does not exist.
  const QUrl& url() const { return url_; }
  // Set exactly when the file was read and parsed.
  const std::optional<ThemeFile>& theme() const { return theme_; }
  // The failure's message; set exactly when there is no theme.
  const std::optional<QString>& problem() const { return problem_; }

  // The theme's own name, or the id when there is no theme.
  QString name() const { return theme_ ? theme_->name : id_; }

 private:
  QString id_;
  QUrl url_;
  std::optional<ThemeFile> theme_;
  std::optional<QString> problem_;
};

}  // namespace nv
