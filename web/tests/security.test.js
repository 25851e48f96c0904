// What the server refuses, and that refusing never stops it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const path = require('node:path');
const s = require('./support.js');

const built = fs.existsSync(path.join(s.tools, 'zeb_serve')) && fs.existsSync(path.join(s.fonts, 'Uni2-VGA16.psf.gz'));
const skip = built ? false : 'zeb_serve or the VGA console fonts are missing';

// One request; resolves with {status, headers, body}.
function request(url, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

// A WebSocket handshake; resolves with the status line's code.
function upgrade(url, headers) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, {
      headers: {
        Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', ...headers,
      },
    });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve(res.statusCode); });
    req.on('response', (res) => { res.resume(); resolve(res.statusCode); });
    req.on('error', reject);
    req.end();
  });
}

// Raw bytes on a connection; resolves with what came back before it closed.
function raw(port, bytes) {
  return new Promise((resolve) => {
    const sock = net.connect(port, '127.0.0.1', () => sock.end(bytes));
    let got = '';
    sock.on('data', (d) => { got += d; });
    sock.on('close', () => resolve(got));
    sock.on('error', () => resolve(got));
  });
}

test('one machine: everything needs the printed token', { skip, timeout: 60000 }, async () => {
  const course = s.courseDir(s.scratch('token'));
  const server = await s.startServer(['--course', course]);
  try {
    const url = new URL(server.url);
    assert.strictEqual(url.hostname, '127.0.0.1');
    const token = url.searchParams.get('token');
    assert.match(token, /^[0-9a-f]{64}$/);
    const base = url.origin;
    const good = await request(server.url);
    assert.strictEqual(good.status, 303);
    assert.strictEqual(good.headers.location, '/');
    const cookie = good.headers['set-cookie'][0];
    assert.match(cookie, /HttpOnly/);
    assert.match(cookie, /SameSite=Strict/);
    const jar = cookie.split(';')[0];
    const origin = { Origin: base };

    const refused = [
      ['no token', base + '/', {}],
      ['a wrong token', base + '/?token=' + '0'.repeat(64), {}],
      ['a wrong cookie', base + '/', { Cookie: 'zeb_token=' + '1'.repeat(64) }],
      ['the fonts without the cookie', base + '/font/16', {}],
      ['the script without the cookie', base + '/screen.js', {}],
    ];
    for (const [what, u, headers] of refused) {
      assert.strictEqual((await request(u, { headers })).status, 403, what);
    }
    assert.strictEqual((await request(base + '/', { headers: { Cookie: jar } })).status, 200);
    assert.strictEqual((await request(base + '/font/16', { headers: { Cookie: jar } })).body.length, 4096);
    assert.strictEqual((await request(base + '/nothing', { headers: { Cookie: jar } })).status, 404);

    const ws = base + '/ws';
    assert.strictEqual(await upgrade(ws, origin), 403, 'no cookie');
    assert.strictEqual(await upgrade(ws, { Cookie: jar, Origin: 'http://evil.example' }), 403, 'another origin');
    assert.strictEqual(await upgrade(ws, { Cookie: jar }), 403, 'no origin');
    assert.strictEqual(await upgrade(ws, { Cookie: jar, ...origin }), 101);

    // Bad requests get their status, and the server goes on.
    assert.match(await raw(url.port, 'NONSENSE\r\n\r\n'), /^HTTP\/1\.1 400/);
    assert.match(await raw(url.port, 'GET / HTTP/1.1\r\nHost: x\r\nX-Big: ' + 'a'.repeat(20000) + '\r\n\r\n'), /^HTTP\/1\.1 431/);
    const big = await request(base + '/', { method: 'POST', headers: { Cookie: jar, 'Content-Type': 'text/plain' }, body: 'x'.repeat(10000) });
    assert.strictEqual(big.status, 413);
    assert.strictEqual((await request(base + '/', { method: 'DELETE', headers: { Cookie: jar } })).status, 405);
    assert.strictEqual((await request(base + '/', { headers: { Cookie: jar } })).status, 200);
  } finally {
    assert.strictEqual(await server.stop(), 0);
  }
});
