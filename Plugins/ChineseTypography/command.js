// SPDX-License-Identifier: GPL-3.0-or-later
// Tidies the spacing and punctuation of Chinese text in the document and
// proposes the result as one change. Three rules, each one a form toggle:
// a space between Chinese characters and Latin letters or digits, full-width
// punctuation after Chinese characters, and no spaces around full-width
// punctuation. What Markdown does not show as prose never changes: front
// matter, fenced, indented and math blocks, code spans, inline math,
// link destinations and reference labels, autolinks, URLs, HTML, escapes
// and reference definitions. Line starts and ends keep their spaces.

const han = "\\u2e80-\\u2fdf\\u3005\\u3007\\u3021-\\u3029\\u3038-\\u303b\\u3100-\\u312f\\u31a0-\\u31bf" +
  "\\u3400-\\u4dbf\\u4e00-\\u9fff\\uf900-\\ufaff\\u{20000}-\\u{3134f}";
const fullWidth = "，。、；：！？（）「」『』《》〈〉【】〔〕";

const halfToFull = { ",": "，", ".": "。", ";": "；", ":": "：", "!": "！", "?": "？" };
// Each pattern starts with what is rarest or quickest to refuse and looks
// behind for the rest: a pattern is tried at every place of the prose.
const punctuationAfterHan = new RegExp("[,.;:!?](?<=[" + han + "].)(?=\\s|$|[" + han + "])", "gu");
// Parentheses holding Han: found as any parenthesised stretch, then tested,
// so that a long line of Han after an unclosed "(" is read once.
const parenthesised = /\(([^()\n]*)\)/g;
const hasHan = new RegExp("[" + han + "]", "u");
const mayChange = new RegExp("[" + han + fullWidth + "]", "u");
const spacesBeforeFullWidth = new RegExp("[ \\t](?<=\\S.)[ \\t]*(?=[" + fullWidth + "])", "gu");
const spacesAfterFullWidth = new RegExp("[ \\t](?<=[" + fullWidth + "].)[ \\t]*(?=\\S|$)", "gu");
const hanThenLatin = new RegExp("[A-Za-z0-9](?<=[" + han + "].)", "gu");
const latinThenHan = new RegExp("(?<=[A-Za-z0-9])[" + han + "]", "gu");

// Where an inline element that stays as it is may start: one of these
// characters, or a URL (found from its "://" or "www.", see urlStarts).
const inlineSpecial = /[\\`$<\[\]]/g;

/**
 * The rules the form turned on, applied to one stretch of prose.
 * @param {string} prose
 * @param {Record<string, boolean>} params
 * @returns {string}
 */
function tidy(prose, params) {
  // Every rule needs a Han character or full-width punctuation.
  if (!mayChange.test(prose)) return prose;
  let text = prose;
  if (params.fullwidth_punctuation) {
    text = text.replace(punctuationAfterHan, (mark) => halfToFull[mark]);
    text = text.replace(parenthesised, (whole, inside) => (hasHan.test(inside) ? "（" + inside + "）" : whole));
  }
  if (params.no_space_punctuation) {
    text = text.replace(spacesBeforeFullWidth, "").replace(spacesAfterFullWidth, "");
  }
  if (params.space_latin) text = text.replace(hanThenLatin, " $&").replace(latinThenHan, " $&");
  return text;
}

/**
 * The document's lines: where each starts, where its text ends (before any
 * line break) and where the next starts.
 * @param {string} text
 */
function linesOf(text) {
  const lines = [];
  let start = 0;
  for (;;) {
    const newline = text.indexOf("\n", start);
    let end = newline < 0 ? text.length : newline;
    if (end > start && text[end - 1] === "\r") end -= 1;
    lines.push({ start, end, next: newline < 0 ? text.length : newline + 1, body: text.slice(start, end) });
    if (newline < 0) return lines;
    start = newline + 1;
  }
}

/**
 * @param {string} label
 * @returns {string}
 */
function normalizedLabel(label) {
  return label.trim().replace(/\s+/g, " ").toLowerCase();
}

const blankLine = /[ \t]*$/y;
const fenceOpening = / {0,3}(`{3,}|~{3,})/y;
const fenceClosing = / {0,3}(`{3,}|~{3,})[ \t]*$/y;
const mathOpening = / {0,3}\$\$/y;
const indented = / {4}|\t/y;
const definitionLine = / {0,3}\[((?:[^\]\\]|\\.)+)\]:/y;

/**
 * The match of the sticky `pattern` at the start of `line`, or null. A
 * pattern anchored with "^" alone would be tried at every place of the line.
 * @param {RegExp} pattern
 * @param {string} line
 */
function atStart(pattern, line) {
  pattern.lastIndex = 0;
  return pattern.exec(line);
}

/**
 * Marks the lines that are not prose, and collects the reference labels.
 * @param {string} text
 * @param {Uint8Array} kept
 * @param {Set<string>} labels
 */
function markBlocks(text, kept, labels) {
  const lines = linesOf(text);
  const keep = (first, last) => kept.fill(1, lines[first].start, lines[last].next);
  const isBlank = (index) => {
    const body = lines[index].body;
    const first = body.charCodeAt(0);
    return body.length === 0 || ((first === 32 || first === 9) && atStart(blankLine, body) !== null);
  };
  let index = 0;

  const frontMatter = atStart(/(---|\+\+\+)[ \t]*$/y, lines[0].body);
  if (frontMatter) {
    const close = frontMatter[1] === "---" ? /(---|\.\.\.)[ \t]*$/y : /\+\+\+[ \t]*$/y;
    for (let end = 1; end < lines.length; end++) {
      if (atStart(close, lines[end].body)) {
        keep(0, end);
        index = end + 1;
        break;
      }
    }
  }

  let indentedCode = false;
  for (; index < lines.length; index++) {
    const body = lines[index].body;
    // What the line starts with, after up to three spaces: most lines need
    // no pattern tried.
    let lead = 0;
    while (lead < 3 && body.charCodeAt(lead) === 32) lead += 1;
    const first = body[lead];
    const fence = first === "`" || first === "~" ? atStart(fenceOpening, body) : null;
    if (fence && !(fence[1][0] === "`" && body.slice(fence[0].length).includes("`"))) {
      const marker = fence[1][0];
      let end = index + 1;
      for (; end < lines.length; end++) {
        const close = atStart(fenceClosing, lines[end].body);
        if (close && close[1][0] === marker && close[1].length >= fence[1].length) break;
      }
      end = Math.min(end, lines.length - 1);
      keep(index, end);
      index = end;
      indentedCode = false;
      continue;
    }
    const math = first === "$" ? atStart(mathOpening, body) : null;
    if (math) {
      let end = index;
      if (!body.slice(math[0].length).includes("$$")) {
        for (end = index + 1; end < lines.length && !lines[end].body.includes("$$"); end++);
        end = Math.min(end, lines.length - 1);
      }
      keep(index, end);
      index = end;
      indentedCode = false;
      continue;
    }
    if ((first === " " || body[0] === "\t") && atStart(indented, body) && !isBlank(index) && (indentedCode || index === 0 || isBlank(index - 1))) {
      keep(index, index);
      indentedCode = true;
      continue;
    }
    if (!isBlank(index)) indentedCode = false;
    const definition = first === "[" ? atStart(definitionLine, body) : null;
    if (definition && !definition[1].startsWith("^")) {
      labels.add(normalizedLabel(definition[1]));
      keep(index, index);
    }
  }
}

/**
 * A search for the first answer at or after a place, for places that only
 * move forward: an answer found stays the answer until the place passes it,
 * so the text is read once however often it is asked.
 * @param {(at: number) => number} search the first answer at or after `at`, or -1
 * @returns {(at: number) => number}
 */
function forwardOnly(search) {
  let from = -1;
  let found = -1;
  return (at) => {
    if (from < 0 || at < from || (found >= 0 && found < at)) {
      from = at;
      found = search(at);
    }
    return found;
  };
}

/**
 * The first match of `pattern` (global) at or after a place, read forward once.
 * @param {string} text
 * @param {RegExp} pattern
 */
function forwardSearch(text, pattern) {
  return forwardOnly((at) => {
    pattern.lastIndex = at;
    const match = pattern.exec(text);
    return match ? match.index : -1;
  });
}

const isAlphanumeric = (code) => (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
const isLetter = (code) => (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
const isSchemeCharacter = (code) => isAlphanumeric(code) || code === 43 || code === 45 || code === 46;

/**
 * Where URLs start at or after a place: a scheme ("x+y://", starting with a
 * letter after no letter or digit) or "www." after no letter or digit. Found
 * from the "://" and "www." the text holds, never tried at every letter.
 * @param {string} text
 */
function urlStarts(text) {
  const notAfterWord = (at) => at === 0 || !isAlphanumeric(text.charCodeAt(at - 1));
  const www = forwardOnly((at) => text.indexOf("www.", at));
  const scheme = forwardOnly((at) => text.indexOf("://", at));
  const wwwStart = forwardOnly((from) => {
    let mark = www(from);
    while (mark >= 0 && !notAfterWord(mark)) mark = www(mark + 1);
    return mark;
  });
  const schemeStart = forwardOnly((from) => {
    for (let mark = scheme(from); mark >= 0; mark = scheme(mark + 1)) {
      let start = mark;
      while (start > from && isSchemeCharacter(text.charCodeAt(start - 1))) start -= 1;
      for (; start < mark; start++) {
        if (isLetter(text.charCodeAt(start)) && notAfterWord(start)) return start;
      }
    }
    return -1;
  });
  return (from) => {
    const a = wwwStart(from);
    const b = schemeStart(from);
    return a < 0 ? b : b < 0 ? a : Math.min(a, b);
  };
}

/**
 * The searches of one document, each read forward once.
 * @param {string} text
 */
function searchesOf(text) {
  const blank = forwardSearch(text, /\n[ \t]*\r?\n/g);
  const runs = new Map();
  const rawCloses = new Map();
  return {
    // Where the paragraph holding `at` ends: at the next blank line.
    paragraphEnd: (at) => {
      const found = blank(at);
      return found < 0 ? text.length : found;
    },
    lineEnd: forwardSearch(text, /\n/g),
    wikiClose: forwardSearch(text, /\]\]/g),
    mathClose: forwardSearch(text, /\$\$/g),
    commentClose: forwardSearch(text, /-->/g),
    // A run of exactly `length` backticks.
    backticks: (length) => {
      if (!runs.has(length)) runs.set(length, forwardSearch(text, new RegExp("(?<!`)`{" + length + "}(?!`)", "g")));
      return runs.get(length);
    },
    // The closing tag of a raw HTML element, in any case.
    rawClose: (tag) => {
      const name = tag.toLowerCase();
      if (!rawCloses.has(name)) rawCloses.set(name, forwardSearch(text, new RegExp("</" + name, "gi")));
      return rawCloses.get(name);
    },
  };
}

/**
 * The end of the inline element starting at `at` that must stay as it is,
 * or -1 when none starts there.
 * @param {string} text
 * @param {number} at
 * @param {Set<string>} labels
 * @param {ReturnType<typeof searchesOf>} searches
 * @returns {number}
 */
function keptInlineEnd(text, at, labels, searches) {
  const c = text[at];
  const sticky = (pattern) => {
    pattern.lastIndex = at;
    const found = pattern.exec(text);
    return found ? at + found[0].length : -1;
  };
  if (c === "\\") return Math.min(at + 2, text.length);
  if (c === "`") {
    let run = 1;
    while (text[at + run] === "`") run += 1;
    const close = searches.backticks(run)(at + run);
    return close >= 0 && close < searches.paragraphEnd(at) ? close + run : at + run;
  }
  if (c === "$") {
    if (text.startsWith("$$", at)) {
      const close = searches.mathClose(at + 2);
      return close >= 0 && close < searches.paragraphEnd(at) ? close + 2 : at + 2;
    }
    return sticky(/\$(?![\s$])[^$\n]*?(?<![\s\\])\$/y);
  }
  if (c === "<") {
    if (text.startsWith("<!--", at)) {
      const close = searches.commentClose(at + 4);
      return close >= 0 ? close + 3 : text.length;
    }
    const raw = /<(pre|script|style|textarea)\b/iy;
    raw.lastIndex = at;
    const open = raw.exec(text);
    if (open) {
      const close = searches.rawClose(open[1])(at);
      const end = close >= 0 ? text.indexOf(">", close) : -1;
      return end >= 0 ? end + 1 : text.length;
    }
    return sticky(/<\/?[A-Za-z][^<>\n]*>/y);
  }
  if (c === "]" && (text[at + 1] === "(" || text[at + 1] === "[")) {
    // A link's destination and title, or its reference label.
    const opening = text[at + 1];
    const closing = opening === "(" ? ")" : "]";
    const limit = searches.paragraphEnd(at);
    let depth = 0;
    for (let i = at + 1; i < limit; i++) {
      if (text[i] === "\\") {
        i += 1;
      } else if (text[i] === opening) {
        depth += 1;
      } else if (text[i] === closing && --depth === 0) {
        return i + 1;
      }
    }
    return -1;
  }
  if (c === "[") {
    if (text[at + 1] === "[") {
      const close = searches.wikiClose(at + 2);
      const newline = searches.lineEnd(at);
      return close >= 0 && (newline < 0 || close < newline) ? close + 2 : -1;
    }
    // A shortcut or collapsed reference: its text is its label.
    const label = /\[((?:[^\[\]\\\n]|\\.)+)\](?:\[\])?/y;
    label.lastIndex = at;
    const found = label.exec(text);
    if (found && text[at + found[0].length] !== "(" && labels.has(normalizedLabel(found[1])))
      return at + found[0].length;
    return -1;
  }
  return sticky(/(?:[A-Za-z][A-Za-z0-9+.-]*:\/\/|www\.)[^\s<>]*/y);
}

/**
 * @param {Snapshot} snapshot
 * @returns {Result}
 */
function run(snapshot) {
  const text = snapshot.text;
  const params = snapshot.params;
  const kept = new Uint8Array(text.length);
  const labels = new Set();
  markBlocks(text, kept, labels);
  const searches = searchesOf(text);
  const special = forwardSearch(text, inlineSpecial);
  const url = urlStarts(text);
  for (let from = 0; ; ) {
    const nextSpecial = special(from);
    const nextUrl = url(from);
    const at = nextSpecial < 0 ? nextUrl : nextUrl < 0 ? nextSpecial : Math.min(nextSpecial, nextUrl);
    if (at < 0) break;
    if (kept[at]) {
      const prose = kept.indexOf(0, at);
      if (prose < 0) break;
      from = prose;
      continue;
    }
    const end = keptInlineEnd(text, at, labels, searches);
    if (end > at) {
      kept.fill(1, at, end);
      from = end;
    } else {
      from = at + 1;
    }
  }

  // The prose between what stays, tidied; the text unchanged before the first
  // and after the last stretch that changed.
  const parts = [];
  let first = -1;
  let last = -1;
  for (let start = 0; start < text.length; ) {
    let end = kept.indexOf(kept[start] ? 0 : 1, start);
    if (end < 0) end = text.length;
    const part = text.slice(start, end);
    const tidied = kept[start] ? part : tidy(part, params);
    if (tidied !== part) {
      if (first < 0) first = start;
      last = parts.length;
    }
    parts.push(tidied);
    start = end;
  }
  if (first < 0) return { kind: "noop" };
  const result = parts.join("");

  // One edit over the stretch that changed, never inside a character or a CRLF.
  let after = 0;
  for (let i = last + 1; i < parts.length; i++) after += parts[i].length;
  let prefix = first;
  while (text[prefix] === result[prefix]) prefix += 1;
  let suffix = after;
  while (
    suffix < text.length - prefix &&
    suffix < result.length - prefix &&
    text[text.length - 1 - suffix] === result[result.length - 1 - suffix]
  )
    suffix += 1;
  const splits = (at) => /[\uDC00-\uDFFF\n]/.test(text[at] || "") && /[\uD800-\uDBFF\r]/.test(text[at - 1] || "");
  while (prefix > 0 && splits(prefix)) prefix -= 1;
  while (suffix > 0 && splits(text.length - suffix)) suffix -= 1;
  const end = text.length - suffix;
  return { kind: "edits", edits: [{ start: prefix, end, text: result.slice(prefix, result.length - suffix) }] };
}
