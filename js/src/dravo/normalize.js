// SPDX-License-Identifier: GPL-3.0-or-later
// Two forms of flowchart and state-diagram text that the library's parser
// does not read, rewritten before parsing:
//   - ";" separating statements becomes a line break;
//   - a link arrow written against its nodes ("A-->B") gets spaces around it.
// Quoted text ("..."), bracketed labels ([...] (...) {...}) and edge labels
// (|...|) are copied unchanged, and so are comment lines (%%).
const OPENERS = "[({";
const CLOSERS = "])}";
const ARROW = /^<?(?:-->|-\.->|==>|---|-\.-|===)/;
// The first half of a link with its text inside: "A-- text -->B".
const TEXT_ARROW_OPEN = /^<?(?:--|-\.|==)\s/;
const ID_CHAR = /[\w\p{L}]/u;

function isGraphHeader(firstLine) {
  return /^(?:graph|flowchart)\b/i.test(firstLine) || /^stateDiagram(?:-v2)?\b/i.test(firstLine);
}

function normalizeLine(line, spaceArrows) {
  if (line.trimStart().startsWith("%%")) return line;
  let out = "";
  let quoted = false;
  let piped = false;
  let depth = 0;
  const spaceBeforeNext = (i) => {
    if (i + 1 < line.length && !/\s/.test(line[i + 1])) out += " ";
  };
  for (let i = 0; i < line.length; i++) {
    const ch = line[i];
    if (quoted || piped) {
      out += ch;
      if (quoted && ch === '"') quoted = false;
      if (piped && ch === "|") {
        // The label ends its arrow; the target node follows.
        piped = false;
        spaceBeforeNext(i);
      }
      continue;
    }
    if (ch === '"') {
      quoted = true;
    } else if (OPENERS.includes(ch)) {
      depth++;
    } else if (CLOSERS.includes(ch)) {
      depth = Math.max(0, depth - 1);
    } else if (depth === 0) {
      if (ch === ";") {
        out += "\n";
        continue;
      }
      if (spaceArrows) {
        if (ch === "|") {
          piped = true;
        } else {
          const rest = line.slice(i);
          const arrow = rest.match(ARROW);
          const spaceBefore = out.length > 0 && ID_CHAR.test(out[out.length - 1]);
          if (arrow) {
            if (spaceBefore) out += " ";
            out += arrow[0];
            i += arrow[0].length - 1;
            // A label in pipes belongs to the arrow: the space goes after it.
            if (line[i + 1] !== "|") spaceBeforeNext(i);
            continue;
          }
          if (spaceBefore && TEXT_ARROW_OPEN.test(rest)) out += " ";
        }
      }
    }
    out += ch;
  }
  return out;
}

export function normalizeSource(source) {
  const lines = String(source).split("\n");
  const first = lines.find((line) => line.trim() && !line.trim().startsWith("%%")) || "";
  const header = first.trim().split(";")[0].trim();
  if (!isGraphHeader(header)) return String(source);
  const flowchart = /^(?:graph|flowchart)\b/i.test(header);
  return lines.map((line) => normalizeLine(line, flowchart)).join("\n");
}
