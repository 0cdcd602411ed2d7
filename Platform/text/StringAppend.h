// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Appending to a string that has room reserved, without a call into Qt per
// piece: the units are written straight after its content. Writers of long
// output (the HTML renderer) append hundreds of thousands of short pieces.
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstddef>

namespace nv::platform {

// Room for `n` more units at the end of `out`, which grows by `n`; the units
// there are to be written by the caller.
inline char16_t* appendRoom(QString& out, qsizetype n) {
  QString::DataPointer& d = out.data_ptr();
  // Strictly more room than asked for: the terminating null goes after.
  if (!d.needsDetach() && d.freeSpaceAtEnd() > n) {
    char16_t* to = d.data() + d.size;
    d.size += n;
    to[n] = u'\0';
    return to;
  }
  const qsizetype start = out.size();
  out.resize(start + n);
  return reinterpret_cast<char16_t*>(out.data()) + start;
}

inline void appendUnits(QString& out, const char16_t* units, qsizetype n) {
  if (n > 0) std::copy_n(units, n, appendRoom(out, n));
}

inline void appendUnit(QString& out, char16_t unit) { *appendRoom(out, 1) = unit; }

inline void appendUnits(QString& out, QStringView text) {
  appendUnits(out, reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

// A literal such as u"<em>", its length known where it is written.
template <std::size_t size>
inline void appendUnits(QString& out, const char16_t (&literal)[size]) {
  appendUnits(out, literal, qsizetype(size - 1));
}

}  // namespace nv::platform
