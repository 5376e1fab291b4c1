// Makes the served folder of the page. Usage: node build.mjs PROGRAM_DIR
// XTERM_DIR SITE: the program (eqplot.js, eqplot.wasm) and xterm.js's files
// get names with a hash of their bytes, so they can be cached for good; the
// page's files name them so; the icons are drawn in the program's palette;
// and every file gets a brotli and a gzip copy beside it for the server.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, deflateSync, gzipSync } from 'node:zlib';

const [program, xterm, site] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));

// The palette of the program's screen, read from its own table.
const screenH = readFileSync(join(here, '../src/graphics/screen.h'), 'utf8');
const palette = screenH.match(/palette = \{([^}]*)\}/)[1].match(/0x[0-9A-Fa-f]{6}/g).map(Number);
if (palette.length !== 16) throw new Error('the palette in src/graphics/screen.h is not 16 colours');
const hex = (c) => `#${palette[c].toString(16).padStart(6, '0')}`;

// The icon: the axes in white, a line in light green and a circle in light
// red on black, as the figure view draws them; in units of a 32 x 32 square.
function iconLit(u, v) {
  if (Math.abs(u - 16) < 1.25 || Math.abs(v - 16) < 1.25) return 15;
  if (Math.abs(Math.hypot(u - 16, v - 16) - 10) < 1.25) return 12;
  if (Math.abs((32 - v) - (u * 1.5 - 4)) < 1.6) return 10;
  return 0;
}
const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect width="32" height="32" fill="${hex(0)}"/>
<path d="M16 0V32M0 16H32" stroke="${hex(15)}" stroke-width="2.5"/>
<circle cx="16" cy="16" r="10" fill="none" stroke="${hex(12)}" stroke-width="2.5"/>
<path d="M2.67 28L24 -4" stroke="${hex(10)}" stroke-width="2.5"/>
</svg>
`;

// PNG's checksum of a chunk.
function crc32(buf) {
  let c = ~0;
  for (const b of buf) {
    c ^= b;
    for (let k = 0; k < 8; k += 1) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
// A size x size PNG of the icon, one colour code per pixel from its centre.
function iconPng(size) {
  const raw = Buffer.alloc((size * 3 + 1) * size);
  for (let y = 0; y < size; y += 1) {
    raw[y * (size * 3 + 1)] = 0;  // no filter
    for (let x = 0; x < size; x += 1) {
      const c = palette[iconLit(((x + 0.5) * 32) / size, ((y + 0.5) * 32) / size)];
      raw.writeUIntBE(c, y * (size * 3 + 1) + 1 + x * 3, 3);
    }
  }
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body) >>> 0);
    return Buffer.concat([len, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;  // bits per sample
  ihdr[9] = 2;  // truecolour
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

rmSync(site, { recursive: true, force: true });
mkdirSync(site, { recursive: true });
const names = {};  // a source name to its served name
const put = (name, bytes, hashed) => {
  let served = name;
  if (hashed) {
    const h = createHash('sha256').update(bytes).digest('hex').slice(0, 12);
    served = `${basename(name, extname(name))}.${h}${extname(name)}`;
  }
  writeFileSync(join(site, served), bytes);
  names[name] = served;
};
const rename = (text) => text.replace(/\b(eqplot\.wasm|eqplot\.js|xterm\.js|xterm\.css|page\.js|page\.css|pointer\.js)\b/g,
  (n) => names[n] ?? n);

put('eqplot.wasm', readFileSync(join(program, 'eqplot.wasm')), true);
put('eqplot.js', rename(readFileSync(join(program, 'eqplot.js'), 'utf8')), true);
put('xterm.js', readFileSync(join(xterm, 'lib/xterm.js')), true);
put('xterm.css', readFileSync(join(xterm, 'css/xterm.css')), true);
put('page.css', readFileSync(join(here, 'page.css')), true);
put('page.js', rename(readFileSync(join(here, 'page.js'), 'utf8')), true);
put('pointer.js', readFileSync(join(here, 'pointer.js')), true);
put('icon.svg', svg, false);
put('icon-192.png', iconPng(192), false);
put('icon-512.png', iconPng(512), false);
put('manifest.webmanifest', readFileSync(join(here, 'manifest.webmanifest')), false);
put('index.html', rename(readFileSync(join(here, 'index.html'), 'utf8')), false);
// The service worker keeps every file of this build; its own bytes change
// with every hashed name, so the browser takes a new build's worker.
const kept = ['./', ...Object.values(names)];
const version = createHash('sha256').update(kept.join('\n')).digest('hex').slice(0, 12);
put('sw.js', readFileSync(join(here, 'sw.js'), 'utf8')
  .replace("'@FILES@'", JSON.stringify(kept)).replace('@VERSION@', version), false);

for (const f of readdirSync(site)) {
  if (f.endsWith('.png')) continue;  // already compressed
  const bytes = readFileSync(join(site, f));
  writeFileSync(join(site, `${f}.br`), brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }));
  writeFileSync(join(site, `${f}.gz`), gzipSync(bytes, { level: 9 }));
}
