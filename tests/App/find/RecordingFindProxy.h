// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An editor stand-in for find models: it finds the query literally in its
// own text (matches do not overlap), answers as the editor does (positions
// wrap into the matches; with none, the first match at or after the
// selection is current), replaces in its text and writes every call into
// `calls`, one line each ("find cat -", "replace cat dog 2", ...).
#include <QList>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>

#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"

namespace nv::testing {

class RecordingFindProxy : public MarkdownEditorProxy {
 public:
  explicit RecordingFindProxy(QString text) : source(std::move(text)) {}

  FindResult find(const QString& query, std::optional<int> current) override {
    calls.append(QStringLiteral("find %1 %2").arg(query, current ? QString::number(*current) : QStringLiteral("-")));
    return search(query, current);
  }
  FindResult findFromLine(const QString& query, int line) override {
    calls.append(QStringLiteral("fromLine %1 %2").arg(query).arg(line));
    qsizetype start = 0;
    for (int i = 0; i < line; ++i) {
      const qsizetype next = source.indexOf(u'\n', start);
      if (next < 0) break;
      start = next + 1;
    }
    const QList<qsizetype> found = matches(query);
    int current = 0;
    for (int i = 0; i < found.size(); ++i) {
      if (found[i] + query.size() > start) {
        current = i;
        break;
      }
    }
    return search(query, found.isEmpty() ? std::nullopt : std::optional<int>(current));
  }
  FindResult replace(const QString& query, const QString& replacement, int index) override {
    calls.append(QStringLiteral("replace %1 %2 %3").arg(query, replacement).arg(index));
    const QList<qsizetype> found = matches(query);
    if (found.isEmpty()) return {};
    const int at = std::clamp(index, 0, int(found.size()) - 1);
    source.replace(found[at], query.size(), replacement);
    const FindResult after = search(query, std::nullopt);
    return after.count == 0 ? FindResult{} : FindResult{after.count, std::min(at, after.count - 1)};
  }
  int replaceAll(const QString& query, const QString& replacement) override {
    calls.append(QStringLiteral("replaceAll %1 %2").arg(query, replacement));
    const QList<qsizetype> found = matches(query);
    for (qsizetype i = found.size() - 1; i >= 0; --i) source.replace(found[i], query.size(), replacement);
    return int(found.size());
  }
  void endFind(std::optional<int> selectingMatch, bool focusEditor) override {
    calls.append(QStringLiteral("endFind %1 %2")
                     .arg(selectingMatch ? QString::number(*selectingMatch) : QStringLiteral("-"))
                     .arg(int(focusEditor)));
  }
  std::optional<QString> text() const override { return source; }
  std::optional<QString> selectedText() const override { return selection; }
  std::optional<QString> boundDocumentID() const override { return documentID; }

  // What the editor reports after it counted the remembered query again.
  void recount(FindResult result) const {
    if (onFindResultsChange()) onFindResultsChange()(result);
  }
  QStringList takeCalls() { return std::exchange(calls, {}); }

  QString source;
  std::optional<QString> documentID = QStringLiteral("doc-1");
  std::optional<QString> selection;
  qsizetype selectionStart = 0;
  QStringList calls;

 private:
  QList<qsizetype> matches(const QString& query) const {
    QList<qsizetype> found;
    if (query.isEmpty()) return found;
    for (qsizetype at = source.indexOf(query); at >= 0; at = source.indexOf(query, at + query.size())) found.append(at);
    return found;
  }
  FindResult search(const QString& query, std::optional<int> current) const {
    const QList<qsizetype> found = matches(query);
    const int count = int(found.size());
    if (count == 0) return {};
    if (current) return {count, ((*current % count) + count) % count};
    for (int i = 0; i < count; ++i) {
      if (found[i] >= selectionStart) return {count, i};
    }
    return {count, 0};
  }
};

}  // namespace nv::testing
