// The page's redraw of the hardest windows, on its one thread, next to the
// native literal default redraw (eqbench's BM_literal, one core) measured in
// the same run: each case's store is loaded into the page, its camera set
// through choice 5, and the view redrawn a few times with Enter; the time of
// a redraw is the page's own (eqweb.stats.drawn: from the key taken to the
// picture drawn). Prints one line a case, per_literal the median redraw over
// the literal one. Run by `scripts/web bench`; never by CI.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, root, startServer } from '../../tests/web/browser.mjs';

const require = createRequire(join(root, 'web/package.json'));
const puppeteer = require('puppeteer-core');

const build = process.env.EQBUILD ?? join(root, 'build/release');
const eqtool = join(build, 'eqtool');
const eqbench = join(build, 'bench/eqbench');
const repeats = 5;

// The cases of eqbench's BM_hard that the page is held to, with the step of
// the camera's keys (it changes nothing drawn).
const cases = [
  { name: 'diagonal_2e9_wide', cam: [-1000000000, 750000000, 999999999, -749999999], figs: [['(y)=(x)', '0', '10']] },
  { name: 'square_of_difference_6e5', cam: [-300000, 225000, 299999, -224999], figs: [['((y-x)*(y-x))=(0)', '0', '10']] },
  { name: 'square_of_difference_2e6', cam: [-1000000, 750000, 999999, -749999], figs: [['((y-x)*(y-x))=(0)', '0', '10']] },
];

// The native literal default redraw in seconds, as eqbench reports it.
function literalSeconds() {
  if (!existsSync(eqbench)) return null;
  const out = join(scratch, 'literal.json');
  execFileSync(eqbench, ['--benchmark_filter=^BM_literal', `--benchmark_out=${out}`, '--benchmark_out_format=json'], {
    stdio: 'ignore',
  });
  const run = JSON.parse(readFileSync(out, 'utf8')).benchmarks.find((b) => b.name.startsWith('BM_literal'));
  const unit = { ns: 1e-9, us: 1e-6, ms: 1e-3, s: 1 }[run.time_unit];
  return run.real_time * unit;
}

const scratch = mkdtempSync(join(tmpdir(), 'eqplot-bench-'));
const { proc: server, url } = await startServer();
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  `--user-data-dir=${join(scratch, 'profile')}`];
if (process.getuid?.() === 0) args.push('--no-sandbox');
// A redraw of minutes holds the page's thread for long turns: the protocol
// is given longer than any case may take.
const browser = await puppeteer.launch({
  executablePath: chromium(), headless: true, args, ignoreDefaultArgs: ['--headless=new'], protocolTimeout: 1800000,
});
try {
  const literal = literalSeconds();
  console.log(literal === null ? 'literal default redraw: no eqbench built' : `literal default redraw (native, one core): ${(literal * 1e3).toFixed(1)} ms`);
  for (const c of cases) {
    const ctx = await browser.createBrowserContext();
    const page = await ctx.newPage();
    await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
    await page.goto(url);
    const waitFor = (text, from) => page.waitForFunction((t, m) => eqweb.output.indexOf(t, m) >= 0, { timeout: 1800000 }, text, from);
    const typeAndWait = async (keys, text) => {
      const m = await page.evaluate(() => eqweb.output.length);
      await page.keyboard.type(keys);
      await waitFor(text, m);
    };
    await waitFor('Enter Your Choice : ', 0);
    const file = join(scratch, `${c.name}.dat`);
    for (const f of c.figs) execFileSync(eqtool, ['add', ...f, '--file', file]);
    await (await page.$('#load')).uploadFile(file);
    await page.waitForFunction((n) => document.getElementById('status').textContent.includes(n), {}, `${c.name}.dat`);
    await typeAndWait('5', '[ Y / N ] ? ');
    await typeAndWait('y', 'coordinates');
    await typeAndWait(`${c.cam.join(' ')} 100\r`, 'Main MENU ...');
    await typeAndWait(' ', 'Enter Your Choice : ');
    const presents = () => page.evaluate(() => eqweb.stats.presents);
    const waitPresent = (n) => page.waitForFunction((k) => eqweb.stats.presents > k, { timeout: 1800000 }, n);
    let n = await presents();
    await page.keyboard.type('4');
    await waitPresent(n);
    const times = [];
    // A case of seconds is redrawn once only: its time is far above the
    // noise that the median of several is for.
    for (let i = 0; i < repeats && !(times.length > 0 && times[0] > 5000); i += 1) {
      n = await presents();
      await page.keyboard.press('Enter');
      await waitPresent(n);
      times.push(await page.evaluate(() => eqweb.stats.drawn.at(-1)));
    }
    times.sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    const ratio = literal === null ? '' : `  per_literal ${(median / 1e3 / literal).toFixed(4)}`;
    console.log(`${c.name.padEnd(28)} median ${median.toFixed(1).padStart(9)} ms  best ${times[0].toFixed(1).padStart(9)} ms${ratio}`);
    await ctx.close();
  }
} finally {
  await browser.close();
  server.kill();
  rmSync(scratch, { recursive: true, force: true });
}
