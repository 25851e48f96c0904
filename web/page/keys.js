// Browser key events to what the PC keyboard gives. A key with a character
// goes as that character, and the suite's machine adds the scan code the
// PC keyboard reports for it; the other keys go as PC key words.
(function (root) {
  'use strict';

  // event.key -> key word, for the keys without a character.
  const NAMED = {
    Enter: 0x1C0D, Escape: 0x011B, Backspace: 0x0E08, Tab: 0x0F09,
    ArrowUp: 0x4800, ArrowDown: 0x5000, ArrowLeft: 0x4B00, ArrowRight: 0x4D00,
    Home: 0x4700, End: 0x4F00, PageUp: 0x4900, PageDown: 0x5100,
    Insert: 0x5200, Delete: 0x5300,
  };
  // F1-F10: plain, with Shift and with Ctrl, as the PC's BIOS numbers them.
  const FKEY_PLAIN = 0x3B, FKEY_SHIFT = 0x54, FKEY_CTRL = 0x5E;
  const SHIFT_TAB = 0x0F00;

  // What one keydown means to the PC: {word} for a key word, {char} for an
  // ASCII character, or null for a key the page leaves to the browser
  // (combinations with Alt or Meta, Ctrl with anything but F1-F10, keys
  // the PC lacks, characters outside ASCII).
  function pcKey(ev) {
    if (ev.isComposing || ev.altKey || ev.metaKey) return null;
    const key = ev.key;
    const f = /^F([1-9]|10)$/.exec(key);
    if (f) {
      const base = ev.ctrlKey ? FKEY_CTRL : ev.shiftKey ? FKEY_SHIFT : FKEY_PLAIN;
      return { word: (base + Number(f[1]) - 1) << 8 };
    }
    if (ev.ctrlKey) return null;
    if (key === 'Tab' && ev.shiftKey) return { word: SHIFT_TAB };
    if (Object.prototype.hasOwnProperty.call(NAMED, key)) return { word: NAMED[key] };
    if (key.length === 1) {
      const code = key.charCodeAt(0);
      if (code >= 0x20 && code < 0x7F) return { char: code };
    }
    return null;
  }

  // The message the page sends for a key.
  function keyMessage(k) {
    if (k.char !== undefined) return new Uint8Array([0x43, k.char]);          // 'C'
    return new Uint8Array([0x4B, k.word & 0xFF, (k.word >> 8) & 0xFF]);        // 'K'
  }

  const api = { pcKey, keyMessage };
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else root.zebKeys = api;
})(this);
