// SPDX-License-Identifier: GPL-3.0-or-later
// What is wrong with a fence body its renderer cannot read, in the author's
// terms: the line of the body, counted from 1 with blank lines included,
// and what that line should have held. Drawn under the body as written.
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "App/pluginpanels/PluginFenceRenderer.h"
#include "Editor/plugins/PluginLines.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "Platform/window/TextStyles.h"

namespace nv {

namespace {

// Finds the first thing that keeps a body from being read, words it for the author, and paints
// such a message under the source. fault() checks the total size, then the number of non-empty
// lines, then hands the numbered lines to the table or chart check. Those go line by line and
// return at the first fault; a null result means that none was found. faultImage() does not depend
// on them and draws whatever message it is given.
constexpr qsizetype faultMaxLines = 16;
constexpr qsizetype faultMaxColumns = 8;
constexpr qsizetype faultMaxCellBytes = 80;
constexpr double faultMaxWidth = 720;
constexpr double faultInset = 4;

// The text is a view into the source passed to numberedLines(), so it is valid only as long as
// that string.
struct NumberedLine {
  int number;
  QStringView text;
};

// The non-empty lines with their numbers; CR LF is one break.
QList<NumberedLine> numberedLines(QStringView source) {
  QList<NumberedLine> lines;
  int number = 1;
  qsizetype start = 0;
  // Runs one past the last character so that a final line without a break is closed too.
  for (qsizetype i = 0; i <= source.size(); ++i) {
    if (i < source.size() && !isPluginLineBreak(source[i])) continue;
    if (i > start) lines.append({number, source.sliced(start, i - start)});
    if (i < source.size() && source[i] == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++i;
    ++number;
    start = i + 1;
  }
  return lines;
}

qsizetype utf8Size(QStringView text) { return text.toUtf8().size(); }

std::optional<QString> tableFault(const QList<NumberedLine>& lines) {
  // Stays negative until the first non-empty line has set the table's width.
  qsizetype columns = -1;
  for (const NumberedLine& line : lines) {
    const QList<QStringView> cells = line.text.split(u'\t');
    for (QStringView cell : cells) {
      if (utf8Size(cell) > faultMaxCellBytes) {
        return QCoreApplication::translate("PluginFenceRenderer", "Line %1: a cell is longer than %2 bytes.")
            .arg(line.number)
            .arg(faultMaxCellBytes);
      }
    }
    if (columns < 0) {
      if (cells.size() > faultMaxColumns) {
        return QCoreApplication::translate("PluginFenceRenderer",
                                           "Line %1: %2 tab-separated columns where a table has at most %3.")
            .arg(line.number)
            .arg(cells.size())
            .arg(faultMaxColumns);
      }
      columns = cells.size();
    } else if (cells.size() != columns) {
      // translate() fills %n with the count and can pick a plural form by it; the two arg() calls
      // then fill %1 and %2.
      return QCoreApplication::translate("PluginFenceRenderer",
                                         "Line %1: %n tab-separated cell(s) where the first line has %2.", nullptr,
                                         int(cells.size()))
          .arg(line.number)
          .arg(columns);
    }
  }
  return std::nullopt;
}

std::optional<QString> chartFault(const QList<NumberedLine>& lines) {
  for (const NumberedLine& line : lines) {
    // The parser itself decides whether the line is good; the tests below only look for the
    // reason, so they need not read the number again.
    if (PluginFenceRenderer::parseBarLine(line.text)) continue;
    const QList<QStringView> pieces = line.text.split(u'\t');
    if (pieces.size() != 2)
      return QCoreApplication::translate("PluginFenceRenderer", "Line %1: expected a label, one tab and a number.")
          .arg(line.number);
    if (pieces[0].isEmpty())
      return QCoreApplication::translate("PluginFenceRenderer", "Line %1: expected a label before the tab.")
          .arg(line.number);
    if (utf8Size(pieces[0]) > faultMaxCellBytes) {
      return QCoreApplication::translate("PluginFenceRenderer", "Line %1: the label is longer than %2 bytes.")
          .arg(line.number)
          .arg(faultMaxCellBytes);
    }
    // What is left is a value that is too long, unreadable, not finite or negative: "Mon", a tab
    // and "-3" end here. The author's text is filled in last, so a %1 inside it is not replaced.
    return QCoreApplication::translate("PluginFenceRenderer",
                                       "Line %1: expected a number not below zero after the tab, not \u201C%2\u201D.")
        .arg(line.number)
        .arg(pieces[1].toString());
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> PluginFenceRenderer::fault(QStringView source, Renderer kind) {
  if (kind == Renderer::script) return std::nullopt;
  // Comes before the line checks, as image() turns such a body away before parsing it.
  if (utf8Size(source) > maxSourceBytes)
    return QCoreApplication::translate("PluginFenceRenderer", "The block is longer than %1 bytes.").arg(maxSourceBytes);
  const QList<NumberedLine> lines = numberedLines(source);
  if (lines.isEmpty())
    return QCoreApplication::translate("PluginFenceRenderer", "The block is empty: expected 1 to %1 lines.")
        .arg(faultMaxLines);
  if (lines.size() > faultMaxLines) {
    return QCoreApplication::translate("PluginFenceRenderer", "Line %1: a block shows at most %2 lines.")
        .arg(lines[faultMaxLines].number)
        .arg(faultMaxLines);
  }
  switch (kind) {
    case Renderer::table:
      return tableFault(lines);
    case Renderer::barChart:
      return chartFault(lines);
    case Renderer::text:
    case Renderer::script:
      break;
  }
  return std::nullopt;
}

platform::PictureRef PluginFenceRenderer::faultImage(QStringView source, const QString& message,
                                                     const MarkdownEditorTheme& theme,
                                                     platform::Appearance appearance) {
  // The body as written, in a fixed-pitch font, then the fault: the author
  // sees both where the rendering would be.
  QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFont callout = platform::textStyleFont(platform::TextStyle::callout);
  code.setPointSizeF(callout.pointSizeF());
  const QFontMetricsF codeMetrics(code);
  const QFontMetricsF calloutMetrics(callout);
  QStringList lines;
  for (QStringView line : source.split(u'\n')) {
    // Blank lines count here, unlike in fault(). Sixteen lines are shown as they are; a
    // seventeenth becomes the ellipsis.
    if (lines.size() == faultMaxLines) {
      lines.append(QStringLiteral("\u2026"));
      break;
    }
    QString shown = line.toString();
    shown.remove(u'\r');
    shown.replace(u'\t', QStringLiteral("    "));
    lines.append(codeMetrics.elidedText(shown, Qt::ElideRight, faultMaxWidth));
  }
  const QString shownMessage = calloutMetrics.elidedText(message, Qt::ElideRight, faultMaxWidth);
  double width = calloutMetrics.horizontalAdvance(shownMessage);
  for (const QString& line : lines) width = std::max(width, codeMetrics.horizontalAdvance(line));
  // Three lines of 15 and a message of height 16 give 45 + 4 + 16 = 65; the insets above and below
  // make the picture 73 high.
  const double height = codeMetrics.lineSpacing() * double(lines.size()) + faultInset + calloutMetrics.height();
  const QSize pixels(int(std::ceil(width + 2 * faultInset)), int(std::ceil(height + 2 * faultInset)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return nullptr;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(code);
  painter.setPen(theme.mutedText.resolved(appearance));
  double y = faultInset;
  for (const QString& line : lines) {
    painter.drawText(QPointF(faultInset, y + codeMetrics.ascent()), line);
    y += codeMetrics.lineSpacing();
  }
  painter.setFont(callout);
  painter.setPen(theme.color(MarkdownCallout::caution).resolved(appearance));
  // drawText() takes the baseline, hence the ascent. y stands below the last line by now, and the
  // extra inset is the gap already counted in the height.
  painter.drawText(QPointF(faultInset, y + faultInset + calloutMetrics.ascent()), shownMessage);
  painter.end();
  return platform::Picture::fromImage(std::move(image));
}

}  // namespace nv
