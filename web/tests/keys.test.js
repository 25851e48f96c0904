// The table of browser key events and what the PC receives for them.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { pcKey, keyMessage } = require('../page/keys.js');

const ev = (key, mods = {}) => ({ key, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, isComposing: false, ...mods });
const word = (w) => ({ word: w });
const char = (c) => ({ char: c.charCodeAt(0) });

const CASES = [
  // Keys without a character: their PC key words.
  [ev('Enter'), word(0x1C0D)], [ev('Escape'), word(0x011B)], [ev('Backspace'), word(0x0E08)],
  [ev('Tab'), word(0x0F09)], [ev('Tab', { shiftKey: true }), word(0x0F00)],
  [ev('ArrowUp'), word(0x4800)], [ev('ArrowDown'), word(0x5000)],
  [ev('ArrowLeft'), word(0x4B00)], [ev('ArrowRight'), word(0x4D00)],
  [ev('Home'), word(0x4700)], [ev('End'), word(0x4F00)],
  [ev('PageUp'), word(0x4900)], [ev('PageDown'), word(0x5100)],
  [ev('Insert'), word(0x5200)], [ev('Delete'), word(0x5300)],
  // F1-F10, plain, shifted and with Ctrl.
  [ev('F1'), word(0x3B00)], [ev('F5'), word(0x3F00)], [ev('F9'), word(0x4300)], [ev('F10'), word(0x4400)],
  [ev('F1', { shiftKey: true }), word(0x5400)], [ev('F10', { shiftKey: true }), word(0x5D00)],
  [ev('F1', { ctrlKey: true }), word(0x5E00)], [ev('F10', { ctrlKey: true }), word(0x6700)],
  // Characters go as ASCII; the machine adds the scan code.
  [ev('a'), char('a')], [ev('B', { shiftKey: true }), char('B')], [ev(' '), char(' ')],
  [ev('1'), char('1')], [ev('~', { shiftKey: true }), char('~')], [ev('\\'), char('\\')],
  // Left to the browser: what the PC lacks, and the browser's own shortcuts.
  [ev('F11'), null], [ev('F12'), null], [ev('é'), null], [ev('€'), null],
  [ev('Shift', { shiftKey: true }), null], [ev('Control', { ctrlKey: true }), null], [ev('CapsLock'), null],
  [ev('ArrowLeft', { altKey: true }), null], [ev('F4', { altKey: true }), null],
  [ev('r', { ctrlKey: true }), null], [ev('c', { metaKey: true }), null],
  [ev('a', { isComposing: true }), null], [ev('Dead'), null], [ev('Unidentified'), null],
];

test('browser key events become PC keys', () => {
  for (const [event, expected] of CASES) {
    assert.deepStrictEqual(pcKey(event), expected, JSON.stringify(event));
  }
});

test('key messages: K and the word little-endian, C and the character', () => {
  assert.deepStrictEqual([...keyMessage(word(0x4300))], [0x4B, 0x00, 0x43]);
  assert.deepStrictEqual([...keyMessage(word(0x1C0D))], [0x4B, 0x0D, 0x1C]);
  assert.deepStrictEqual([...keyMessage(char('b'))], [0x43, 0x62]);
});
