// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte and count limits of the plugin contract. Sizes are UTF-8 bytes.
#include <QtGlobal>

namespace nv::PluginLimits {

inline constexpr qsizetype manifestBytes = 16384;    // manifest.json
inline constexpr qsizetype scriptBytes = 262144;     // command.js
inline constexpr qsizetype wasmBytes = 1048576;      // command.wasm
inline constexpr qsizetype textBytes = 1048576;      // document text given to or produced by a plugin
inline constexpr qsizetype jsonBytes = 1048576;      // a result document, the encoded snapshot
inline constexpr qsizetype parameterBytes = 65536;   // the parameter values of one run
inline constexpr qsizetype edits = 256;              // edits in one result
inline constexpr qsizetype renderBlockBytes = 4096;  // text given to and returned by a fenced block renderer
inline constexpr qsizetype renderBlockLines = 16;    // non-empty lines of a fenced block renderer's answer

}  // namespace nv::PluginLimits
