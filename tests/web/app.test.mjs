// The page as a web app, in headless Chromium: the server's answers, Load's
// checks and Undo, two tabs on one store, a phone with the on-screen keys,
// a long redraw that leaves the page its turns, keyboard and screen-reader
// access, and the page's failures and Restart. Runs against scripts/web's
// server; the native eqtool (EQTOOL, else build/release/eqtool) makes the
// stores and the reference pictures.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { request } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, startServer, takeErrors, watchErrors } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'web/package.json'));
const puppeteer = require('puppeteer-core');
const eqtool = process.env.EQTOOL ?? join(root, 'build/release/eqtool');
const menuPrompt = 'Enter Your Choice : ';

let server;
let url;
let browser;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'eqplot-app-'));
  ({ proc: server, url } = await startServer());
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${join(scratch, 'profile')}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args, ignoreDefaultArgs: ['--headless=new'] });
});

after(async () => {
  await browser?.close();
  server?.kill();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});
// No page of a test may throw, whether or not its own checks passed.
afterEach(() => assert.deepEqual(takeErrors(), [], 'errors thrown in the page'));

// One page of a browser context (the shared profile unless ctx is given),
// at the menu.
async function open(opts = {}) {
  const page = await (opts.ctx ?? browser).newPage();
  await page.setViewport(opts.viewport ?? { width: 1000, height: 700, deviceScaleFactor: 1 });
  watchErrors(page);
  page.on('requestfailed', (r) => console.error('request failed:', r.url(), r.failure()?.errorText));
  page.on('console', (m) => { if (m.type() === 'error') console.error('console error:', m.text(), JSON.stringify(m.location())); });
  await page.goto(opts.url ?? url);
  await page.bringToFront();
  if (opts.menu !== false) await waitFor(page, menuPrompt);
  return page;
}

async function waitFor(page, text, mark = 0, timeout = 10000) {
  await page.waitForFunction((t, m) => eqweb.output.indexOf(t, m) >= 0, { timeout }, text, mark);
  return page.evaluate((m) => eqweb.output.slice(m), mark);
}
const mark = (page) => page.evaluate(() => eqweb.output.length);
// Keys go to the tab in front, as a person types into the tab they look at.
async function typeAndWait(page, keys, text) {
  await page.bringToFront();
  const m = await mark(page);
  await page.keyboard.type(keys);
  return waitFor(page, text, m);
}
async function pressAndWait(page, key, text) {
  await page.bringToFront();
  const m = await mark(page);
  await page.keyboard.press(key);
  return waitFor(page, text, m);
}
// A click, on the tab in front.
async function click(page, selector) {
  await page.bringToFront();
  await page.click(selector);
}
const status = (page) => page.$eval('#status', (e) => e.textContent);
const storeBytes = async (page) => Buffer.from(await page.evaluate(() => Array.from(eqweb.storeBytes() ?? [])));

async function addFigure(page, eqn, blur, color) {
  await typeAndWait(page, '1', 'Enter Eqn : ');
  await typeAndWait(page, `${eqn}\r`, 'Blur');
  await typeAndWait(page, `${blur}\r`, '( Enter Code ) ? ');
  const out = await typeAndWait(page, `${color}\r`, 'Press any Key to Continue...');
  await typeAndWait(page, ' ', menuPrompt);
  return out;
}

// Choice 2 paged to its end: the equations it lists.
async function listAll(page) {
  await page.bringToFront();
  const m = await mark(page);
  let from = m;
  await page.keyboard.type('2');
  for (;;) {
    const out = await waitFor(page, 'Press any Key to', from);
    from = await mark(page);
    if (out.includes('Displayed all')) break;
    await page.keyboard.type(' ');
  }
  await typeAndWait(page, ' ', menuPrompt);
  const out = await page.evaluate((n) => eqweb.output.slice(n), m);
  return out.split('\n').filter((l) => l.startsWith('Eqn : ')).map((l) => l.slice(6).split('\t')[0]);
}

// Loads a file through the Load button's input and waits for the bar's word.
async function load(page, file) {
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await (await page.$('#load')).uploadFile(file);
  await page.waitForFunction(() => document.getElementById('status').textContent !== '', { timeout: 10000 });
  return status(page);
}
async function undo(page) {
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await click(page, '#undo');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '', { timeout: 10000 });
  return status(page);
}

function store(name, figs) {
  const file = join(scratch, name);
  rmSync(file, { force: true });
  for (const f of figs) execFileSync(eqtool, ['add', ...f, '--file', file]);
  return file;
}

function get(path, headers = {}) {
  const u = new URL(path, url);
  return new Promise((done, fail) => {
    const req = request({ host: u.hostname, port: u.port, path, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('the server refuses a malformed escape and goes on, and sends the program compressed and cached', async () => {
  assert.equal((await get('/%E0%A4%A')).status, 400);
  const page = await get('/');
  assert.equal(page.status, 200);
  assert.equal(page.headers['cache-control'], 'no-cache');
  const wasm = page.body.toString().match(/eqplot\.[0-9a-f]{12}\.js/);
  assert.ok(wasm, 'the page names its program by a hashed name');
  const js = (await get(`/${wasm[0]}`)).body.toString();
  const name = js.match(/eqplot\.[0-9a-f]{12}\.wasm/)[0];
  for (const [accept, encoding] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['', undefined]]) {
    const r = await get(`/${name}`, accept ? { 'Accept-Encoding': accept } : {});
    assert.equal(r.status, 200, accept);
    assert.equal(r.headers['content-encoding'], encoding, accept);
    assert.equal(r.headers['content-type'], 'application/wasm');
    assert.match(r.headers['cache-control'], /max-age=31536000, immutable/);
    const again = await get(`/${name}`, { 'Accept-Encoding': accept, 'If-None-Match': r.headers.etag });
    assert.equal(again.status, 304, accept);
  }
  assert.equal((await get('/../../etc/passwd')).status, 404);
});

// A server of its own, so that the network can be taken away whole: the
// service worker's requests do not go through the page's offline switch.
test('a warm reload fetches nothing unchanged, and the page starts offline with its store', async () => {
  const own = await startServer();
  const ctx = await browser.createBrowserContext();
  try {
    const page = await open({ ctx, url: own.url });
    await addFigure(page, '(y)=(x)', '0', '2');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });

    const seen = [];
    const note = (r) => seen.push({ url: r.url(), status: r.status(), sw: r.fromServiceWorker(), cache: r.fromCache() });
    page.on('response', note);
    await page.reload();
    await waitFor(page, menuPrompt);
    page.off('response', note);
    assert.ok(seen.some((r) => r.url.endsWith('.wasm')), 'the reload took the program');
    const fetched = seen.filter((r) => r.status !== 304 && !r.sw && !r.cache);
    assert.deepEqual(fetched, [], 'every answer of the reload is a 304, the cache\'s or the service worker\'s');

    own.proc.kill();
    await new Promise((done) => { own.proc.once('exit', done); });
    await page.setOfflineMode(true);
    await page.reload();
    await waitFor(page, menuPrompt);
    assert.deepEqual(await listAll(page), ['(y)=(x)']);
  } finally {
    own.proc.kill();
    await ctx.close();
  }
});

test('Load refuses what the figure view cannot draw, and Undo gives back the store before', async () => {
  const page = await open();
  const good = store('good.dat', [['(y)=((x*2)+(10))', '1', '10'], ['((x*x)+(y*y))=(10000)', '150', '4']]);
  const goodBytes = readFileSync(good);
  const undrawable = Buffer.from(goodBytes);
  undrawable.write('y=3\0', 207, 'latin1');  // no bracket: the view's syntax error
  const badColour = Buffer.from(goodBytes);
  badColour.writeInt16LE(-732, 201);
  const noEnd = Buffer.from(goodBytes);
  noEnd.fill(0x41, 207, 207 + 201);
  const random = Buffer.alloc(4 * 207);
  for (let i = 0; i < random.length; i += 1) random[i] = (i * 7919 + 13) % 251;
  const cases = [
    ['random bytes', random, /^Not loaded: random bytes: record 1 \(bytes 0 to 206\): /],
    ['a store and 50 bytes', Buffer.concat([goodBytes, Buffer.alloc(50, 7)]),
      /^Not loaded: a store and 50 bytes: its last 50 bytes \(from byte 414\) are a piece shorter than a record of 207\.$/],
    ['an undrawable text', undrawable, /^Not loaded: an undrawable text: record 2 \(bytes 207 to 413\): This Eqn cannot be drawn: /],
    ['a colour not a code', badColour, /^Not loaded: a colour not a code: record 1 \(bytes 0 to 206\): its colour -732 is not a code from 0 to 15\.$/],
    ['a text without end', noEnd, /^Not loaded: a text without end: record 2 \(bytes 207 to 413\): its text has no end within 201 bytes\.$/],
  ];
  const before = await storeBytes(page);
  for (const [name, bytes, want] of cases) {
    const file = join(scratch, name);
    writeFileSync(file, bytes);
    assert.match(await load(page, file), want, name);
    assert.deepEqual(await storeBytes(page), before, `${name} left the store as it was`);
  }

  assert.match(await load(page, good), /^Loaded good\.dat as eqns\.dat: 414 bytes, 2 records\./);
  assert.deepEqual(await listAll(page), ['(y)=((x*2)+(10))', '((x*x)+(y*y))=(10000)']);
  const empty = join(scratch, 'empty.dat');
  writeFileSync(empty, Buffer.alloc(0));
  assert.match(await load(page, empty), /^Loaded empty\.dat as eqns\.dat: 0 bytes, 0 records\./);
  assert.deepEqual(await listAll(page), []);
  // Undo brings back the store before the last Load; a second Undo redoes it.
  assert.match(await undo(page), /^Undone: eqns\.dat is as it was, 414 bytes, 2 records\./);
  assert.deepEqual(await storeBytes(page), goodBytes);
  assert.deepEqual(await listAll(page), ['(y)=((x*2)+(10))', '((x*x)+(y*y))=(10000)']);
  await undo(page);
  assert.deepEqual(await storeBytes(page), Buffer.alloc(0));
  await undo(page);
  // And it is kept: a reload lists it.
  await page.reload();
  await waitFor(page, menuPrompt);
  assert.deepEqual(await storeBytes(page), goodBytes);
  await page.close();
});

// The program keeps the store in its undo file before it removes records;
// the page's Undo brings that back, kept in this browser across a reload,
// and a second Undo the store after the removal.
test('Undo after Remove all and after Remove one gives back the store before', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await open({ ctx });
  const three = store('three.dat', [['(y)=(x)', '0', '2'], ['(x*y)=(5000)', '60', '11'], ['((x*x)+(y*y))=(10000)', '150', '4']]);
  const bytes = readFileSync(three);
  const removals = [
    ['Remove all', async () => {
      await typeAndWait(page, '6', 'Deleted all EQNS...');
      await typeAndWait(page, ' ', menuPrompt);
    }, Buffer.alloc(0)],
    // Choice 3: the first record passed over, the second deleted with Del.
    ['Remove one', async () => {
      await typeAndWait(page, '3', 'DEL key');
      const m = await mark(page);
      await page.keyboard.type(' ');
      await waitFor(page, 'DEL key', m);
      await pressAndWait(page, 'Delete', 'Deleted\t [ OK ]');
      await pressAndWait(page, 'Escape', 'Listed All EQNs');
      await typeAndWait(page, ' ', menuPrompt);
    }, Buffer.concat([bytes.subarray(0, 207), bytes.subarray(414)])],
  ];
  for (const [name, remove, after] of removals) {
    await load(page, three);
    await remove();
    assert.deepEqual(await storeBytes(page), after, `${name}: the store after`);
    // The undo file the program wrote is in this browser's storage too.
    await page.reload();
    await waitFor(page, menuPrompt);
    assert.match(await undo(page), /^Undone: eqns\.dat is as it was, 621 bytes, 3 records\./, name);
    assert.deepEqual(await storeBytes(page), bytes, `${name}: Undo gives back the store before`);
    assert.equal((await listAll(page)).length, 3, `${name}: the program lists what Undo gave back`);
    await page.reload();
    await waitFor(page, menuPrompt);
    assert.deepEqual(await storeBytes(page), bytes, `${name}: the undone store is kept across a reload`);
    await undo(page);
    assert.deepEqual(await storeBytes(page), after, `${name}: a second Undo redoes the removal`);
  }
  await ctx.close();
});

test('two tabs on one store: the second is refused or takes over, and no reported record is lost', async () => {
  const first = await open();
  await load(first, store('tabs.dat', [['(y)=(x)', '0', '2']]));
  const second = await open({ menu: false });
  await waitFor(second, 'Data File eqns.dat is in use by another eqplot in another tab of this browser');
  assert.equal(await second.$eval('#takeover', (b) => b.hidden), false);
  // The first goes on while the second waits: its record is added.
  assert.match(await addFigure(first, '(x*y)=(5000)', '60', '11'), /Added Fig/);

  await click(second, '#takeover');
  await waitFor(second, menuPrompt);
  await first.waitForFunction(() => eqweb.ended !== null, { timeout: 10000 });
  assert.match(await status(first), /Another tab took eqns\.dat over/);
  assert.equal(await first.$eval('#ended', (e) => e.hidden), false);
  assert.deepEqual(await listAll(second), ['(y)=(x)', '(x*y)=(5000)']);
  assert.match(await addFigure(second, '(x)=(0)', '0', '14'), /Added Fig/);

  // The first, restarted, is refused in its turn and takes the store back.
  await click(first, '#restart');
  await waitFor(first, 'is in use by another eqplot');
  await click(first, '#takeover');
  await waitFor(first, menuPrompt);
  await second.waitForFunction(() => eqweb.ended !== null, { timeout: 10000 });
  assert.deepEqual(await listAll(first), ['(y)=(x)', '(x*y)=(5000)', '(x)=(0)']);
  await second.close();
  await first.reload();
  await waitFor(first, menuPrompt);
  assert.deepEqual(await listAll(first), ['(y)=(x)', '(x*y)=(5000)', '(x)=(0)']);
  await first.close();
});

// Two pages on one profile through orders of adds, takeovers and reloads:
// each step is [page, what], and every record a page reported added is in
// the store at the end, in the order added, whichever page lists it.
test('two tabs in every order of adds, takeovers and reloads lose no reported record', async () => {
  const orders = [
    ['A add', 'B take', 'B add', 'A take', 'A add'],
    ['A add', 'B take', 'A reload', 'A take', 'A add', 'B take', 'B add'],
    ['B take', 'B add', 'B reload', 'B add', 'A take', 'A reload', 'A add', 'B reload', 'B take', 'B add'],
    ['A add', 'A reload', 'A add', 'B take', 'A take', 'B take', 'B add'],
  ];
  const refused = 'is in use by another eqplot';
  for (const order of orders) {
    const ctx = await browser.createBrowserContext();
    const pages = { A: await open({ ctx }) };
    pages.B = await open({ ctx, menu: false });
    await waitFor(pages.B, refused);
    const added = [];
    let holder = 'A';
    for (const step of order) {
      const [name, what] = step.split(' ');
      const page = pages[name];
      if (what === 'add') {
        assert.equal(name, holder, `${order.join(', ')}: ${step} needs the store`);
        const eqn = `(x)=(${added.length * 10})`;
        assert.match(await addFigure(page, eqn, '0', '14'), /Added Fig/, step);
        added.push(eqn);
      } else if (what === 'take') {
        if (await page.evaluate(() => eqweb.ended !== null)) {
          await click(page, '#restart');
          await waitFor(page, refused);
        }
        await click(page, '#takeover');
        await waitFor(page, menuPrompt);
        const other = pages[name === 'A' ? 'B' : 'A'];
        await other.waitForFunction(() => eqweb.ended !== null, { timeout: 10000 });
        holder = name;
      } else {
        await page.bringToFront();
        await page.reload();
        // The holder gets its store back; the other is refused again.
        await waitFor(page, name === holder ? menuPrompt : refused);
      }
    }
    assert.deepEqual(await listAll(pages[holder]), added, order.join(', '));
    await ctx.close();
  }
});

test('a phone: the menu readable, an equation added and the view used with the on-screen keys', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await open({ ctx, viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true } });
  const look = await page.evaluate(() => {
    const row = document.querySelector('.xterm-rows > div');
    const screen = document.getElementById('screen');
    return {
      font: parseFloat(getComputedStyle(row).fontSize),
      scrolls: screen.scrollWidth > screen.clientWidth,
      keys: !document.getElementById('keys').hidden,
      meta: document.querySelector('meta[name=viewport]')?.content,
    };
  });
  assert.ok(look.font >= 12, `font ${look.font} px`);
  assert.ok(look.scrolls, 'the 80 columns scroll sideways');
  assert.ok(look.keys, 'the key bar shows');
  assert.match(look.meta, /width=device-width/);
  const tap = async (label, text) => {
    const m = await mark(page);
    await page.tap(`#keys button[aria-label="${label}"], #keys button[data-seq="${label}"]`);
    if (text) await waitFor(page, text, m);
  };
  await typeAndWait(page, '1', 'Enter Eqn : ');
  await page.keyboard.type('(y)=((x*2)+(10))');
  await tap('Enter', 'Blur');
  await page.keyboard.type('1');
  await tap('Enter', '( Enter Code ) ? ');
  await page.keyboard.type('10');
  await tap('Enter', 'Added Fig');
  await tap('Enter', menuPrompt);
  const presents = () => page.evaluate(() => eqweb.stats.presents);
  let n = await presents();
  await tap('4');
  await page.waitForFunction((k) => eqweb.stats.presents > k, { timeout: 10000 }, n);
  n = await presents();
  await tap('Enter');
  await page.waitForFunction((k) => eqweb.stats.presents > k, { timeout: 10000 }, n);
  // The shrunk picture against eqtool's picture reduced by hand: each shown
  // pixel stands for its slice of screen pixels (column i for columns
  // i * 640 / w up to (i + 1) * 640 / w) and is lit when any of them is.
  // So both axes stay lit across it wherever the screen's are (they stop
  // one pixel short of the left and the top edge).
  const ref = join(scratch, 'phone.png');
  execFileSync(eqtool, ['render', '--file', store('phone.dat', [['(y)=((x*2)+(10))', '1', '10']]), '-o', ref]);
  const look2 = await page.evaluate(async (b64) => {
    const bmp = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
    const o = new OffscreenCanvas(640, 480).getContext('2d');
    o.drawImage(bmp, 0, 0);
    const s = o.getImageData(0, 0, 640, 480).data;
    const c = document.getElementById('graphics');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const w = c.width;
    const h = c.height;
    const sum = (a, i) => a[i] + a[i + 1] + a[i + 2];
    const white = (a, i) => a[i] === 255 && a[i + 1] === 255 && a[i + 2] === 255;
    const want = (x, y) => {
      for (let sy = Math.floor((y * 480) / h); sy < Math.max(Math.floor(((y + 1) * 480) / h), Math.floor((y * 480) / h) + 1); sy += 1) {
        for (let sx = Math.floor((x * 640) / w); sx < Math.max(Math.floor(((x + 1) * 640) / w), Math.floor((x * 640) / w) + 1); sx += 1) {
          if (sum(s, 4 * (sy * 640 + sx)) > 0) return true;
        }
      }
      return false;
    };
    let wrong = 0;
    for (let y = 0; y < h; y += 1) for (let x = 0; x < w; x += 1) if ((sum(d, 4 * (y * w + x)) > 0) !== want(x, y)) wrong += 1;
    // The row and the column with the most white: how much of each is lit.
    const best = (n, m, at) => {
      let k = 0;
      let most = -1;
      for (let i = 0; i < n; i += 1) {
        let count = 0;
        for (let j = 0; j < m; j += 1) if (white(d, at(i, j))) count += 1;
        if (count > most) { most = count; k = i; }
      }
      return k;
    };
    const row = best(h, w, (y, x) => 4 * (y * w + x));
    const col = best(w, h, (x, y) => 4 * (y * w + x));
    let across = 0;
    let down = 0;
    for (let x = 0; x < w; x += 1) if (sum(d, 4 * (row * w + x)) > 0) across += 1;
    for (let y = 0; y < h; y += 1) if (sum(d, 4 * (y * w + col)) > 0) down += 1;
    return { w, h, css: c.getBoundingClientRect().width, wrong, across, down };
  }, readFileSync(ref).toString('base64'));
  assert.deepEqual(look2, { w: 390, h: 292, css: 390, wrong: 0, across: 389, down: 291 });
  n = await presents();
  await tap('Right');
  await page.waitForFunction((k) => eqweb.stats.presents > k, { timeout: 10000 }, n);
  assert.match(await page.$eval('#view-status', (e) => e.textContent), /^\(-220,240\)-\(419,-239\) step 100/);
  await tap('Escape', menuPrompt);
  assert.equal(await page.$eval('#view', (v) => v.hidden), true);
  await ctx.close();
});

// A phone's dense screen: the picture's whole factor in device pixels (1)
// would show it a third of its CSS size, so it is drawn whole and shown as
// wide as the phone.
test('a phone at 3 device pixels a CSS pixel shows the whole picture across its width', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await open({ ctx, viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } });
  const n = await page.evaluate(() => eqweb.stats.presents);
  await page.keyboard.type('4');
  await page.waitForFunction((k) => eqweb.stats.presents > k, { timeout: 10000 }, n);
  const shown = await page.$eval('#graphics', (c) => {
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, css: [Math.round(r.left), Math.round(r.width), Math.round(r.height)] };
  });
  assert.deepEqual(shown, { w: 640, h: 480, css: [0, 390, 293] });
  await ctx.close();
});

// Loads a store whose redraw after '-' (the camera's step out) takes
// seconds, and opens the view on it; returns the store's file.
async function intoLongView(page) {
  const file = store('long.dat', [['((x*x)+(y*y))=(40000)', '200', '12'], ['(x*y)=(5000)', '60', '11']]);
  await load(page, file);
  await typeAndWait(page, '5', '[ Y / N ] ? ');
  await typeAndWait(page, 'y', 'coordinates');
  await typeAndWait(page, '-320 240 319 -239 300000\r', 'Main MENU ...');
  await typeAndWait(page, ' ', menuPrompt);
  const n = await page.evaluate(() => eqweb.stats.presents);
  await page.keyboard.type('4');
  await page.waitForFunction((k) => eqweb.stats.presents > k, { timeout: 10000 }, n);
  return file;
}

test('a redraw of seconds leaves the page its turns and shows its progress, and draws what eqtool draws', async (t) => {
  const ctx = await browser.createBrowserContext();
  const page = await open({ ctx });
  const file = await intoLongView(page);
  let n = await page.evaluate(() => eqweb.stats.presents);
  // Frames and the bar's text while the redraw runs, from the page itself.
  await page.evaluate(() => {
    window.seen = { frames: [], bar: new Set() };
    const tick = (t) => {
      window.seen.frames.push(t);
      window.seen.bar.add(document.getElementById('view-status').textContent);
      if (window.seen.frames.length < 100000) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const start = Date.now();
  await page.keyboard.type('-');
  await page.waitForFunction((k) => eqweb.stats.presents > k, { timeout: 240000, polling: 200 }, n);
  const took = Date.now() - start;
  const seen = await page.evaluate(() => {
    const f = window.seen.frames;
    let gap = 0;
    for (let i = 1; i < f.length; i += 1) gap = Math.max(gap, f[i] - f[i - 1]);
    return { gap, count: f.length, bar: [...window.seen.bar] };
  });
  t.diagnostic(`redraw ${took} ms, longest gap without a frame ${seen.gap.toFixed(0)} ms, ${seen.count} frames`);
  assert.ok(took >= 2000, `the redraw took ${took} ms, too short to tell`);
  const turns = await page.evaluate(() => eqweb.stats.turns);
  assert.ok(seen.gap <= 100, `the page went ${seen.gap.toFixed(0)} ms without a frame (${turns} turns, ${seen.count} frames in ${took} ms)`);
  assert.ok(seen.bar.some((b) => / · drawing \d+%$/.test(b)), seen.bar.join('\n'));
  const cam = (await page.$eval('#view-status', (e) => e.textContent)).match(/^\((-?\d+),(-?\d+)\)-\((-?\d+),(-?\d+)\)/).slice(1);
  const out = join(scratch, 'long.png');
  execFileSync(eqtool, ['render', '--camera', ...cam, '--file', file, '-o', out]);
  const same = await page.evaluate(async (b64) => {
    const bmp = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
    const o = new OffscreenCanvas(640, 480).getContext('2d');
    o.drawImage(bmp, 0, 0);
    const want = o.getImageData(0, 0, 640, 480).data;
    const got = document.getElementById('graphics').getContext('2d').getImageData(0, 0, 640, 480).data;
    let diff = 0;
    for (let i = 0; i < want.length; i += 4) if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) diff += 1;
    return diff;
  }, readFileSync(out).toString('base64'));
  assert.equal(same, 0, `${same} pixels differ from eqtool render --camera ${cam.join(' ')}`);
  await ctx.close();
});

// A tab hides when another comes to the front and while it unloads: with
// no redraw under way, or in the middle of one, where the turn that waits
// for a frame gets none and must end all the same. Each flow runs on two
// tabs of one profile, A holding the store and B refused it, and throws
// nothing in either; a redraw begun goes on to its picture.
test('tabs sent behind, brought back and reloaded throw nothing, idle or in a redraw', async () => {
  const presents = (page) => page.evaluate(() => eqweb.stats.presents);
  // Starts the long redraw in A and returns the presents before it, once
  // the redraw has given the page a turn.
  const redraw = async (A) => {
    await A.bringToFront();  // B, opened last, is in front
    await intoLongView(A);
    const n = await presents(A);
    const turns = await A.evaluate(() => eqweb.stats.turns);
    await A.keyboard.type('-');
    await A.waitForFunction((k) => eqweb.stats.turns > k, { timeout: 10000, polling: 10 }, turns);
    return n;
  };
  // polling by time: a hidden tab has no frames to poll at.
  const drawn = (page, n) => page.waitForFunction((k) => eqweb.stats.presents > k, { timeout: 240000, polling: 100 }, n);
  const hidden = (page) => page.evaluate(() => document.hidden);
  const flows = [
    ['idle: A behind B, B behind A, A reloaded, B closed', async (A, B) => {
      await B.bringToFront();
      assert.equal(await hidden(A), true, 'A is behind B');
      await A.bringToFront();
      await A.reload();
      await waitFor(A, menuPrompt);
      await B.close();
    }],
    ['a redraw in A, which finishes behind B', async (A, B) => {
      const n = await redraw(A);
      await B.bringToFront();
      await drawn(A, n);
      assert.equal(await hidden(A), true, 'A drew behind B');
    }],
    ['a redraw in A, sent behind B and brought back before it ends', async (A, B) => {
      const n = await redraw(A);
      await B.bringToFront();
      await A.bringToFront();
      await drawn(A, n);
    }],
    ['a redraw in A, reloaded in the middle', async (A) => {
      await redraw(A);
      await A.reload();
      await waitFor(A, menuPrompt);
    }],
  ];
  for (const [name, flow] of flows) {
    const ctx = await browser.createBrowserContext();
    const A = await open({ ctx });
    const B = await open({ ctx, menu: false });
    await waitFor(B, 'is in use by another eqplot');
    await flow(A, B);
    assert.deepEqual(takeErrors(), [], name);
    await ctx.close();
  }
});

test('keyboard only: Tab leaves the terminal for the buttons; the menu is in the accessibility tree', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await open({ ctx });
  const reached = [];
  for (let i = 0; i < 6; i += 1) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id || `${document.activeElement.tagName}.${document.activeElement.className}`));
  }
  assert.ok(reached.includes('download'), reached.join(' '));
  assert.ok(reached.includes('load-button'), reached.join(' '));
  assert.ok(reached.includes('undo'), reached.join(' '));
  // A focused button shows it, and Shift+Tab goes back into the terminal.
  await page.focus('#download');
  await page.keyboard.press('Tab');
  assert.match(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), /solid/);
  const back = [];
  for (let i = 0; i < 6 && !back.includes('TEXTAREA.xterm-helper-textarea'); i += 1) {
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    back.push(await page.evaluate(() => document.activeElement.id || `${document.activeElement.tagName}.${document.activeElement.className}`));
  }
  assert.ok(back.includes('TEXTAREA.xterm-helper-textarea'), back.join(' '));
  // The terminal fills its accessibility rows at its next render.
  await page.waitForFunction(() => document.querySelector('.xterm-accessibility-tree').textContent.includes('Enter Your Choice'), { timeout: 5000 });
  const tree = JSON.stringify(await page.accessibility.snapshot({ interestingOnly: false }));
  assert.ok(tree.includes('M E N U'), 'the menu text is in the accessibility tree');
  assert.ok(tree.includes('The figure view') || (await page.$eval('#graphics', (c) => c.getAttribute('aria-label'))).length > 0);
  await ctx.close();
});

test('a program that cannot be fetched is said so; after ESC, Restart starts it again with the store', async () => {
  const ctx = await browser.createBrowserContext();
  const blocked = await ctx.newPage();
  watchErrors(blocked);
  await blocked.setRequestInterception(true);
  blocked.on('request', (r) => (r.url().endsWith('.wasm') ? r.abort() : r.continue()));
  await blocked.goto(url);
  await blocked.waitForFunction(() => eqweb.ended !== null, { timeout: 10000 });
  assert.match(await status(blocked), /^eqplot could not start: its WebAssembly program could not be fetched or compiled\.$/);
  assert.equal(await blocked.$eval('#ended', (e) => e.hidden), false);
  assert.equal(await blocked.$eval('#load-button', (b) => b.disabled), true);
  assert.ok(!(await blocked.evaluate(() => eqweb.output)).includes('Aborted'));
  await blocked.close();

  const page = await open({ ctx });
  await addFigure(page, '(y)=(x)', '0', '2');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => eqweb.ended !== null, { timeout: 10000 });
  assert.equal(await page.$eval('#ended-text', (e) => e.textContent), 'eqplot has ended.');
  await click(page, '#restart');
  await waitFor(page, menuPrompt);
  assert.deepEqual(await listAll(page), ['(y)=(x)']);
  await ctx.close();
});
