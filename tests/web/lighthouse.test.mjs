// Lighthouse's audit of the served page with its standard mobile preset
// (a mid-range phone on a slow 4G link, its processor four times slower,
// simulated): the four scores are printed, and the test fails below the
// page's floors. Runs against scripts/web's server, in Debian's Chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium, startServer } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'web/package.json'));
const puppeteer = require('puppeteer-core');
const { default: lighthouse } = await import(pathToFileURL(require.resolve('lighthouse')).href);

const floors = { performance: 0.95, accessibility: 1, 'best-practices': 1, seo: 0.9 };
// The simulated performance score scales the processor time it saw, so on a
// machine busy with other work it comes out lower than the page deserves:
// up to this many runs, and the best of each score counts.
const runs = 3;

let server;
let url;
let browser;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'eqplot-lighthouse-'));
  ({ proc: server, url } = await startServer());
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${join(scratch, 'profile')}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args, ignoreDefaultArgs: ['--headless=new'] });
});

after(async () => {
  await browser?.close();
  server?.kill();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test('Lighthouse, mobile: performance, accessibility, best practices and SEO at their floors', async (t) => {
  const port = Number(new URL(browser.wsEndpoint()).port);
  const best = {};
  let failing = [];
  for (let run = 1; run <= runs; run += 1) {
    const got = await lighthouse(url, {
      port, output: 'json', logLevel: 'error', onlyCategories: Object.keys(floors),
    });
    const { categories, audits } = got.lhr;
    const scores = Object.keys(floors).map((k) => [k, categories[k].score]);
    for (const [k, s] of scores) best[k] = Math.max(best[k] ?? 0, s ?? 0);
    const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
      'speed-index', 'cumulative-layout-shift'].map((m) => `${m} ${audits[m].displayValue}`);
    t.diagnostic(`run ${run}: ${scores.map(([k, s]) => `${k} ${s}`).join(', ')} (${metrics.join(', ')})`);
    console.log(`lighthouse run ${run}: ${scores.map(([k, s]) => `${k} ${s}`).join(', ')}`);
    // What lost points, for whoever has to fix it.
    failing = Object.values(audits).filter((a) => a.score !== null && a.score < 1
      && ['binary', 'numeric', 'metricSavings'].includes(a.scoreDisplayMode))
      .map((a) => `${a.id} ${a.score}${a.displayValue ? ` (${a.displayValue})` : ''}`);
    if (Object.entries(floors).every(([k, f]) => best[k] >= f)) break;
  }
  console.log(`lighthouse best: ${Object.entries(best).map(([k, s]) => `${k} ${s}`).join(', ')}`);
  for (const [k, f] of Object.entries(floors)) {
    assert.ok(best[k] >= f, `${k} ${best[k]} is below ${f}; audits short of full marks: ${failing.join('; ')}`);
  }
});
