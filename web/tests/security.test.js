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

// A WebSocket by hand, enough to send one frame and read the server's
// first messages (or only the first, `untilMessage`): resolves with
// {status, frames: [{op, payload}]}.
function rawSocket(url, headers, sendPayload, untilMessage = false) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, {
      headers: {
        Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', ...headers,
      },
    });
    req.on('response', (res) => { res.resume(); resolve({ status: res.statusCode, frames: [] }); });
    req.on('upgrade', (res, socket, head) => {
      let data = Buffer.alloc(0);
      const frames = [];
      if (sendPayload) {
        // Client frames are masked; a zero mask keeps the bytes as they are.
        const p = Buffer.from(sendPayload);
        const len = p.length < 126 ? Buffer.from([0x82, 0x80 | p.length]) : Buffer.from([0x82, 0xFE, p.length >> 8, p.length & 0xFF]);
        socket.write(Buffer.concat([len, Buffer.alloc(4), p]));
      }
      const done = () => { socket.destroy(); resolve({ status: res.statusCode, frames }); };
      // What came with the handshake's answer counts too.
      const take = (d) => {
        data = Buffer.concat([data, d]);
        for (;;) {
          if (data.length < 2) return;
          let len = data[1] & 0x7F, at = 2;
          if (len === 126) { if (data.length < 4) return; len = data.readUInt16BE(2); at = 4; }
          if (data.length < at + len) return;
          const op = data[0] & 0x0F, fin = data[0] & 0x80, payload = data.subarray(at, at + len);
          // A continuation belongs to the message before it.
          if (op === 0 && frames.length) frames[frames.length - 1].payload = Buffer.concat([frames[frames.length - 1].payload, payload]);
          else frames.push({ op, payload });
          data = data.subarray(at + len);
          if (op === 8 || (fin && untilMessage)) return done();
        }
      };
      socket.on('data', take);
      socket.on('close', done);
      take(head);
      socket.on('error', done);
      setTimeout(done, 5000);
    });
    req.on('error', reject);
    req.end();
  });
}
const closeCode = (r) => {
  const c = r.frames.find((f) => f.op === 8);
  return c ? c.payload.readUInt16BE(0) : null;
};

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

    // The page may send keys only: anything larger or of another shape
    // ends that connection, not the session.
    const page = { Cookie: jar, ...origin };
    assert.strictEqual(closeCode(await rawSocket(ws, page, 'K'.repeat(40))), 1009);
    assert.strictEqual(closeCode(await rawSocket(ws, page, 'XYZ')), 1008);
    // A page that comes back gets the whole screen first: the text screen,
    // or the picture and the labels in mode 4.
    const back = await rawSocket(ws, page, undefined, true);
    const first = back.frames.find((f) => f.op === 2);
    assert.ok(first, 'a frame came');
    const whole = first.payload[0] === 0x54 ? first.payload.length >= 7 + 4 + 4000
      : first.payload[0] === 0x47 && first.payload[1] === 3 && first.payload.length === 2 + 16000 + 1000;
    assert.ok(whole, 'the whole screen: ' + String.fromCharCode(first.payload[0]) + ' ' + first.payload.length);
    // A second tab takes the session over; the first is told why.
    const older = rawSocket(ws, page);
    await new Promise((r) => setTimeout(r, 500));
    const newer = rawSocket(ws, page, undefined, true);
    const o = await older;
    assert.strictEqual(closeCode(o), 1008);
    assert.match(o.frames.find((f) => f.op === 8).payload.subarray(2).toString(), /another tab/);
    await newer;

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

test('a class: sign-in, slowed failures, cookies, the teacher\'s page from each student\'s directory', { skip, timeout: 120000 }, async () => {
  const klass = s.scratch('class');
  const roster = path.join(klass, 'roster');
  s.addToRoster(roster, 'student', 'ann', 'apple-pie-7', 'Ann Lee');
  s.addToRoster(roster, 'student', 'ben', 'banana-bread-3', 'Ben Ode');
  s.addToRoster(roster, 'teacher', 'mrs-k', 'chalk-and-cheese');
  // Only hashes in the roster, each salted: no two alike.
  const text = fs.readFileSync(roster, 'utf8');
  assert.doesNotMatch(text, /apple-pie-7|banana-bread-3|chalk-and-cheese/);
  const hashes = text.trim().split('\n').map((l) => l.split(' ')[2]);
  assert.strictEqual(new Set(hashes).size, 3);
  assert.ok(hashes.every((h) => h.startsWith('$argon2id$')));
  s.courseDir(path.join(klass, 'ann'), 'Ann Lee\r\n2100\r\n2100\r\n4\r\n99\r\n' + '1'.repeat(40));
  s.courseDir(path.join(klass, 'ben'), 'Ben Ode\r\n2100\r\n2100\r\n1\r\n99\r\n' + '2'.repeat(20) + '0'.repeat(20));

  const server = await s.startServer(['--class', klass, '--listen', '127.0.0.1:0', '--max-sessions', '1']);
  try {
    const base = server.url.replace(/\/$/, '');
    const origin = { Origin: base, 'Content-Type': 'application/x-www-form-urlencoded' };
    const signIn = (id, password, headers = origin) =>
      request(base + '/signin', { method: 'POST', headers, body: `id=${encodeURIComponent(id)}&password=${encodeURIComponent(password)}` });

    assert.strictEqual((await request(base + '/')).headers.location, '/signin');
    assert.strictEqual((await request(base + '/signin')).status, 200);
    for (const p of ['/screen.js', '/font/16', '/teacher']) assert.strictEqual((await request(base + p)).status, 401, p);
    assert.strictEqual(await upgrade(base + '/ws', { Origin: base }), 401);

    // A sign-in from another site is refused before the password is looked at.
    assert.strictEqual((await signIn('ann', 'apple-pie-7', { ...origin, Origin: 'http://evil.example' })).status, 403);

    const ok = await signIn('ann', 'apple-pie-7');
    assert.strictEqual(ok.status, 303);
    assert.strictEqual(ok.headers.location, '/');
    const annCookie = ok.headers['set-cookie'][0];
    assert.match(annCookie, /HttpOnly/);
    assert.match(annCookie, /SameSite=Strict/);
    const ann = { Cookie: annCookie.split(';')[0] };
    assert.strictEqual((await request(base + '/', { headers: ann })).status, 200);
    assert.strictEqual((await request(base + '/teacher', { headers: ann })).status, 403);
    assert.strictEqual(await upgrade(base + '/ws', { ...ann, Origin: 'http://evil.example' }), 403);
    // Ann's session is the one the server has room for.
    const annSocket = rawSocket(base + '/ws', { ...ann, Origin: base }, undefined, true);

    // Wrong passwords: two are heard at once, then the waits grow.
    const statuses = [];
    for (let i = 0; i < 4; ++i) statuses.push((await signIn('ben', 'wrong-' + i)).status);
    assert.deepStrictEqual(statuses, [401, 401, 401, 429]);
    const slowed = await signIn('ben', 'banana-bread-3');
    assert.strictEqual(slowed.status, 429, 'even the right password waits its turn');
    assert.ok(Number(slowed.headers['retry-after']) >= 1);
    // Unknown names fail like wrong passwords.
    assert.strictEqual((await signIn('nobody', 'x')).status, 429, 'the same address is slowed too');

    // The address is still slowed; the teacher waits it out.
    await new Promise((r) => setTimeout(r, 1000 * Number(slowed.headers['retry-after']) + 200));
    const t2 = await signIn('mrs-k', 'chalk-and-cheese');
    assert.strictEqual(t2.status, 303);
    assert.strictEqual(t2.headers.location, '/teacher');
    await annSocket;

    // No room for Ben's session while Ann's runs: the page is told to come back later.
    const benIn = await signIn('ben', 'banana-bread-3');
    assert.strictEqual(benIn.status, 303);
    const ben = { Cookie: benIn.headers['set-cookie'][0].split(';')[0] };
    const full = await rawSocket(base + '/ws', { ...ben, Origin: base });
    assert.strictEqual(closeCode(full), 1013);
    const mrsK = { Cookie: t2.headers['set-cookie'][0].split(';')[0] };
    const page = (await request(base + '/teacher', { headers: mrsK })).body.toString();
    assert.match(page, /<td>ann<\/td><td>Ann Lee<\/td><td>Ann Lee<\/td><td>test completed<\/td><td>40 of 40<\/td>/);
    assert.match(page, /<td>ben<\/td><td>Ben Ode<\/td><td>Ben Ode<\/td><td>test in progress<\/td><td>20 of 40<\/td>/);
    assert.strictEqual(await upgrade(base + '/ws', { ...mrsK, Origin: base }), 403, 'the teacher has no session');

    // Signing out ends the cookie.
    assert.strictEqual((await request(base + '/signout', { method: 'POST', headers: { ...ann, Origin: base } })).status, 303);
    assert.strictEqual((await request(base + '/screen.js', { headers: ann })).status, 401);
  } finally {
    assert.strictEqual(await server.stop(), 0);
  }
});
