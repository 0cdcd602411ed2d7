// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/MarkdownCheckReport.h"

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

// Accepts a report only once it has been checked against the source text. validate bounds both
// sizes, has the strict reader build the report through the decode functions, then tests the count
// and every range against a SourceLines table made once from the source. The decode functions
// check fields, rule names and the schema number, so positions that come from decode alone have
// not been compared with a source. The rules tested in this code all fail through requireReport,
// with one and the same error.
void requireReport(bool rule) {
  if (!rule) throw PluginKitError(plugincode::invalidReport, "Invalid Markdown check report.");
}

// The source's boundaries and line starts, from one pass.
struct SourceLines {
  std::vector<bool> boundary;     // length + 1 flags
  std::vector<qint64> starts{0};  // line starts, ascending

  // All flags start true, the one at the very end included, and the loop clears those that would
  // split a unit. For "a\r\nb" it clears flag 2 and leaves starts as {0, 3}.
  explicit SourceLines(QStringView source) : boundary(size_t(source.size()) + 1, true) {
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t unit = source[i].unicode();
      // The 0 used past the end is neither a low surrogate nor a line feed, so the writes to i + 1
      // stay inside the flags.
      const char16_t next = i + 1 < n ? source[i + 1].unicode() : 0;
      if (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(next)) {
        boundary[size_t(i + 1)] = false;
      } else if (unit == u'\r' && next == u'\n') {
        boundary[size_t(i + 1)] = false;
        starts.push_back(i + 2);
      } else if (unit == u'\r') {
        // A lone CR ends its line here; the branch below skips an LF after a CR, whose line start
        // was already stored as i + 2.
        starts.push_back(i + 1);
      } else if (unit == u'\n' && (i == 0 || source[i - 1] != u'\r')) {
        starts.push_back(i + 1);
      }
    }
  }

  bool fits(const MarkdownCheckReport::Diagnostic& d, qint64 length) const {
    // This test must come first, since it keeps both offsets within the length + 1 flags indexed
    // next. It also refuses an empty range.
    if (d.start < 0 || d.start >= d.end || d.end > length) return false;
    if (!boundary[size_t(d.start)] || !boundary[size_t(d.end)]) return false;
    if (d.line < 1 || d.line > qint64(starts.size()) || d.column < 1) return false;
    const qint64 lineStart = starts[size_t(d.line - 1)];
    const qint64 nextStart = d.line < qint64(starts.size()) ? starts[size_t(d.line)] : length + 1;
    return lineStart <= d.start && d.start < nextStart && d.column == d.start - lineStart + 1;
  }
};

}  // namespace

MarkdownCheckReport::Diagnostic MarkdownCheckReport::Diagnostic::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"rule", "start", "end", "line", "column"});
  Diagnostic diagnostic;
  diagnostic.rule = decodeRawValue<Rule>(decoder.member(u"rule"));
  diagnostic.start = decoder.member(u"start").integer();
  diagnostic.end = decoder.member(u"end").integer();
  diagnostic.line = decoder.member(u"line").integer();
  diagnostic.column = decoder.member(u"column").integer();
  return diagnostic;
}

MarkdownCheckReport MarkdownCheckReport::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"schema", "diagnostics", "truncated"});
  requireReport(decoder.member(u"schema").integer() == 1);
  MarkdownCheckReport report;
  report.diagnostics_ = decoder.member(u"diagnostics").decodeArray<Diagnostic>();
  report.truncated_ = decoder.member(u"truncated").boolean();
  return report;
}

MarkdownCheckReport MarkdownCheckReport::validate(QByteArrayView bytes, QStringView source) {
  if (platform::textutil::utf8Length(source) > inputBytes)
    throw PluginKitError(plugincode::inputLimit, "Markdown input exceeds 1 MiB.");
  if (bytes.size() > outputBytes) throw PluginKitError(plugincode::outputLimit, "Markdown report exceeds 256 KiB.");
  MarkdownCheckReport report = strictDecode<MarkdownCheckReport>(bytes, outputBytes);
  const qsizetype count = qsizetype(report.diagnostics_.size());
  requireReport(count <= diagnosticLimit && (!report.truncated_ || count == diagnosticLimit));
  const SourceLines lines(source);
  for (const Diagnostic& diagnostic : report.diagnostics_) requireReport(lines.fits(diagnostic, source.size()));
  return report;
}

}  // namespace nv
