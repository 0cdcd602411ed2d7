// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reveal waiting for a document an editor is about to show, keyed by
// the document's path (links resolved, standardised), with a generation so
// that a waiting editor takes only the latest request, and at most once.
//
// A main-thread object; `generation` is observed.
#include <QString>
#include <optional>

#include "App/notes/EditorReveal.h"
#include "Platform/runtime/Observation.h"

namespace nv {

class EditorReveals : public platform::ObservableObject {
 public:
  EditorReveals() = default;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  // Replaces any pending reveal and bumps the generation.
  void request(const EditorReveal& reveal, const QString& url);
  // Drops the pending reveal (if any) and bumps the generation.
  void clear();
  // Clears a pending reveal that is for another document than `url`.
  void discard(const std::optional<QString>& url);
  bool isPending(const std::optional<QString>& url) const;
  // The reveal pending for `url`, left pending.
  std::optional<EditorReveal> pending(const std::optional<QString>& url) const;
  // The reveal pending for `url`, removed, when `generation` is current.
  std::optional<EditorReveal> take(const std::optional<QString>& url, int generation);

  int generation() const { return generation_.get(); }

 private:
  struct Pending {
    QString path;
    EditorReveal reveal;
  };

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<int> generation_{registrar_, QStringLiteral("generation"), 0};
  std::optional<Pending> pending_;
};

}  // namespace nv
