// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a syntax extension's inline span is written: an opener, a closer and
// the rules that decide whether a candidate pair is accepted.
#include <QString>
#include <utility>

namespace nv {

struct InlineSyntax {
  QString open;
  QString close;
  // The text between opener and closer is itself parsed for inline syntax.
  bool parsesContent = false;
  // A closer directly after the opener is not accepted.
  bool requiresNonEmptyContent = false;
  // An opener directly preceded by its own first unit is not accepted.
  bool rejectsOpenerRun = false;
  // A closer directly followed by its own last unit is not accepted.
  bool rejectsCloserRun = false;

  InlineSyntax(QString open, QString close, bool parsesContent, bool requiresNonEmptyContent, bool rejectsOpenerRun,
               bool rejectsCloserRun)
      : open(std::move(open)),
        close(std::move(close)),
        parsesContent(parsesContent),
        requiresNonEmptyContent(requiresNonEmptyContent),
        rejectsOpenerRun(rejectsOpenerRun),
        rejectsCloserRun(rejectsCloserRun) {}

  friend bool operator==(const InlineSyntax&, const InlineSyntax&) = default;
};

}  // namespace nv
