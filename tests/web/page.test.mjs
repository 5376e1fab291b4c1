// The page in headless Chromium, driven as a person would through its
// terminal: the menu, two equations added and listed, the figure view and
// its keys, the picture against the native renderer, the store after a
// reload and as a download, and the error beep. Runs against scripts/web's
// server; the native eqtool (EQTOOL, else build/release/eqtool) makes the
// references.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, startServer, takeErrors, watchErrors } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'web/package.json'));
const puppeteer = require('puppeteer-core');

const eqtool = process.env.EQTOOL ?? join(root, 'build/release/eqtool');
// The bytes of a record after its text's NUL are whatever the menu's working
// record held there; with each text longer than the one before they are all
// zero, as eqtool add writes them, so the two stores can be compared whole.
const figures = [
  { eqn: '(y)=((x*2)+(10))', blur: '1', color: '10' },
  { eqn: '((x*x)+(y*y))=(10000)', blur: '150', color: '4' },
];
const menuPrompt = 'Enter Your Choice : ';

let server;
let url;
let browser;
let page;
let scratch;
const requested = [];  // every address the page asked for

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'eqplot-web-'));
  ({ proc: server, url } = await startServer());
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${join(scratch, 'profile')}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args, ignoreDefaultArgs: ['--headless=new'] });
  page = await browser.newPage();
  // Room for the screen at factor 1, so that a screenshot has its pixels.
  await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
  watchErrors(page);
  page.on('request', (r) => requested.push(r.url()));
});

after(async () => {
  await browser?.close();
  server?.kill();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});
// No page of a test may throw, whether or not its own checks passed.
afterEach(() => assert.deepEqual(takeErrors(), [], 'errors thrown in the page'));

// The output since mark (an index into eqweb.output) once it holds text.
async function waitFor(text, mark = 0, timeout = 10000) {
  await page.waitForFunction((t, m) => eqweb.output.indexOf(t, m) >= 0, { timeout }, text, mark);
  return page.evaluate((m) => eqweb.output.slice(m), mark);
}
const mark = () => page.evaluate(() => eqweb.output.length);
const presents = () => page.evaluate(() => eqweb.stats.presents);
async function waitPresent(after) {
  await page.waitForFunction((n) => eqweb.stats.presents > n, { timeout: 10000 }, after);
}

async function pressAndWait(key, text) {
  const m = await mark();
  await page.keyboard.press(key);
  return waitFor(text, m);
}

async function typeAndWait(keys, text) {
  const m = await mark();
  await page.keyboard.type(keys);
  return waitFor(text, m);
}

async function addFigure(f) {
  await typeAndWait('1', 'Enter Eqn : ');
  await typeAndWait(`${f.eqn}\r`, 'Blur');
  await typeAndWait(`${f.blur}\r`, '( Enter Code ) ? ');
  const out = await typeAndWait(`${f.color}\r`, 'Press any Key to Continue...');
  assert.match(out, /Added Fig/);
  await typeAndWait(' ', menuPrompt);
}

// Choice 2, paged through to its end: the equations it lists, in order.
async function listAll() {
  const m = await mark();
  let from = m;
  await page.keyboard.type('2');
  for (;;) {
    const out = await waitFor('Press any Key to', from);
    from = await mark();  // the program now waits for a key
    if (out.includes('Displayed all')) break;
    await page.keyboard.type(' ');
  }
  await typeAndWait(' ', menuPrompt);
  const out = await page.evaluate((n) => eqweb.output.slice(n), m);
  return out.split('\n').filter((l) => l.startsWith('Eqn : ')).map((l) => l.slice(6).split('\t')[0]);
}

// The pixels of two PNG images, decoded by the page, as [width, height, rgba].
async function pixels(png) {
  return page.evaluate(async (b64) => {
    const blob = await (await fetch(`data:image/png;base64,${b64}`)).blob();
    const bmp = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    return [bmp.width, bmp.height, Array.from(g.getImageData(0, 0, bmp.width, bmp.height).data)];
  }, Buffer.from(png).toString('base64'));
}

// The native store and picture for the same answers and camera.
function nativeStore() {
  const file = join(scratch, `native-${Date.now()}.dat`);
  for (const f of figures) execFileSync(eqtool, ['add', f.eqn, f.blur, f.color, '--file', file]);
  return file;
}
function nativeRender(file, cam) {
  const out = join(scratch, `render-${cam.join('_')}.png`);
  execFileSync(eqtool, ['render', '--camera', ...cam.map(String), '--file', file, '-o', out]);
  return readFileSync(out);
}

async function sameAsNative(cam, store = nativeStore()) {
  const shot = await (await page.$('#graphics')).screenshot({ type: 'png' });
  const [got, want] = [await pixels(shot), await pixels(nativeRender(store, cam))];
  assert.deepEqual(got.slice(0, 2), [640, 480]);
  assert.deepEqual(want.slice(0, 2), [640, 480]);
  let diff = 0;
  for (let i = 0; i < got[2].length; i += 4) {
    if (got[2][i] !== want[2][i] || got[2][i + 1] !== want[2][i + 1] || got[2][i + 2] !== want[2][i + 2]) diff += 1;
  }
  assert.equal(diff, 0, `${diff} pixels differ from eqtool render --camera ${cam.join(' ')}`);
}

// The canvas's size in a window of w x h, its scaling, and at how many of
// a grid of points over it, its edges included, something else is on top.
async function coverAt(w, h) {
  await page.setViewport({ width: w, height: h, deviceScaleFactor: 1 });
  // The resize event comes with the next frame, ahead of its callbacks.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
  return page.evaluate(() => {
    const c = document.getElementById('graphics');
    const r = c.getBoundingClientRect();
    let covered = 0;
    for (let i = 0; i <= 16; i += 1) {
      for (let j = 0; j <= 12; j += 1) {
        const x = r.left + 1 + (i * (r.width - 2)) / 16;
        const y = r.top + 1 + (j * (r.height - 2)) / 12;
        if (document.elementFromPoint(x, y) !== c) covered += 1;
      }
    }
    return [r.width, r.height, getComputedStyle(c).imageRendering, covered];
  });
}

test('the menu appears in the page\'s terminal', async (t) => {
  await page.goto(url);
  await waitFor(menuPrompt);
  // The terminal parses what it is given a little later: once its screen
  // shows the prompt, written last, it shows the menu above it too.
  await page.waitForFunction((p) => eqweb.screenText().some((r) => r.includes(p)), { timeout: 10000 }, menuPrompt.trim());
  const rows = await page.evaluate(() => eqweb.screenText());
  assert.ok(rows.some((r) => r.includes('M E N U')), rows.join('\n'));
  assert.ok(rows.some((r) => r.includes('ESC QUIT prg of Eqns')));
  // Everything the page needs comes from the one static folder.
  const elsewhere = requested.filter((u) => !u.startsWith(url) && !u.startsWith('data:'));
  assert.deepEqual(elsewhere, []);
  assert.ok(requested.some((u) => /\/eqplot\.[0-9a-f]{12}\.wasm$/.test(u)), requested.join('\n'));
  const at = await page.evaluate(() => eqweb.stats.menuAt);
  t.diagnostic(`page load to the menu: ${at.toFixed(0)} ms`);
});

test('two equations typed in the terminal are listed, drawn as eqtool draws them, and the view keys move the camera', async () => {
  for (const f of figures) await addFigure(f);
  assert.deepEqual(await listAll(), figures.map((f) => f.eqn));

  let n = await presents();
  await page.keyboard.type('4');
  await waitPresent(n);  // the prompt on the graphics screen
  assert.equal(await page.$eval('#view', (c) => c.hidden), false);
  // The screen at a whole factor over all of the terminal, its scroll bar
  // too, which shows for a while after the listing scrolled it.
  assert.deepEqual(await coverAt(1400, 1040), [1280, 960, 'pixelated', 0]);
  assert.deepEqual(await coverAt(1000, 700), [640, 480, 'pixelated', 0]);
  n = await presents();
  await page.keyboard.press('Enter');
  await waitPresent(n);
  await sameAsNative([-320, 240, 319, -239]);

  // Right and Up pan by 100; + then zooms in by 100 and 75.
  for (const key of ['ArrowRight', 'ArrowUp']) {
    n = await presents();
    await page.keyboard.press(key);
    await waitPresent(n);
  }
  n = await presents();
  await page.keyboard.type('+');
  await waitPresent(n);
  await sameAsNative([-120, 265, 319, -64]);
  // The status line in the page's bar follows the camera, and goes with the view.
  const status = () => page.$eval('#view-status', (e) => e.textContent);
  assert.ok((await status()).startsWith('(-120,265)-(319,-64) step 100 \u00b7 '), await status());

  await pressAndWait('Escape', menuPrompt);
  assert.equal(await status(), '');
  assert.equal(await page.$eval('#view', (c) => c.hidden), true);
  const shown = await typeAndWait('5', '[ Y / N ] ? ');
  assert.ok(shown.includes('\u263b(-120,265)'), shown);
  assert.ok(shown.includes('\u263b(319,-64)'), shown);
  assert.ok(shown.includes('by : 100'), shown);
  await typeAndWait('n', 'Main MENU ...');
  await typeAndWait(' ', menuPrompt);
});

test('after a reload the store lists the same equations and downloads as native eqtool writes it', async () => {
  await page.reload();
  await waitFor(menuPrompt);
  assert.deepEqual(await listAll(), figures.map((f) => f.eqn));

  const downloads = join(scratch, 'downloads');
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#download');
  const file = join(downloads, 'eqns.dat');
  for (let i = 0; i < 100 && !(existsSync(file) && readdirSync(downloads).length === 1); i += 1) {
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.deepEqual(readFileSync(file), readFileSync(nativeStore()));
});

test('a store loaded from a file is what the menu lists next', async () => {
  const file = join(scratch, 'other.dat');
  execFileSync(eqtool, ['add', '(x)=(y)', '0', '2', '--file', file]);
  const input = await page.$('#load');
  await input.uploadFile(file);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Loaded'));
  assert.deepEqual(await listAll(), ['(x)=(y)']);

  // A reload the moment "Added Fig" shows keeps the new record: it reached
  // IndexedDB before the message.
  await typeAndWait('1', 'Enter Eqn : ');
  await typeAndWait('(x*y)=(5000)\r', 'Blur');
  await typeAndWait('60\r', '( Enter Code ) ? ');
  await typeAndWait('11\r', 'Added Fig');
  await page.reload();
  await waitFor(menuPrompt);
  assert.deepEqual(await listAll(), ['(x)=(y)', '(x*y)=(5000)']);
  execFileSync(eqtool, ['add', '(x*y)=(5000)', '60', '11', '--file', file]);
  assert.deepEqual(Buffer.from(await page.evaluate(() => Array.from(eqweb.storeBytes()))), readFileSync(file));
});

test('the error beep starts a square wave at 2000 Hz', async () => {
  await typeAndWait('5', '[ Y / N ] ? ');
  await typeAndWait('y', 'coordinates');
  await typeAndWait('100 100 -100 -100 100\r', 'Main MENU ...');  // left of the right edge: inverted
  await typeAndWait(' ', menuPrompt);
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => eqweb.tones.length > 0, { timeout: 10000 });
  assert.deepEqual(await page.evaluate(() => eqweb.tones), [2000]);
  await page.waitForFunction(() => !eqweb.sounding(), { timeout: 10000 });  // and it stops
  await pressAndWait('Escape', menuPrompt);
  await typeAndWait('7', 'return back to Main MENU ...');  // the camera back as it was
  await typeAndWait(' ', menuPrompt);
});

test('the stock figures draw as eqtool draws them; the redraw times are reported', async (t) => {
  const stock = [
    ['((x*x)+(y*y))=(40000)', '200', '12'], ['(y)=((x*2)+(10))', '0', '10'],
    ['(x*y)=(5000)', '60', '11'], ['(((x*x)+(y*y))%(97))=(0)', '0', '14'],
    ['((x*x)-(y*y))=(3600)', '80', '13'], ['(y)=(((x*x)*x)/(900))', '3', '9'],
    ['(((x%(16))^2)+((y%(16))^2))=(0)', '0', '3'], ['((x^2)+((y^2)*2))=(20000)', '150', '6'],
  ];
  const file = join(scratch, 'stock.dat');
  for (const f of stock) execFileSync(eqtool, ['add', ...f, '--file', file]);
  await (await page.$('#load')).uploadFile(file);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('stock.dat'));
  let n = await presents();
  await page.keyboard.type('4');
  await waitPresent(n);
  const frame = [];
  const drawn = [];
  // A redraw shorter than the page's turn interval (40 ms) runs through
  // without giving the page a turn: a turn waits for the next frame.
  const yielded = [];
  for (let i = 0; i < 15; i += 1) {
    n = await presents();
    const turns = await page.evaluate(() => eqweb.stats.turns);
    await page.keyboard.press('Enter');
    await waitPresent(n);
    const st = await page.evaluate(() => eqweb.stats);
    frame.push(st.keyToFrame.at(-1));
    drawn.push(st.drawn.at(-1));
    if (st.drawn.at(-1) < 40 && st.turns > turns) yielded.push(`${st.drawn.at(-1).toFixed(1)} ms, ${st.turns - turns} turns`);
  }
  assert.deepEqual(yielded, [], 'short redraws that gave the page a turn');
  await sameAsNative([-320, 240, 319, -239], file);
  await pressAndWait('Escape', menuPrompt);
  const report = (times) => {
    const sorted = [...times].sort((a, b) => a - b);
    return `first ${times[0].toFixed(1)} ms, median ${sorted[7].toFixed(1)} ms, best ${sorted[0].toFixed(1)} ms`;
  };
  t.diagnostic(`default camera, axes and 8 figures, one thread: redraw ${report(drawn)}`);
  t.diagnostic(`Enter to the picture on the canvas: ${report(frame)}`);
});

test('ESC at the menu ends the program and the page says so', async () => {
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => eqweb.ended !== null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => eqweb.ended), 0);
  assert.match(await page.$eval('#status', (e) => e.textContent), /eqplot has ended/);
});
