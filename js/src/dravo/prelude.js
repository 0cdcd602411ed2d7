// SPDX-License-Identifier: GPL-3.0-or-later
// What the diagram library expects of a browser or Node and a bare engine
// lacks. Imported first, so it runs before any library code.
const g = globalThis;

if (typeof g.global === "undefined") g.global = g;

if (typeof g.console === "undefined") {
  const quiet = () => {};
  g.console = { log: quiet, info: quiet, warn: quiet, error: quiet, debug: quiet, trace: quiet };
}

if (typeof g.atob !== "function") {
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  g.atob = function atob(input) {
    const text = String(input).replace(/[\t\n\f\r ]/g, "");
    const body = text.length % 4 === 0 ? text.replace(/==?$/, "") : text;
    if (body.length % 4 === 1 || /[^A-Za-z0-9+/]/.test(body)) {
      throw new Error("atob: the string is not correctly encoded");
    }
    let out = "";
    let bits = 0;
    let count = 0;
    for (const ch of body) {
      bits = (bits << 6) | alphabet.indexOf(ch);
      count += 6;
      if (count >= 8) {
        count -= 8;
        out += String.fromCharCode((bits >> count) & 0xff);
      }
    }
    return out;
  };
}

// There is no event loop: timers are queued and never run. Rendering is
// synchronous and needs none.
if (typeof g.setTimeout !== "function") {
  const queue = new Map();
  let next = 1;
  g.setTimeout = function setTimeout(callback, delay, ...args) {
    const id = next++;
    queue.set(id, { callback, args });
    return id;
  };
  g.clearTimeout = function clearTimeout(id) {
    queue.delete(id);
  };
}
