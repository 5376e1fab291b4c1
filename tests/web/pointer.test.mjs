// The pointer in the page's figure view, in headless Chromium: a mouse drag
// at two scales of the canvas, the wheel in and out, the hover readout, and
// a two-finger pinch on a touch-emulated phone, each checked by the camera
// in the page's bar and by the canvas against eqtool render of that camera.
// Runs against scripts/web's server; the native eqtool (EQTOOL, else
// build/release/eqtool) makes the store and the reference pictures.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, root, startServer, takeErrors, watchErrors } from './browser.mjs';

const require = createRequire(join(root, 'web/package.json'));
const puppeteer = require('puppeteer-core');
const eqtool = process.env.EQTOOL ?? join(root, 'build/release/eqtool');
const menuPrompt = 'Enter Your Choice : ';
const figures = [['(y)=((x*2)+(10))', '1', '10'], ['((x*x)+(y*y))=(10000)', '150', '4']];
const desktop = { width: 1000, height: 700, deviceScaleFactor: 1 };  // the canvas at factor 1
const large = { width: 1400, height: 1040, deviceScaleFactor: 1 };   // at factor 2
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

let server;
let url;
let browser;
let scratch;
let storeFile;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'eqplot-pointer-'));
  storeFile = join(scratch, 'eqns.dat');
  for (const f of figures) execFileSync(eqtool, ['add', ...f, '--file', storeFile]);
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

const presents = (page) => page.evaluate(() => eqweb.stats.presents);
const waitPresent = (page, n) => page.waitForFunction((k) => eqweb.stats.presents > k, { timeout: 10000 }, n);
const bar = (page) => page.$eval('#view-status', (e) => e.textContent);
const frame = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));

// A page of a fresh profile with the store loaded, in the figure view at the
// default camera, its picture drawn.
async function viewAt(viewport) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setViewport(viewport);
  watchErrors(page);
  await page.goto(url);
  await page.waitForFunction((t) => eqweb.output.includes(t), { timeout: 10000 }, menuPrompt);
  await (await page.$('#load')).uploadFile(storeFile);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Loaded'), { timeout: 10000 });
  let n = await presents(page);
  await page.keyboard.type('4');
  await waitPresent(page, n);
  n = await presents(page);
  await page.keyboard.press('Enter');
  await waitPresent(page, n);
  assert.match(await bar(page), /^\(-320,240\)-\(319,-239\) step 100 · /);
  return { ctx, page };
}

// Where the centre of screen pixel (x, y) is on the page, in CSS pixels.
async function at(page, x, y) {
  const r = await page.$eval('#graphics', (c) => {
    const b = c.getBoundingClientRect();
    return [b.left, b.top, b.width, b.height];
  });
  return [r[0] + ((x + 0.5) * r[2]) / 640, r[1] + ((y + 0.5) * r[3]) / 480];
}

// The camera the bar shows, as eqtool render --camera takes it.
async function camera(page) {
  const m = (await bar(page)).match(/^\((-?\d+),(-?\d+)\)-\((-?\d+),(-?\d+)\) step/);
  assert.ok(m, await bar(page));
  return m.slice(1).map(Number);
}

// The canvas, whatever its CSS size, against eqtool's picture of cam.
async function sameAsNative(page, cam) {
  const out = join(scratch, `render-${cam.join('_')}.png`);
  execFileSync(eqtool, ['render', '--camera', ...cam.map(String), '--file', storeFile, '-o', out]);
  const diff = await page.evaluate(async (b64) => {
    const bmp = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
    const o = new OffscreenCanvas(640, 480).getContext('2d');
    o.drawImage(bmp, 0, 0);
    const want = o.getImageData(0, 0, 640, 480).data;
    const c = document.getElementById('graphics');
    if (c.width !== 640 || c.height !== 480) return `a canvas of ${c.width} x ${c.height}`;
    const got = c.getContext('2d').getImageData(0, 0, 640, 480).data;
    let n = 0;
    for (let i = 0; i < want.length; i += 4) if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) n += 1;
    return n;
  }, readFileSync(out).toString('base64'));
  assert.equal(diff, 0, `${diff} pixels differ from eqtool render --camera ${cam.join(' ')}`);
}

// The world point the readout names, e.g. "x=60 y=80" or "x -161..-160 y 120..121".
function pointOf(text) {
  const m = text.match(/ · x(=| )(-?\d+)(?:\.\.(-?\d+))? y(=| )(-?\d+)(?:\.\.(-?\d+))? · /);
  assert.ok(m, text);
  const span = (a, b) => [Number(a), Number(b ?? a)].sort((p, q) => p - q);
  return { x: span(m[2], m[3]), y: span(m[5], m[6]) };
}

// Moves the mouse, no button down, onto pixel (x, y) and waits for the
// readout of that pixel in the bar.
async function hoverAt(page, x, y) {
  const before = await bar(page);
  const [cx, cy] = await at(page, x, y);
  await page.mouse.move(cx, cy);
  await page.waitForFunction((b) => document.getElementById('view-status').textContent !== b, { timeout: 10000 }, before);
  return bar(page);
}

const drags = [
  // Drawn 1:1, the world point under the pointer follows it pixel for pixel.
  { name: 'factor 1, right and down', viewport: desktop, from: [300, 200], to: [400, 260], want: [-420, 300, 219, -179] },
  { name: 'factor 2, left and up', viewport: large, from: [100, 400], to: [50, 380], want: [-270, 220, 369, -259] },
];

for (const d of drags) {
  test(`a mouse drag moves the camera with the picture (${d.name}); the canvas is eqtool's picture of it`, async () => {
    const { ctx, page } = await viewAt(d.viewport);
    // What enters the queue for the drag's moves, against the frames meanwhile.
    await page.evaluate(() => {
      window.seen = { moves: 0, frames: 0 };
      const push = eqweb.pushInput;
      eqweb.pushInput = (item) => {
        if (typeof item === 'object' && item.kind === 1) window.seen.moves += 1;
        push(item);
      };
      const tick = () => { window.seen.frames += 1; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    const [fx, fy] = await at(page, ...d.from);
    const [tx, ty] = await at(page, ...d.to);
    await page.mouse.move(fx, fy);
    await page.mouse.down();
    await page.mouse.move(tx, ty, { steps: 40 });
    await page.mouse.up();
    const want = `(${d.want[0]},${d.want[1]})-(${d.want[2]},${d.want[3]}) step 100`;
    await page.waitForFunction((w) => document.getElementById('view-status').textContent.startsWith(w), { timeout: 10000 }, want)
      .catch(async () => assert.fail(`the bar shows ${await bar(page)}, not ${want}`));
    await frame(page);
    const seen = await page.evaluate(() => window.seen);
    assert.ok(seen.moves <= seen.frames + 1, `${seen.moves} moves queued in ${seen.frames} frames`);
    assert.deepEqual(await camera(page), d.want);
    await sameAsNative(page, d.want);
    await ctx.close();
  });
}

test('the wheel zooms by 1.25 a notch about the point under the pointer, in and out', async () => {
  const { ctx, page } = await viewAt(large);
  const cases = [
    // notches away from the user zoom in: 640 x 480 points become 512 x 384
    { pixel: [400, 300], deltaY: -100, size: [512, 384] },
    // and towards the user out again, past where it started: 640 x 480
    { pixel: [150, 420], deltaY: 100, size: [640, 480] },
    { pixel: [150, 420], deltaY: 100, size: [800, 600] },
  ];
  for (const c of cases) {
    // A step off the pixel first, so that its readout is told anew.
    await hoverAt(page, c.pixel[0] + 20, c.pixel[1]);
    const kept = pointOf(await hoverAt(page, ...c.pixel));
    const n = await presents(page);
    await page.mouse.wheel({ deltaY: c.deltaY });
    await waitPresent(page, n);
    const cam = await camera(page);
    assert.deepEqual([cam[2] - cam[0] + 1, cam[1] - cam[3] + 1], c.size, `camera ${cam}`);
    await sameAsNative(page, cam);
    // The same pixel shows a world point of the one it showed before.
    await hoverAt(page, c.pixel[0] + 20, c.pixel[1]);
    const now = pointOf(await hoverAt(page, ...c.pixel));
    const near = (a, b) => a[0] <= b[1] + 1 && b[0] <= a[1] + 1;  // within a point of each other
    assert.ok(near(now.x, kept.x) && near(now.y, kept.y), `${JSON.stringify(kept)} became ${JSON.stringify(now)}`);
  }
  await ctx.close();
});

test('the hover readout in the bar tells the point, the figure that lit it and how close its sides come', async (t) => {
  const { ctx, page } = await viewAt(desktop);
  const cam = '(-320,240)-(319,-239) step 100';
  const cases = [
    [[380, 160], `${cam} · x=60 y=80 · ((x*x)+(y*y))=(10000) · |L-R| 0 <= 150`],  // on the circle
    [[500, 100], `${cam} · x=180 y=140 · ((x*x)+(y*y))=(10000) · unlit, least |L-R| 42000, blur 150`],
    [[330, 210], `${cam} · x=10 y=30 · (y)=((x*2)+(10)) · |L-R| 0 <= 1`],  // on the line
  ];
  for (const [pixel, want] of cases) assert.equal(await hoverAt(page, ...pixel), want);
  // Off the picture the bar is the camera's and the keys' again.
  await page.mouse.move(5, 690);
  await page.waitForFunction(() => document.getElementById('view-status').textContent.includes('ESC menu'), { timeout: 10000 });
  assert.match(await bar(page), /^\(-320,240\)-\(319,-239\) step 100 · arrows/);

  // From a move of a drag to its picture on the canvas, each move alone.
  const [x0, y0] = await at(page, 320, 240);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  for (let i = 1; i <= 15; i += 1) {
    const n = await presents(page);
    await page.mouse.move(x0 + 3 * i, y0 + 2 * i);
    await waitPresent(page, n);
  }
  await page.mouse.up();
  const times = await page.evaluate(() => eqweb.stats.pointerToFrame);
  assert.ok(times.length >= 15, `${times.length} timed frames`);
  const sorted = [...times].sort((a, b) => a - b);
  t.diagnostic(`pointer move to its picture on the canvas, default window, 2 figures: median ${sorted[sorted.length >> 1].toFixed(1)} ms, `
    + `worst ${sorted.at(-1).toFixed(1)} ms, best ${sorted[0].toFixed(1)} ms`);
  await ctx.close();
});

test('two fingers pinch the picture on a phone about the point between them', async () => {
  const { ctx, page } = await viewAt(phone);
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 1, radiusY: 1, force: 1 })),
  });
  // A tap: the readout of the pixel under the finger.
  const tap = async (x, y) => {
    const before = await bar(page);
    await touch('touchStart', [[x, y]]);
    await touch('touchEnd', []);
    await page.waitForFunction((b) => document.getElementById('view-status').textContent !== b, { timeout: 10000 }, before);
    return bar(page);
  };
  const [cx, cy] = (await at(page, 360, 200)).map(Math.round);
  const kept = pointOf(await tap(cx, cy));
  await tap(cx + 20, cy);  // elsewhere, so the next tap there tells its readout again
  const n = await presents(page);
  await touch('touchStart', [[cx - 20, cy], [cx + 20, cy]]);
  for (let d = 25; d <= 60; d += 5) await touch('touchMove', [[cx - d, cy], [cx + d, cy]]);
  await touch('touchEnd', []);
  await waitPresent(page, n);
  await page.waitForFunction(() => !/^\(-320,240\)/.test(document.getElementById('view-status').textContent), { timeout: 10000 });
  await frame(page);
  const cam = await camera(page);
  // The fingers' distance grew three times over: a window a third as large.
  const [w, h] = [cam[2] - cam[0] + 1, cam[1] - cam[3] + 1];
  assert.ok(Math.abs(w - 213) <= 2 && Math.abs(h - 160) <= 2, `camera ${cam}`);
  await sameAsNative(page, cam);
  const now = pointOf(await tap(cx, cy));
  const near = (a, b) => a[0] <= b[1] + 1 && b[0] <= a[1] + 1;
  assert.ok(near(now.x, kept.x) && near(now.y, kept.y), `${JSON.stringify(kept)} became ${JSON.stringify(now)}`);
  // The page itself neither scrolled nor zoomed.
  assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]), [0, 0, 1]);
  await ctx.close();
});
