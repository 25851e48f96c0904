// A killed program, a dropped page and a restarted server lose no saved
// answer.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const s = require('./support.js');

const missing = s.browserMissing();
const ANSWERS = '1' + '0'.repeat(39);
const START = 'Ann Lee\r\n1500\r\n1500\r\n1\r\n99\r\n' + ANSWERS;

const answersOf = (file) => fs.readFileSync(file, 'latin1').split('\r\n')[5];

test('a killed program, a dropped page and a restarted server keep the saved answers', { skip: missing || false, timeout: 120000 }, async () => {
  const course = s.courseDir(s.scratch('durable'), START);
  const file = path.join(course, 'ss_zeb.dat');
  let server = await s.startServer(['--course', course, '--grace', '1']);
  const browser = await s.launchBrowser();
  try {
    let page = await browser.newPage();
    await page.goto(server.url);
    await s.waitForScreen(page, '<SPACE BAR> START');
    for (const k of ['Space', 'b', 'Space']) await page.keyboard.press(k);
    await s.waitForScreen(page, 'QUESTION:  2');
    await page.keyboard.press('g');
    await s.waitForScreen(page, /QUESTION: +3/);
    await page.keyboard.press('Escape');
    await s.waitForScreen(page, 'STATUS:  Test Mode in progress');
    const saved = '12' + ANSWERS.slice(2);
    assert.strictEqual(answersOf(file), saved);

    // The test program killed outright: the menu comes back, and every
    // answer stands, the one given just before too (each is saved at once).
    await page.keyboard.press('b');
    await page.keyboard.press('Space');
    await s.waitForScreen(page, /QUESTION: +3/);
    await page.keyboard.press('c');
    await s.waitForScreen(page, /QUESTION: +4/);
    const menu = s.children(server.proc.pid).find((p) => p.comm === 'zeb_menu');
    assert.ok(menu, 'the session runs the menu');
    const program = s.children(menu.pid).find((p) => p.comm === 'zeb_s');
    assert.ok(program, 'the menu runs the test program');
    process.kill(program.pid, 'SIGKILL');
    await s.waitForScreen(page, 'ZEB SCIENCE MENU');
    const kept = '123' + ANSWERS.slice(3);
    assert.strictEqual(answersOf(file), kept);

    // A dropped page mid-question: the hang-up after the grace period saves.
    await page.keyboard.press('b');
    await page.keyboard.press('Space');
    await s.waitForScreen(page, /QUESTION: +4/);
    await page.keyboard.press('h');
    await s.waitForScreen(page, /QUESTION: +5/);
    await page.close();
    const more = '1233' + ANSWERS.slice(4);
    await s.waitUntil('the answer saved at the hang-up', () => answersOf(file) === more, 30000);
    await s.waitUntil('the session ended', () => s.children(server.proc.pid).length === 0, 30000);

    // The server stopped with a session mid-question, then started again.
    page = await browser.newPage();
    await page.goto(server.url);
    await s.waitForScreen(page, '<SPACE BAR> START');
    for (const k of ['Space', 'b', 'Space']) await page.keyboard.press(k);
    await s.waitForScreen(page, /QUESTION: +5/);
    await page.keyboard.press('c');
    await s.waitForScreen(page, /QUESTION: +6/);
    assert.strictEqual(await server.stop(), 0);
    const most = '12333' + ANSWERS.slice(5);
    assert.strictEqual(answersOf(file), most);
    server = await s.startServer(['--course', course]);
    await page.goto(server.url);
    await s.waitForScreen(page, '<SPACE BAR> START');
    await page.keyboard.press('Space');
    await s.waitForScreen(page, 'STATUS:  Test Mode in progress');
    assert.strictEqual(answersOf(file), most);
  } finally {
    await browser.close();
    await server.stop();
  }
});
