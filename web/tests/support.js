// What the page tests share: a course directory, the server, and headless
// Chromium through playwright-core.
'use strict';
const { spawn, spawnSync, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const build = process.env.ZEB_BUILD || path.join(root, 'build', 'dev');
const tools = path.join(build, 'tools');
const fonts = process.env.ZEB_FONTS || '/usr/share/consolefonts';

// The browser: ZEB_CHROMIUM, or chromium on PATH. null when there is none.
function findChromium() {
  if (process.env.ZEB_CHROMIUM) return process.env.ZEB_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
    }
  }
  return null;
}

// Why the browser tests cannot run here, or null when they can.
function browserMissing() {
  try { require.resolve('playwright-core'); } catch { return 'playwright-core is not installed (npm ci in web/tests)'; }
  if (!findChromium()) return 'no chromium on PATH (apt-get install chromium)';
  if (!fs.existsSync(path.join(fonts, 'Uni2-VGA16.psf.gz'))) return 'no VGA console fonts (apt-get install console-setup-linux)';
  if (!fs.existsSync(path.join(tools, 'zeb_serve'))) return 'zeb_serve is not built in ' + build;
  return null;
}

const NEW_SCORES = 'NEW STUDENT\r\n2100\r\n2100\r\n0\r\n99\r\n' + '0'.repeat(40);

// A course directory as ./zeb prepare lays it out.
function courseDir(where, scores = NEW_SCORES) {
  fs.mkdirSync(where, { recursive: true });
  for (const from of [path.join(build, 'course-data'), path.join(build, 'bin')]) {
    for (const f of fs.readdirSync(from)) {
      fs.copyFileSync(path.join(from, f), path.join(where, f));
      fs.chmodSync(path.join(where, f), fs.statSync(path.join(from, f)).mode);
    }
  }
  fs.writeFileSync(path.join(where, 'ss_zeb.dat'), scores);
  return where;
}

// Scratch directories go when the test process ends, passed or not.
const scratches = [];
process.on('exit', () => {
  for (const d of scratches) fs.rmSync(d, { recursive: true, force: true });
});
function scratch(name) {
  const d = fs.mkdtempSync(path.join(os.tmpdir(), 'zeb-web-' + name + '-'));
  scratches.push(d);
  return d;
}

// Adds a person to a roster through the real roster tool.
function addToRoster(roster, kind, id, password, name = '') {
  const args = [roster, kind, id].concat(name ? name.split(' ') : []);
  const r = spawnSync(path.join(tools, 'zeb_roster'), args, { input: password + '\n' });
  if (r.status !== 0) throw new Error('zeb_roster: ' + r.stderr);
}

// Starts the server; resolves with {url, proc, stop()} once it printed
// its URL.
function startServer(args) {
  const proc = spawn(path.join(tools, 'zeb_serve'),
    ['--assets', path.join(build, 'web', 'page'), '--fonts', fonts,
      '--progress', path.join(tools, 'zeb_progress')].concat(args),
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  proc.stderr.on('data', (d) => { err += d; });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('no URL from zeb_serve: ' + err)), 20000);
    proc.stdout.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl < 0) return;
      clearTimeout(timer);
      const url = out.slice(0, nl).trim();
      resolve({
        url, proc, stderr: () => err,
        stop: () => new Promise((done) => {
          if (proc.exitCode !== null) return done(proc.exitCode);
          proc.once('exit', (code) => done(code));
          proc.kill('SIGTERM');
        }),
      });
    });
    proc.once('exit', (code) => reject(new Error('zeb_serve ended with ' + code + ': ' + err)));
  });
}

async function launchBrowser() {
  const { chromium } = require('playwright-core');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  return chromium.launch({ executablePath: findChromium(), args });
}

// Waits until the page's screen text holds `text` (a string or a RegExp).
async function waitForScreen(page, text, timeout = 20000) {
  const source = text instanceof RegExp ? text.source : null;
  const flags = text instanceof RegExp ? text.flags : null;
  const plain = text instanceof RegExp ? null : text;
  try {
    await page.waitForFunction(([p, s, f]) => {
      const t = window.zebScreenText ? window.zebScreenText() : '';
      return p !== null ? t.includes(p) : new RegExp(s, f).test(t);
    }, [plain, source, flags], { timeout, polling: 50 });
  } catch (e) {
    const now = await page.evaluate(() => (window.zebScreenText ? window.zebScreenText() : '(no screen)'));
    throw new Error('waited for ' + text + ' on the screen:\n' + now);
  }
}

// Waits for a condition of the test's own, polling.
async function waitUntil(what, check, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The processes whose parent is `pid`, with their command names.
function children(pid) {
  const out = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const ppid = Number(stat.slice(close + 2).split(' ')[1]);
      if (ppid === pid) out.push({ pid: Number(name), comm: stat.slice(stat.indexOf('(') + 1, close) });
    } catch { /* gone meanwhile */ }
  }
  return out;
}

module.exports = {
  root, build, tools, fonts, browserMissing, courseDir, scratch, addToRoster, startServer,
  launchBrowser, waitForScreen, waitUntil, children, NEW_SCORES, findChromium,
};
