// The page side of eqplot's web back end: the terminal emulator, the typed
// bytes waiting for the program, the canvas, the tone, and the store in
// IndexedDB with its download and load buttons. The program (eqplot.js)
// calls the methods of eqweb; the tests read its output and counters.
'use strict';

const eqweb = (() => {
  const width = 640;
  const height = 480;
  const termEl = document.getElementById('term');
  const canvas = document.getElementById('graphics');
  const screenEl = document.getElementById('screen');
  const statusEl = document.getElementById('status');
  const viewStatusEl = document.getElementById('view-status');
  const gc = canvas.getContext('2d', { alpha: false });
  const term = new Terminal({
    cols: 80, rows: 25, convertEol: true, scrollback: 1000, cursorBlink: true,
    fontFamily: 'DejaVu Sans Mono, Liberation Mono, monospace', fontSize: 16,
  });
  term.open(termEl);
  term.focus();

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let input = [];        // typed bytes (UTF-8) not yet taken by the program
  let wakeInput = null;  // resolves the program's wait for bytes
  let osc = null;
  let audio = null;
  let stamp = 0;         // the last modification time given to a synced file
  let FSref = null;

  const self = {
    output: '',          // everything written to the terminal, for the tests
    tones: [],           // the frequencies the tone started at
    // menuAt: when the menu's prompt was written, from the page's start;
    // keyToFrame: from a key typed to its picture on the canvas; drawn: from
    // the program taking that key to its picture reaching present, the
    // redraw itself.
    stats: { menuAt: null, presents: 0, lastKeyAt: null, keyTakenAt: null, keyToFrame: [], drawn: [] },
    sounding: () => osc !== null,
    ended: null,
  };

  const say = (text) => { statusEl.textContent = text; };

  term.onData((data) => {
    self.stats.lastKeyAt = performance.now();
    for (const b of encoder.encode(data)) input.push(b);
    if (wakeInput) wakeInput(1);
  });
  // A click on the picture leaves the keyboard with the terminal.
  canvas.addEventListener('mousedown', (e) => { e.preventDefault(); term.focus(); });

  self.write = (bytes) => {
    term.write(bytes);
    self.output += decoder.decode(bytes, { stream: true });
    if (self.stats.menuAt === null && self.output.includes('Enter Your Choice')) {
      self.stats.menuAt = performance.now();
    }
  };

  // What the terminal shows now, one string per row.
  self.screenText = () => {
    const b = term.buffer.active;
    const rows = [];
    for (let i = 0; i < b.length; i += 1) rows.push(b.getLine(i).translateToString(true));
    return rows;
  };

  self.waitInput = (ms) => new Promise((resolve) => {
    if (input.length > 0) { resolve(1); return; }
    let timer = null;
    wakeInput = (v) => {
      wakeInput = null;
      if (timer !== null) clearTimeout(timer);
      resolve(v);
    };
    if (ms >= 0) timer = setTimeout(() => wakeInput(0), ms);
  });

  self.takeInput = (cap) => {
    if (self.stats.lastKeyAt !== null) self.stats.keyTakenAt = performance.now();
    const got = Uint8Array.from(input.slice(0, cap));
    input = input.slice(got.length);
    return got;
  };

  // The largest whole factor by which the screen fits the window, at least 1.
  const scale = () => Math.max(1, Math.min(Math.floor(window.innerWidth / width),
    Math.floor((window.innerHeight - screenEl.offsetTop) / height)));
  const place = () => {
    const k = scale();
    canvas.style.width = `${width * k}px`;
    canvas.style.height = `${height * k}px`;
    screenEl.style.minWidth = canvas.hidden ? '' : canvas.style.width;
    screenEl.style.minHeight = canvas.hidden ? '' : canvas.style.height;
  };
  window.addEventListener('resize', place);

  self.graphics = (on) => {
    if (on) gc.fillRect(0, 0, width, height);  // black, as a new screen is
    canvas.hidden = !on;
    if (!on) viewStatusEl.textContent = '';
    place();
    term.focus();
  };

  self.present = (rgba) => {
    if (self.stats.keyTakenAt !== null) {
      self.stats.drawn.push(performance.now() - self.stats.keyTakenAt);
      self.stats.keyTakenAt = null;
    }
    gc.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    self.stats.presents += 1;
    if (self.stats.lastKeyAt !== null) {
      self.stats.keyToFrame.push(performance.now() - self.stats.lastKeyAt);
      self.stats.lastKeyAt = null;
    }
  };

  // The camera, the step and the keys while the view shows.
  self.viewStatus = (text) => { viewStatusEl.textContent = text; };

  self.sound = (hz) => {
    self.nosound();
    if (!audio) audio = new AudioContext();
    audio.resume();
    osc = audio.createOscillator();
    osc.type = 'square';
    osc.frequency.value = hz;
    const gain = audio.createGain();
    gain.gain.value = 0.05;  // a square wave at full scale is harsh
    osc.connect(gain).connect(audio.destination);
    osc.start();
    self.tones.push(osc.frequency.value);
  };
  self.nosound = () => {
    if (!osc) return;
    osc.stop();
    osc.disconnect();
    osc = null;
  };

  const syncfs = (FS, populate) => new Promise((resolve) => {
    FS.syncfs(populate, (err) => resolve(err ? err : null));
  });

  self.openStore = async (FS, IDBFS) => {
    FSref = FS;
    FS.mkdir('/store');
    FS.mount(IDBFS, {}, '/store');
    const err = await syncfs(FS, true);
    if (err) say(`This browser's storage could not be read: ${err}`);
    FS.chdir('/store');
  };

  // fsync: what was written reaches IndexedDB before the program goes on.
  // IndexedDB takes a file whose time differs from the one it has, so every
  // synced file gets a time of its own, even two writes within a millisecond.
  self.persist = async (FS, fd) => {
    try {
      const node = FS.getStream(fd).node;
      stamp = Math.max(Date.now(), stamp + 1);
      node.timestamp = stamp;
    } catch (e) { /* not an open file: the sync below still runs */ }
    return (await syncfs(FS, false)) ? -1 : 0;
  };

  self.storeBytes = () => {
    try {
      return FSref.readFile('/store/eqns.dat');
    } catch (e) {
      return null;
    }
  };

  document.getElementById('download').addEventListener('click', () => {
    const bytes = self.storeBytes();
    if (bytes === null) { say('There is no eqns.dat here yet.'); term.focus(); return; }
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'eqns.dat';
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    say(`Downloaded eqns.dat: ${bytes.length} bytes.`);
    term.focus();
  });

  document.getElementById('load').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !FSref) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    FSref.writeFile('/store/eqns.dat', bytes);
    const err = await syncfs(FSref, false);
    say(err ? `Loaded ${file.name} but it could not be kept in this browser: ${err}`
      : `Loaded ${file.name} as eqns.dat: ${bytes.length} bytes.`);
    term.focus();
  });

  self.finish = (status) => {
    self.ended = status;
    say('eqplot has ended. Reload the page to start it again.');
  };
  return self;
})();

var Module = {  // eslint-disable-line no-var
  print: (s) => console.log(s),
  printErr: (s) => console.warn(s),
  onAbort: (what) => eqweb.write(new TextEncoder().encode(`\r\neqplot stopped: ${what}\r\n`)),
};
