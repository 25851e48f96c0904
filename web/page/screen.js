// Draws the suite's screen as the PC showed it, from the frames the web
// console sends, and sends the keys. The screen is drawn at its own size
// (640 x 400) and scaled by the browser in whole-pixel steps.
(function () {
  'use strict';

  const TEXT = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
  const MODE4 = [0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF];
  const W = 640, H = 400, COLS = 80, ROWS = 25;

  const frame = document.getElementById('frame');
  const canvas = document.getElementById('screen');
  const cursorBox = document.getElementById('cursor');
  const status = document.getElementById('status');
  const ctx = canvas.getContext('2d', { alpha: false });
  ctx.imageSmoothingEnabled = false;

  const cells = new Uint8Array(COLS * ROWS * 2);
  const picture = new Uint8Array(200 * 80);
  const labels = new Uint8Array(25 * 40);
  let mode = 3;
  let cursor = { row: 0, col: 0, start: 6, end: 7, shown: false };
  let textAtlas = null, labelAtlas = null;
  let frames = 0;

  function css(rgb) { return '#' + rgb.toString(16).padStart(6, '0'); }

  // Glyph rows (one byte a row, high bit leftmost) into an atlas: one
  // band per colour, the glyph lit and the rest transparent.
  function atlas(bits, height, colours, scale) {
    const gw = 8 * scale, gh = height * scale;
    const c = document.createElement('canvas');
    c.width = 256 * gw;
    c.height = colours.length * gh;
    const g = c.getContext('2d');
    const img = g.createImageData(c.width, c.height);
    const px = new Uint32Array(img.data.buffer);
    colours.forEach((rgb, band) => {
      // ImageData is RGBA in memory order: little-endian ABGR words.
      const word = (0xFF000000 | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)) >>> 0;
      for (let code = 0; code < 256; ++code) {
        for (let y = 0; y < gh; ++y) {
          const row = bits[code * height + Math.floor(y / scale)];
          for (let x = 0; x < gw; ++x) {
            if (row & (0x80 >> Math.floor(x / scale)))
              px[(band * gh + y) * c.width + code * gw + x] = word;
          }
        }
      }
    });
    g.putImageData(img, 0, 0);
    return c;
  }

  function drawCell(i) {
    const code = cells[2 * i], attr = cells[2 * i + 1];
    const x = (i % COLS) * 8, y = Math.floor(i / COLS) * 16;
    ctx.fillStyle = css(TEXT[(attr >> 4) & 7]);
    ctx.fillRect(x, y, 8, 16);
    ctx.drawImage(textAtlas, code * 8, (attr & 15) * 16, 8, 16, x, y, 8, 16);
  }

  function drawGraphics() {
    const img = ctx.createImageData(W, H);
    const px = new Uint32Array(img.data.buffer);
    const words = MODE4.map((rgb) => (0xFF000000 | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)) >>> 0);
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        const v = (picture[y * 80 + (x >> 2)] >> (6 - 2 * (x & 3))) & 3;
        const w = words[v], at = 2 * y * W + 2 * x;
        px[at] = w; px[at + 1] = w; px[at + W] = w; px[at + W + 1] = w;
      }
    }
    ctx.putImageData(img, 0, 0);
    // Captions: the 8 x 8 font doubled, white on black; no caption (0)
    // and a blank leave the picture showing.
    ctx.fillStyle = '#000000';
    for (let r = 0; r < 25; ++r) {
      for (let c = 0; c < 40; ++c) {
        const code = labels[r * 40 + c];
        if (code === 0 || code === 0x20) continue;
        ctx.fillRect(c * 16, r * 16, 16, 16);
        ctx.drawImage(labelAtlas, code * 16, 0, 16, 16, c * 16, r * 16, 16, 16);
      }
    }
  }

  function placeCursor() {
    const text = mode === 2 || mode === 3 || mode === 7;
    if (!text || !cursor.shown) { cursorBox.hidden = true; return; }
    // The BIOS counts cursor lines in an 8-line cell; this cell has 16.
    const k = canvas.clientWidth / W;
    const top = Math.min(cursor.start, 7) * 2, bottom = Math.min(cursor.end, 7) * 2 + 1;
    const attr = cells[2 * (cursor.row * COLS + cursor.col) + 1];
    cursorBox.style.left = cursor.col * 8 * k + 'px';
    cursorBox.style.top = (cursor.row * 16 + top) * k + 'px';
    cursorBox.style.width = 8 * k + 'px';
    cursorBox.style.height = (bottom - top + 1) * k + 'px';
    cursorBox.style.background = css(TEXT[attr & 15]);
    cursorBox.hidden = false;
  }

  function onFrame(buf) {
    const m = new Uint8Array(buf);
    if (m.length < 1) return;
    if (m[0] === 0x54 && m.length >= 7) {            // 'T'
      const wasGraphics = mode === 4;
      mode = m[1];
      cursor = { row: m[2], col: m[3], start: m[4], end: m[5], shown: m[6] === 1 };
      let at = 7;
      while (at + 4 <= m.length) {
        const start = m[at] | (m[at + 1] << 8), count = m[at + 2] | (m[at + 3] << 8);
        at += 4;
        for (let i = 0; i < count && at + 2 <= m.length && start + i < COLS * ROWS; ++i, at += 2) {
          cells[2 * (start + i)] = m[at];
          cells[2 * (start + i) + 1] = m[at + 1];
          if (!wasGraphics) drawCell(start + i);
        }
      }
      if (wasGraphics) for (let i = 0; i < COLS * ROWS; ++i) drawCell(i);
      placeCursor();
    } else if (m[0] === 0x47 && m.length >= 2) {     // 'G'
      mode = 4;
      let at = 2;
      if (m[1] & 1) { picture.set(m.subarray(at, at + picture.length)); at += picture.length; }
      if (m[1] & 2) labels.set(m.subarray(at, at + labels.length));
      drawGraphics();
      placeCursor();
    }
    ++frames;
    document.body.dataset.frames = String(frames);
  }

  // The largest whole multiple of the screen's size that fits the window,
  // in device pixels, so every PC pixel is the same square of them.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const room = window.innerHeight - status.offsetHeight - 8;
    const k = Math.max(1, Math.floor(Math.min(window.innerWidth * dpr / W, room * dpr / H)));
    const w = W * k, h = H * k;
    canvas.style.width = (w / dpr) + 'px';
    canvas.style.height = (h / dpr) + 'px';
    // On whole device pixels too, or the browser would blur the steps.
    const left = Math.max(0, Math.floor((window.innerWidth * dpr - w) / 2));
    const top = Math.max(0, Math.floor((room * dpr - h) / 2));
    frame.style.left = (left / dpr) + 'px';
    frame.style.top = (top / dpr) + 'px';
    status.style.top = ((top + h) / dpr + 4) + 'px';
    placeCursor();
  }

  let ws = null, ended = false, lostAt = 0;
  const RETRY_FOR_MS = 60000;

  function connect() {
    const url = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws';
    ws = new WebSocket(url);
    ws.binaryType = 'arraybuffer';
    ws.onopen = () => { lostAt = 0; status.textContent = ''; };
    ws.onmessage = (ev) => onFrame(ev.data);
    ws.onclose = (ev) => {
      ws = null;
      if (ended) return;
      // The server's own closings say why; anything else is a lost line,
      // and the session waits a while for the page to come back.
      if (ev.code === 1000 || ev.code === 1008 || ev.code === 1013 || ev.code === 1001) {
        ended = true;
        status.textContent = (ev.reason || 'The session has ended.') + ' Reload the page to start again.';
        document.body.dataset.ended = '1';
        return;
      }
      if (!lostAt) lostAt = Date.now();
      if (Date.now() - lostAt > RETRY_FOR_MS) {
        status.textContent = 'The connection to the suite is lost. Reload the page to try again.';
        return;
      }
      status.textContent = 'Reconnecting…';
      setTimeout(connect, 1000);
    };
  }

  // The page takes the PC's keys before the browser acts on them.
  window.addEventListener('keydown', (ev) => {
    const k = zebKeys.pcKey(ev);
    if (!k) return;
    ev.preventDefault();
    ev.stopPropagation();
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(zebKeys.keyMessage(k));
  }, { capture: true });

  // For tests and for people who read the screen aloud: the text of the
  // screen, ASCII as it is and other codes as '.'.
  window.zebScreenText = function () {
    const rows = [];
    if (mode === 4) {
      for (let r = 0; r < 25; ++r) {
        let s = '';
        for (let c = 0; c < 40; ++c) { const v = labels[r * 40 + c]; s += v >= 32 && v < 127 ? String.fromCharCode(v) : v ? '.' : ' '; }
        rows.push(s);
      }
      return rows.join('\n');
    }
    for (let r = 0; r < ROWS; ++r) {
      let s = '';
      for (let c = 0; c < COLS; ++c) { const v = cells[2 * (r * COLS + c)]; s += v >= 32 && v < 127 ? String.fromCharCode(v) : v ? '.' : ' '; }
      rows.push(s);
    }
    return rows.join('\n');
  };
  window.zebMode = () => mode;

  async function start() {
    const [big, small] = await Promise.all(['/font/16', '/font/8'].map(async (u) => {
      const r = await fetch(u, { credentials: 'same-origin' });
      if (!r.ok) throw new Error(u + ': ' + r.status);
      return new Uint8Array(await r.arrayBuffer());
    }));
    textAtlas = atlas(big, 16, TEXT, 1);
    labelAtlas = atlas(small, 8, [MODE4[3]], 2);
    ctx.fillStyle = '#000000';
    ctx.fillRect(0, 0, W, H);
    window.addEventListener('resize', fit);
    fit();
    status.textContent = '';
    connect();
  }
  start().catch((e) => { status.textContent = 'The page could not start: ' + e.message; });
})();
