// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/RTFText.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace nv::testing {

// Reads RTF just closely enough for tests to compare its visible text and check its structure.
// rtfText walks the bytes once with a stack of hidden flags, one for each open group, and sends
// characters through `put`, which drops them in hidden groups or as the fallback of a Unicode
// escape. The two checks after it scan the bytes on their own and share no state with it.
QString rtfText(const QByteArray& rtf) {
  QString text;
  std::vector<bool> hidden{false};
  int skip = 0;  // fallback characters still to skip
  const qsizetype n = rtf.size();
  const auto put = [&](QChar c) {
    if (skip > 0) {
      --skip;
    } else if (!hidden.back()) {
      text += c;
    }
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char c = rtf[i];
    if (c == '{') {
      // A group starts with its parent's state, and closing it brings that state back. The bottom
      // entry is never popped, so hidden.back() stays valid after a stray '}'.
      hidden.push_back(hidden.back());
    } else if (c == '}') {
      if (hidden.size() > 1) hidden.pop_back();
    } else if (c == '\n' || c == '\r') {
      continue;
    } else if (c != '\\') {
      put(QLatin1Char(c));
    } else if (i + 1 < n && (rtf[i + 1] == '\\' || rtf[i + 1] == '{' || rtf[i + 1] == '}')) {
      put(QLatin1Char(rtf[++i]));
    } else if (i + 1 < n && rtf[i + 1] == '~') {
      ++i;
      put(QChar(0x00A0));
    } else if (i + 1 < n && rtf[i + 1] == '*') {
      ++i;
      hidden.back() = true;
    } else if (i + 3 < n && rtf[i + 1] == '\'') {
      put(QChar(QByteArray(rtf.constData() + i + 2, 2).toUShort(nullptr, 16)));
      i += 3;
    } else {
      qsizetype end = i + 1;
      while (end < n && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
      const QByteArray word = rtf.mid(i + 1, end - i - 1);
      qsizetype digits = end;
      if (digits < n && rtf[digits] == '-') ++digits;
      while (digits < n && std::isdigit(static_cast<unsigned char>(rtf[digits]))) ++digits;
      const int parameter = rtf.mid(end, digits - end).toInt();
      // One space after a control word belongs to it and is swallowed. Otherwise `i` stops on the
      // word's last character, as the loop steps past it.
      i = digits < n && rtf[digits] == ' ' ? digits : digits - 1;
      if (word == "par" || word == "line") {
        put(QLatin1Char('\n'));
      } else if (word == "tab") {
        put(QLatin1Char('\t'));
      } else if (word == "u") {
        // Units above 32767 are written as negative numbers: -10179 becomes 0xD83D, the first half
        // of a surrogate pair.
        put(QChar(char16_t(qint16(parameter))));
        skip = 1;
      } else if (word == "fonttbl") {
        hidden.back() = true;
      } else if (word == "pict") {
        if (!hidden.back()) text += QStringLiteral("[picture]");
        hidden.back() = true;
      }
    }
  }
  return text;
}

bool bracesBalance(const QByteArray& rtf) {
  int depth = 0;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      // An escaped brace is text, not a group.
      ++i;
      continue;
    }
    if (rtf[i] == '{') ++depth;
    if (rtf[i] == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

qint64 largestParameter(const QByteArray& rtf) {
  static const QRegularExpression word(QStringLiteral("\\\\[a-z]+-?(\\d+)"));
  qint64 largest = 0;
  for (auto it = word.globalMatch(QString::fromLatin1(rtf)); it.hasNext();) {
    bool ok = false;
    const qint64 value = it.next().captured(1).toLongLong(&ok);
    // The capture leaves out the sign, so -10179 counts as 10179; digits too long for qint64 count
    // as its maximum.
    largest = ok ? std::max(largest, value) : std::numeric_limits<qint64>::max();
  }
  return largest;
}

}  // namespace nv::testing
