// The table of browser key events and what the PC receives for them. The
// words come from the built keys.js, which has them from the programs' own
// key table.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const build = process.env.ZEB_BUILD || path.resolve(__dirname, '..', '..', 'build', 'dev');
const { pcKey, keyMessage, WORDS } = require(path.join(build, 'web', 'page', 'keys.js'));

const ev = (key, mods = {}) => ({ key, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, isComposing: false, ...mods });
const word = (name) => {
  assert.ok(Object.prototype.hasOwnProperty.call(WORDS, name), 'no key word ' + name);
  return { word: WORDS[name] };
};
// The n-th key of a row of F keys (F1 = 0).
const fkey = (first, n) => ({ word: WORDS[first] + (n << 8) });
const char = (c) => ({ char: c.charCodeAt(0) });

const CASES = [
  // Keys without a character: their PC key words.
  [ev('Enter'), word('kEnter')], [ev('Escape'), word('kEscape')], [ev('Backspace'), word('kBackspace')],
  [ev('Tab'), word('kTab')], [ev('Tab', { shiftKey: true }), word('kShiftTab')],
  [ev('ArrowUp'), word('kUp')], [ev('ArrowDown'), word('kDown')],
  [ev('ArrowLeft'), word('kLeft')], [ev('ArrowRight'), word('kRight')],
  [ev('Home'), word('kHome')], [ev('End'), word('kEnd')],
  [ev('PageUp'), word('kPgUp')], [ev('PageDown'), word('kPgDn')],
  [ev('Insert'), word('kInsert')], [ev('Delete'), word('kDelete')],
  // F1-F10, plain, shifted and with Ctrl.
  [ev('F1'), word('kF1')], [ev('F5'), word('kF5')], [ev('F9'), word('kF9')], [ev('F10'), word('kF10')],
  [ev('F1', { shiftKey: true }), word('kShiftF1')], [ev('F10', { shiftKey: true }), fkey('kShiftF1', 9)],
  [ev('F1', { ctrlKey: true }), word('kCtrlF1')], [ev('F10', { ctrlKey: true }), fkey('kCtrlF1', 9)],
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

test('the F keys of each row follow one another up to F10', () => {
  for (const [mods, first] of [[{}, 'kF1'], [{ shiftKey: true }, 'kShiftF1'], [{ ctrlKey: true }, 'kCtrlF1']]) {
    for (let n = 1; n < 10; ++n) {
      assert.deepStrictEqual(pcKey(ev('F' + (n + 1), mods)), fkey(first, n), first + ' + ' + n);
    }
  }
  assert.deepStrictEqual(fkey('kF1', 9), word('kF10'));
});

test('key messages: K and the word little-endian, C and the character', () => {
  assert.deepStrictEqual([...keyMessage(word('kF9'))], [0x4B, WORDS.kF9 & 0xFF, WORDS.kF9 >> 8]);
  assert.deepStrictEqual([...keyMessage({ word: 0x1C0D })], [0x4B, 0x0D, 0x1C]);
  assert.deepStrictEqual([...keyMessage(char('b'))], [0x43, 0x62]);
});
