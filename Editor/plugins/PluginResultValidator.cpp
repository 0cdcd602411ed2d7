// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginResultValidator.h"

#include <QSet>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginLimits.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv::PluginResultValidator {

namespace {

// Checks a plugin's answer against the snapshot it was made for and works out the text that
// follows from it. Both validate overloads end in one dispatch on the result's kind. Edits are
// applied here, text is taken as it is, and the other kinds leave the snapshot's text alone. A
// broken rule throws PluginKitError, so later steps may count on the earlier ones having passed.
// The returned value pairs the result with the text after it and the text before it. The edits
// function builds on validate and runs it twice, once for the text and once for the edit made from
// it.
constexpr qsizetype maxWorkspaceWrites = 16;

// Throws instead of returning false, so the code after a call can rely on the rule. The condition
// is worked out in full before the call; callers that must guard a pointer do so inside it with &&
// or ||.
void require(bool rule, QLatin1StringView code, const char* message) {
  if (!rule) throw PluginKitError(code, message);
}

// The edited text, or noop when it is byte for byte the text it started as.
ValidatedPluginResult applyEdits(const PluginResult::Edits& edits, const PluginSnapshot& snapshot) {
  const QString& text = snapshot.text;
  // Cast to the signed type the limits and Qt sizes use, so the comparisons below don't mix
  // signedness.
  const qsizetype count = qsizetype(edits.edits.size());
  // An empty list is refused rather than read as "no change", since that answer has a kind of its
  // own.
  require(count >= 1 && count <= PluginLimits::edits, plugincode::invalidResult,
          "Use noop or between 1 and 256 edits.");
  // Two running totals with different units: replacement text is counted in UTF-8 bytes, the final
  // length in the UTF-16 units QString uses.
  qint64 replacementBytes = 0;
  // Starts at the old length and is corrected by each edit. For a text of 13 units, an insertion
  // of 15 units at 13 gives 13 + 15 - (13 - 13) = 28.
  qint64 finalLength = text.size();
  const PluginEdit* previous = nullptr;
  for (const PluginEdit& edit : edits.edits) {
    // Must come before the arithmetic and slicing below, which take start and end as valid offsets
    // into the text.
    require(isTextRange(text, edit.start, edit.end), plugincode::invalidRange,
            "Range is outside input or splits a surrogate pair or CRLF.");
    // Touching edits are fine: 2..5 followed by 5..7 passes. Two insertions at 5 fail on the equal
    // start, because their order would be ambiguous, and 2..5 followed by 4..6 fails on the
    // overlap. The build loop below needs this order, as it only moves forward.
    require(!previous || (edit.start > previous->start && edit.start >= previous->end), plugincode::invalidResult,
            "Edits must have increasing distinct starts and must not overlap.");
    replacementBytes += platform::textutil::utf8Length(edit.text);
    // Tested inside the loop, so counting stops at the first edit that goes over the limit.
    require(replacementBytes <= PluginLimits::textBytes, plugincode::outputLimit, "Replacement text exceeds 1 MiB.");
    // Adds what the edit puts in and takes off what it removes; replacing 4 units by 10 adds 6,
    // and a pure deletion lowers the total.
    finalLength += edit.text.size() - (edit.end - edit.start);
    previous = &edit;
  }
  // The length is known before anything is built.
  require(finalLength <= PluginLimits::textBytes, plugincode::outputLimit, "Final text exceeds 1 MiB.");
  QString result;
  result.reserve(qsizetype(finalLength));
  // Offset in the old text up to which everything has been copied or replaced.
  qsizetype copied = 0;
  for (const PluginEdit& edit : edits.edits) {
    // Copies the untouched stretch before the edit. The order checked above keeps its length from
    // going negative; it is zero when two edits touch.
    result += QStringView(text).sliced(copied, qsizetype(edit.start) - copied);
    result += edit.text;
    copied = qsizetype(edit.end);
  }
  // The rest after the last edit, empty when that edit reached the end of the text.
  result += QStringView(text).sliced(copied);
  // The earlier test compared UTF-16 units with a byte limit. A unit takes at least one byte in
  // UTF-8, so that test refuses nothing that would fit, but it lets through text such as a long
  // run of "é", which has one unit and two bytes per letter. This one measures the real bytes.
  require(platform::textutil::utf8Length(result) <= PluginLimits::textBytes, plugincode::outputLimit,
          "Final text exceeds 1 MiB.");
  // Edits can cancel out, for instance by replacing "a" with "a". The answer then becomes a noop,
  // so callers need not compare the texts themselves.
  if (sameUtf8(result, text)) return {PluginResult::Noop{}, std::move(result), text};
  return {edits, std::move(result), text};
}

// Lets a request through only when its id has no answer in this run yet. Responses must be
// present, though they may be empty: an API 4 snapshot without them is refused as well.
void checkRequest(const PluginResult::Request& request, const PluginSnapshot& snapshot) {
  bool fresh = snapshot.api == 4 && snapshot.responses;
  if (fresh) {
    // One match turns fresh to false and the && keeps it so for the rest of the loop. Ids are what
    // a plugin finds its answer by, so a repeated id would leave two answers under one name.
    for (const PluginHostResponse& response : *snapshot.responses)
      fresh = fresh && response.id() != request.request.id();
  }
  require(fresh, plugincode::invalidRequest, "Host requests require API 4 and a fresh request id.");
}

// The id alone is not enough: a text response with the same id doesn't count, since an attachment
// needs an asset behind it.
bool isAssetOfThisRun(const QString& id, const PluginSnapshot& snapshot) {
  if (!snapshot.responses) return false;
  return std::any_of(snapshot.responses->begin(), snapshot.responses->end(), [&](const PluginHostResponse& response) {
    return response.id() == id && response.kind() == PluginHostResponse::Kind::asset;
  });
}

// Checks the list as a whole first, then the source of each attachment.
void checkWrites(const PluginResult::WorkspaceWrites& writes, const PluginSnapshot& snapshot) {
  const qsizetype count = qsizetype(writes.writes.size());
  // Distinctness is read off the sizes: three writes with "a.md" twice leave two paths in the set,
  // and 2 differs from 3. Paths are compared as exact strings, so "A.md" and "a.md" count as two.
  QSet<QString> paths;
  for (const PluginWorkspaceWrite& write : writes.writes) paths.insert(write.path());
  require(snapshot.api == 4 && count >= 1 && count <= maxWorkspaceWrites && paths.size() == count,
          plugincode::invalidWorkspaceWrites, "Use API 4 and one to sixteen distinct workspace paths.");
  for (const PluginWorkspaceWrite& write : writes.writes) {
    // Null for content that doesn't refer to a response, such as a document's text; the rule below
    // then holds without looking at the responses.
    const auto* asset = std::get_if<PluginWorkspaceWrite::AttachmentResult>(&write.content());
    require(!asset || isAssetOfThisRun(asset->responseId, snapshot), plugincode::invalidWorkspaceWrites,
            "Attachment writes must reference an asset from this run.");
  }
}

}  // namespace

// The limit applies to the bytes as received. The other overload measures the result again as
// written JSON, which can differ in length, for example through whitespace.
ValidatedPluginResult validate(QByteArrayView result, const PluginSnapshot& snapshot) {
  return validate(strictDecode<PluginResult>(result, PluginLimits::jsonBytes), snapshot);
}

// Checks the snapshot first, because the rules for the kinds read its text, API number and
// responses. After the size test, as() gives a pointer for the one case the variant holds and null
// for the others, so at most one branch below applies.
ValidatedPluginResult validate(const PluginResult& result, const PluginSnapshot& snapshot) {
  snapshot.validate();
  // Measured on the result written out again, so results built in C++ meet the same limit as
  // decoded ones.
  require(writeJSON(result.toJSON()).size() <= PluginLimits::jsonBytes, plugincode::outputLimit,
          "Result JSON exceeds 1 MiB.");
  if (const auto* text = result.as<PluginResult::Text>()) {
    // An API 1 plugin has to express a new text as edits, which have no API rule of their own
    // here.
    require(snapshot.api >= 2, plugincode::incompatibleApi, "Text results require API 2 or later.");
    require(platform::textutil::utf8Length(text->text) <= PluginLimits::textBytes, plugincode::outputLimit,
            "Output text exceeds 1 MiB.");
    // Text equal to the snapshot's stays a text result; only edits are turned into a noop.
    return {result, text->text, snapshot.text};
  }
  if (const auto* edits = result.as<PluginResult::Edits>()) return applyEdits(*edits, snapshot);
  // Rebuilt through make, so an Error filled in directly also gets its code checked and its
  // message cleaned. The returned error can therefore differ from the one passed in.
  if (const auto* error = result.as<PluginResult::Error>()) {
    return {PluginResult::Error::make(error->code, error->message), snapshot.text, snapshot.text};
  }
  // Requests, writes and views only have to pass their checks; they carry on to the shared return
  // at the end.
  if (const auto* request = result.as<PluginResult::Request>()) checkRequest(*request, snapshot);
  if (const auto* writes = result.as<PluginResult::WorkspaceWrites>()) checkWrites(*writes, snapshot);
  if (const auto* view = result.as<PluginResult::View>()) {
    require(snapshot.api == 4, plugincode::incompatibleApi, "Tool views require API 4.");
    view->view.validate();
  }
  // Reached by requests, workspace writes, views and noops. None of them changes the document's
  // text here, so the texts before and after are the same.
  return {result, snapshot.text, snapshot.text};
}

// Throws what validate throws, so an empty list means nothing to change, not a failure.
std::vector<PluginEdit> edits(const QString& text, PluginTextAction action, const PluginSnapshot& snapshot) {
  // Called only for what it throws; the return value is dropped. It stands before the early
  // returns, so a bad snapshot or one below API 2 is reported even when nothing would change.
  validate(PluginResult::Text{text}, snapshot);
  PluginEdit edit;
  if (action == PluginTextAction::replace) {
    if (sameUtf8(text, snapshot.text)) return {};
    // Covers offset 0 to the old length. With an empty document this is 0..0, which is an
    // insertion.
    edit = {0, snapshot.text.size(), text};
  } else {
    if (text.isEmpty()) return {};
    // Start and end are both the selection's end, so the selected text stays and the new text
    // follows it.
    edit = {snapshot.selection.end, snapshot.selection.end, text};
  }
  // The first check saw only the new text. Inserting 600 KiB into a document of 600 KiB passes
  // there, yet the final text is over 1 MiB and fails here. The result is kept in a local because
  // the pointer taken from it below points inside it.
  const ValidatedPluginResult validated = validate(PluginResult::Edits{{edit}}, snapshot);
  if (const auto* edits = validated.result.as<PluginResult::Edits>()) return edits->edits;
  // Reached when validation reduced the edit to a noop.
  return {};
}

}  // namespace nv::PluginResultValidator
