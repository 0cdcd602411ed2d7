// SPDX-License-Identifier: GPL-3.0-or-later
// The mhchem parser for the chemistry rewriting: the file is evaluated after
// "var exports = {};" and leaves the parser at exports.mhchemParser, whose
// toTex(content, kind) turns \ce and \pu content into TeX.
import { mhchemParser } from "mhchemparser/esm/mhchemParser.js";

globalThis.exports = globalThis.exports || {};
globalThis.exports.mhchemParser = mhchemParser;
