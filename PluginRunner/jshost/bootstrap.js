// SPDX-License-Identifier: GPL-3.0-or-later
(() => {
  "use strict";
  const keys = Object.keys, getPrototypeOf = Object.getPrototypeOf, create = Object.create;
  const setPrototypeOf = Object.setPrototypeOf, freeze = Object.freeze;
  const isArray = Array.isArray, isFinite = Number.isFinite, stringify = JSON.stringify;
  const objectPrototype = Object.prototype, arrayPrototype = Array.prototype, Refusal = TypeError;
  delete globalThis.Date;
  delete globalThis.__date_clock;
  delete Math.random;
  delete globalThis.Atomics;
  delete globalThis.SharedArrayBuffer;
  delete globalThis.WeakRef;
  delete globalThis.FinalizationRegistry;
  const seal = (v) => {
    if (v !== null && typeof v === "object") {
      const names = keys(v);
      for (let i = 0; i < names.length; i++) seal(v[names[i]]);
      freeze(v);
    }
    return v;
  };
  const encode = (value) => {
    if (value === null || typeof value !== "object" || isArray(value)) throw new Refusal();
    let count = 0;
    const copy = (v, depth) => {
      if (++count > 65536 || depth > 64) throw new Refusal();
      if (v === null || typeof v === "string" || typeof v === "boolean") return v;
      if (typeof v === "number" && isFinite(v)) return v;
      if (typeof v !== "object") throw new Refusal();
      const array = isArray(v);
      const prototype = getPrototypeOf(v);
      if (array ? prototype !== arrayPrototype : prototype !== objectPrototype && prototype !== null) throw new Refusal();
      if (typeof v.then === "function") throw new Refusal();
      if (array) {
        const length = v.length;
        if (length > 65536) throw new Refusal();
        const out = [];
        setPrototypeOf(out, null);
        for (let i = 0; i < length; i++) out[i] = copy(v[i], depth + 1);
        return out;
      }
      const out = create(null);
      const names = keys(v);
      for (let i = 0; i < names.length; i++) out[names[i]] = copy(v[names[i]], depth + 1);
      return out;
    };
    return stringify(copy(value, 0));
  };
  return [seal, encode];
})()
