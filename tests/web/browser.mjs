// What the page's tests share: the browser they drive and the server of the
// built site they point it at.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// Finds chromium on PATH unless CHROMIUM names one.
export function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error('no chromium on PATH (scripts/web test installs it)');
}

// Starts scripts/web's server on a free port: its process and the page's
// address, read from what it prints.
export function startServer() {
  return new Promise((done, fail) => {
    const proc = spawn(join(root, 'scripts/web'), ['serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let said = '';
    proc.stdout.on('data', (d) => {
      said += d;
      const m = said.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) done({ proc, url: m[0] });
    });
    proc.on('exit', (code) => fail(new Error(`scripts/web serve ended (${code})`)));
  });
}

// The page errors (uncaught exceptions and rejections in a page's own
// JavaScript) of every page watched since they were last taken: a user's
// page must throw none, so each test file takes them after every test and
// expects none, whichever page of the test threw.
const thrown = [];
export function watchErrors(page) {
  page.on('pageerror', (e) => thrown.push(`${page.url()}: ${e.message}`));
}
export function takeErrors() {
  return thrown.splice(0);
}
