// A student of a class in headless Chromium: sign in, answer a test
// question, look at its chart, leave the test, read the score screen.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const s = require('./support.js');

const missing = s.browserMissing();

// Every question answered but the second, which has a chart.
const ANSWERS = '1' + '0' + '1234'.repeat(10).slice(0, 38);
const SCORES = 'Ann Lee\r\n1500\r\n1500\r\n1\r\n99\r\n' + ANSWERS;

test('sign in, answer, chart, Escape, score screen', { skip: missing || false, timeout: 120000 }, async () => {
  const klass = s.scratch('class');
  const roster = path.join(klass, 'roster');
  s.addToRoster(roster, 'student', 'ann', 'apple-pie-7', 'Ann Lee');
  s.addToRoster(roster, 'teacher', 'mrs-k', 'chalk-and-cheese');
  s.courseDir(path.join(klass, 'ann'), SCORES);
  const server = await s.startServer(['--class', klass, '--listen', '127.0.0.1:0']);
  const browser = await s.launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.goto(server.url);
    assert.match(page.url(), /\/signin$/);
    await page.fill('input[name=id]', 'ann');
    await page.fill('input[name=password]', 'apple-pie-7');
    await page.click('button[type=submit]');
    await s.waitForScreen(page, '<SPACE BAR> START');
    // The cookie is out of the script's reach.
    assert.strictEqual(await page.evaluate(() => document.cookie), '');

    await page.keyboard.press('Space');
    await s.waitForScreen(page, 'STUDENT: Ann Lee');
    await page.keyboard.press('b');
    await s.waitForScreen(page, 'start the clock');
    await page.keyboard.press('Space');
    await s.waitForScreen(page, 'QUESTION:  2');

    await page.keyboard.press('F9');
    await page.waitForFunction(() => window.zebMode() === 4);
    await s.waitForScreen(page, 'QUESTION #2');
    // The picture is drawn in the four colours of mode 4, not as text.
    const colours = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return [...seen].sort((a, b) => a - b);
    });
    assert.deepStrictEqual(colours, [0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF]);
    await page.keyboard.press('Space');
    await s.waitForScreen(page, 'QUESTION:  2');

    await page.keyboard.press('g');
    await s.waitForScreen(page, /QUESTION: +3/);
    await page.keyboard.press('Escape');
    await s.waitForScreen(page, 'STATUS:  Test Mode completed');
    const saved = fs.readFileSync(path.join(klass, 'ann', 'ss_zeb.dat'), 'latin1');
    assert.strictEqual(saved.split('\r\n')[5], '12' + ANSWERS.slice(2));

    await page.keyboard.press('e');
    await s.waitForScreen(page, 'SCORE & ANALYSIS');
    await page.keyboard.press('Space');
    await s.waitForScreen(page, 'Questions Correct');
    await s.waitForScreen(page, 'Ann Lee');
  } finally {
    await browser.close();
    await server.stop();
  }
});
