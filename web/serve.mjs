// The static server of the built page, on 127.0.0.1 only: sirv, serving the
// .br or .gz copy beside a file when the browser takes it, with ETags; the
// files with a hash in their names are cached for a year, the rest asked
// about every time. Usage: node serve.mjs FOLDER [--port N]; port 0 takes a
// free one. Prints the page's address once it listens.
import { createServer } from 'node:http';
import { resolve } from 'node:path';
import sirv from 'sirv';

const args = process.argv.slice(2);
const root = resolve(args[0] ?? '.');
const portAt = args.indexOf('--port');
const port = portAt >= 0 ? Number(args[portAt + 1]) : 8000;
const hashed = /\.[0-9a-f]{12}\.[a-z]+$/;

const files = sirv(root, {
  etag: true,
  brotli: true,
  gzip: true,
  extensions: [],
  setHeaders: (res, path) => {
    res.setHeader('Cache-Control', hashed.test(path) ? 'public, max-age=31536000, immutable' : 'no-cache');
    res.setHeader('X-Content-Type-Options', 'nosniff');
    if (path.endsWith('sw.js')) res.setHeader('Service-Worker-Allowed', '/');
  },
});

const server = createServer((req, res) => {
  // A path that is no valid %-escaped text names no file: refused here, as
  // the server goes on with the next request.
  try {
    decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  } catch {
    res.writeHead(400, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Bad request\n');
    return;
  }
  if (req.url === '/' || req.url.startsWith('/?')) req.url = '/index.html' + req.url.slice(1);
  files(req, res);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`eqplot's page: http://127.0.0.1:${server.address().port}/`);
});
