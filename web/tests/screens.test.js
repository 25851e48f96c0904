// The suite in the page on one machine (./zeb serve): the screen equals the
// README-picture renderer's image of the same screen pixel for pixel; a
// reload finds the running session; a closed tab is a hang-up that keeps
// the answers.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const s = require('./support.js');

const missing = s.browserMissing();
const ANSWERS = '1' + '0' + '1234'.repeat(10).slice(0, 38);
const IN_PROGRESS = 'Maria Lopez\r\n1687\r\n1687\r\n1\r\n99\r\n' + ANSWERS;
const FINISHED = 'Maria Lopez\r\n0412\r\n0412\r\n4\r\n99\r\n2332342240431221132423311124441211221144';

// The same keys on the scripted console, rendered as the README pictures are.
function rendered(scores, keys, dir) {
  const course = s.courseDir(path.join(dir, 'scripted'), scores);
  const dump = path.join(dir, 'dump');
  fs.rmSync(dump, { force: true });
  spawnSync('./zeb_menu', [], {
    cwd: course, input: keys.join(' ') + ' dump',
    env: { ...process.env, ZEB_CONSOLE: 'script', ZEB_DUMP: dump },
  });
  const png = path.join(dir, 'expected.png');
  const r = spawnSync(path.join(s.tools, 'zeb_render'),
    [s.fonts, dump, png, '0']);
  assert.strictEqual(r.status, 0, String(r.stderr));
  return png;
}

function differingPixels(a, b) {
  const { PNG } = require('pngjs');
  const x = PNG.sync.read(fs.readFileSync(a)), y = PNG.sync.read(b);
  assert.deepStrictEqual([y.width, y.height], [x.width, x.height]);
  let n = 0;
  for (let i = 0; i < x.data.length; i += 4)
    if (x.data[i] !== y.data[i] || x.data[i + 1] !== y.data[i + 1] || x.data[i + 2] !== y.data[i + 2]) ++n;
  return n;
}

// Key names as the scripted console and the browser both know them.
const BROWSER_KEY = { Space: 'Space', Esc: 'Escape', F9: 'F9' };

const SCREENS = [
  { name: 'the menu', scores: IN_PROGRESS, keys: ['Space'], wait: 'ZEB SCIENCE MENU' },
  { name: 'a chart in mode 4', scores: IN_PROGRESS, keys: ['Space', 'b', 'Space', 'F9'], wait: 'QUESTION #2', mode: 4 },
  { name: 'the score table', scores: FINISHED, keys: ['Space', 'e', 'Space'], wait: 'Questions Correct' },
];

test('the page shows the renderer\'s image of the same screen, pixel for pixel', { skip: missing || false, timeout: 180000 }, async (t) => {
  const browser = await s.launchBrowser();
  try {
    for (const c of SCREENS) {
      await t.test(c.name, async () => {
        const dir = s.scratch('pixels');
        const expected = rendered(c.scores, c.keys, dir);
        const course = s.courseDir(path.join(dir, 'web'), c.scores);
        const server = await s.startServer(['--course', course]);
        try {
          // A window where the whole-pixel scale is 1.
          const page = await browser.newPage({ viewport: { width: 700, height: 460 } });
          await page.goto(server.url);
          await s.waitForScreen(page, '<SPACE BAR> START');
          for (const k of c.keys) {
            await page.keyboard.press(BROWSER_KEY[k] || k);
            await page.waitForTimeout(0);
          }
          await s.waitForScreen(page, c.wait);
          if (c.mode) await page.waitForFunction((m) => window.zebMode() === m, c.mode);
          // The blinking cursor is a layer of its own over the screen.
          await page.evaluate(() => { document.getElementById('cursor').style.display = 'none'; });
          const shot = await page.locator('#screen').screenshot();
          assert.strictEqual(differingPixels(expected, shot), 0);
          await page.close();
        } finally {
          await server.stop();
        }
      });
    }
  } finally {
    await browser.close();
  }
});

test('a reload finds the running session; a closed tab hangs up and keeps the answers', { skip: missing || false, timeout: 120000 }, async () => {
  const course = s.courseDir(s.scratch('reload'), IN_PROGRESS);
  const server = await s.startServer(['--course', course, '--grace', '2']);
  const browser = await s.launchBrowser();
  try {
    const context = await browser.newContext();
    let page = await context.newPage();
    await page.goto(server.url);
    await s.waitForScreen(page, '<SPACE BAR> START');
    for (const k of ['Space', 'b', 'Space']) await page.keyboard.press(k);
    await s.waitForScreen(page, 'QUESTION:  2');

    // F5 and F1 are the suite's keys here, not the browser's reload and help.
    await page.evaluate(() => { window.zebMarker = 1; });
    await page.keyboard.press('F5');
    await page.keyboard.press('F1');
    await s.waitForScreen(page, 'TEST MODE KEYS');
    await page.keyboard.press('Space');
    await s.waitForScreen(page, 'QUESTION:  2');
    assert.strictEqual(await page.evaluate(() => window.zebMarker), 1, 'the page was not reloaded');

    await page.reload();
    await s.waitForScreen(page, 'QUESTION:  2');
    assert.match(await page.evaluate(() => window.zebScreenText()), /Test Mode/);

    // The answer is saved at once; the hang-up after the grace period ends
    // the session and keeps it.
    await page.keyboard.press('g');
    await s.waitForScreen(page, /QUESTION: +3/);
    await page.close();
    const file = path.join(course, 'ss_zeb.dat');
    await s.waitUntil('the session ended after the hang-up', () => s.children(server.proc.pid).length === 0, 30000);
    assert.strictEqual(fs.readFileSync(file, 'latin1').split('\r\n')[5], '12' + ANSWERS.slice(2));

    // The session is gone: a new page starts the suite afresh.
    page = await context.newPage();
    await page.goto(server.url.replace(/\?.*/, ''));
    await s.waitForScreen(page, '<SPACE BAR> START');
  } finally {
    await browser.close();
    await server.stop();
  }
});
