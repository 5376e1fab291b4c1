// The page side of eqplot's web back end: the terminal emulator, the typed
// bytes waiting for the program, the canvas, the tone, the store in
// IndexedDB with its buttons, the one-writer lock across tabs, and the
// page's own messages. The program (eqplot.js) calls the methods of eqweb;
// the tests read its output and counters.
'use strict';

// The program is fetched and compiled from the start, while the terminal is
// made: compiling streams on threads of its own. The page has no preload
// to start it sooner: on a phone's link the program's bytes would take the
// first paint's bandwidth. Its failure is told once the program asks for it.
const eqwasm = (async () => {
  const got = await fetch('eqplot.wasm', { credentials: 'same-origin' });
  if (!got.ok) throw new Error(`HTTP ${got.status}`);
  return WebAssembly.compileStreaming(got);
})();
eqwasm.catch(() => {});

const eqweb = (() => {
  const width = 640;
  const height = 480;
  const store = '/store/eqns.dat';
  const undoFile = '/store/eqns.dat.undo';  // the name the native programs keep for undo
  const lockName = 'eqplot eqns.dat';        // held by the tab whose program owns the store
  const syncName = 'eqplot eqns.dat sync';   // held while one tab reads or writes IndexedDB
  const bigLoad = 1 << 20;                   // a store this large is asked about first
  const $ = (id) => document.getElementById(id);
  const termEl = $('term');
  const canvas = $('graphics');
  const viewEl = $('view');
  const barEl = $('bar');
  const keysEl = $('keys');
  const statusEl = $('status');
  const viewStatusEl = $('view-status');
  const gc = canvas.getContext('2d', { alpha: false });
  const fonts = 'DejaVu Sans Mono, Liberation Mono, monospace';
  // The terminal's font: as large as lets its 80 columns fit the page's
  // width, up to 20 px, and never below 12 px, where the page scrolls
  // instead. Measured before the terminal opens, so that it lays itself out
  // once: a change of size later redoes all of its measuring and rows.
  const room = () => document.documentElement.clientWidth - 4;
  const fontFor = () => {
    const probe = document.createElement('canvas').getContext('2d');
    probe.font = `100px ${fonts}`;
    const per = probe.measureText('0'.repeat(80)).width / 100;  // 80 cells at 1 px
    return Math.max(12, Math.min(20, Math.floor(room() / per)));
  };
  const term = new Terminal({
    cols: 80, rows: 25, convertEol: true, scrollback: 1000, cursorBlink: true,
    fontFamily: fonts, fontSize: fontFor(), screenReaderMode: true,
  });
  term.open(termEl);

  term.focus();

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let input = [];        // typed bytes (UTF-8) not yet taken by the program
  let wakeInput = null;  // resolves the program's wait for bytes
  let idle = false;      // the program waits for a key: the store may change under it
  let later = [];        // store changes that wait for that
  let osc = null;
  let audio = null;
  let stamp = 0;         // the last modification time given to a synced file
  let FSref = null;
  let stopped = null;    // why the program is to end before its user ends it
  let releaseLock = null;
  let lockId = null;     // the lock manager's id of this tab while it holds the lock

  const self = {
    output: '',          // everything written to the terminal, for the tests
    tones: [],           // the frequencies the tone started at
    // menuAt: when the menu's prompt was written, from the page's start;
    // keyToFrame: from a key typed to its picture on the canvas; drawn: from
    // the program taking that key to its picture reaching present, the
    // redraw itself; turns: when the page got a turn during a redraw.
    stats: { menuAt: null, presents: 0, lastKeyAt: null, keyTakenAt: null, keyToFrame: [], drawn: [], turns: 0 },
    sounding: () => osc !== null,
    stopped: () => stopped !== null,
    ended: null,
  };

  const say = (text) => { statusEl.textContent = text; };
  // After a button's work the terminal takes the keyboard back.
  const done = (text) => {
    say(text);
    if (self.ended === null) term.focus();
  };
  const show = (el, on) => { el.hidden = !on; };
  const buttons = ['download', 'load-button', 'undo'].map($);
  const enable = (on) => { for (const b of buttons) b.disabled = !on; };

  // The page's word that the program is on its way, until it speaks or fails.
  const started = () => $('starting')?.remove();

  // A failure that keeps the program from running: said in the page, not in
  // the terminal, with the way to try again.
  self.fail = (text) => {
    if (self.ended !== null) return;
    self.ended = -1;
    started();
    enable(false);
    $('ended-text').textContent = text;
    show($('ended'), true);
    say(text);
    $('restart').focus();
  };

  const typed = (data) => {
    self.stats.lastKeyAt = performance.now();
    for (const b of encoder.encode(data)) input.push(b);
    if (wakeInput) wakeInput(1);
  };
  term.onData(typed);
  // Tab and Shift+Tab move the focus on through the page, as everywhere on
  // the web; no dialog of the program takes a Tab. ESC is sent here, as the
  // terminal sends it, since its screen-reader mode takes ESC for itself.
  const plain = (e) => !e.ctrlKey && !e.altKey && !e.metaKey;
  term.attachCustomKeyEventHandler((e) => {
    if (e.key === 'Tab' && plain(e)) return false;
    if (e.key === 'Escape' && plain(e) && !e.shiftKey) {
      if (e.type === 'keydown') typed('\x1b');
      e.preventDefault();
      return false;
    }
    return true;
  });
  // A click on the picture leaves the keyboard with the terminal.
  canvas.addEventListener('mousedown', (e) => { e.preventDefault(); term.focus(); });

  // The keys a phone's keyboard lacks, each sending what the physical key
  // sends through the terminal.
  const touch = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  show(keysEl, touch);
  for (const b of keysEl.querySelectorAll('button')) {
    const seq = b.dataset.seq.replace(/\\e/g, '\x1b').replace(/\\r/g, '\r');
    b.addEventListener('pointerdown', (e) => e.preventDefault());  // the focus stays where it is
    b.addEventListener('click', () => typed(seq));
  }

  self.write = (bytes) => {
    started();
    term.write(bytes);
    self.output += decoder.decode(bytes, { stream: true });
    if (self.stats.menuAt === null && self.output.includes('Enter Your Choice')) {
      self.stats.menuAt = performance.now();
      enable(true);
    }
  };

  // What the terminal shows now, one string per row.
  self.screenText = () => {
    const b = term.buffer.active;
    const rows = [];
    for (let i = 0; i < b.length; i += 1) rows.push(b.getLine(i).translateToString(true));
    return rows;
  };

  self.waitInput = async (ms) => {
    while (later.length > 0) await later.shift()();
    if (stopped) return 2;
    if (input.length > 0) return 1;
    return new Promise((resolve) => {
      let timer = null;
      idle = true;
      wakeInput = (v) => {
        wakeInput = null;
        idle = false;
        if (timer !== null) clearTimeout(timer);
        resolve(v);
      };
      if (ms >= 0) timer = setTimeout(() => wakeInput(0), ms);
    });
  };

  // Typed bytes up to the first pointer event (an object among them, queued
  // by pointer.js through pushInput), which takePointer then hands over.
  self.takeInput = (cap) => {
    let n = 0;
    while (n < cap && n < input.length && typeof input[n] === 'number') n += 1;
    if (n > 0 && self.stats.lastKeyAt !== null) self.stats.keyTakenAt = performance.now();
    const got = Uint8Array.from(input.slice(0, n));
    input = input.slice(n);
    return got;
  };
  self.takePointer = () => (input.length > 0 && typeof input[0] === 'object' ? input.shift() : null);
  self.pushInput = (item) => {
    input.push(item);
    if (wakeInput) wakeInput(1);
  };
  self.lastInput = () => input.at(-1);  // an event not taken yet may still be merged into

  // A turn for the page in a long redraw: it ends with a message through a
  // channel sent from the next frame's callback, so the frame (its paint of
  // the progress) comes first and the program goes on without a timer's
  // delay. A hidden tab has no frames: there the message is sent at once.
  // Each message names its turn, and only the turn that waits takes it: a
  // tab hidden with no turn waiting (one behind another tab, or unloading)
  // sends one for nobody, and a frame that comes after its turn ended by
  // the tab's hiding must not end the next turn before that one's frame.
  const channel = new MessageChannel();
  let turnDone = null;  // ends the turn that waits; null while none does
  let turnNo = 0;       // the number of the last turn begun
  channel.port1.onmessage = (e) => {
    if (e.data !== turnNo || turnDone === null) return;
    const done = turnDone;
    turnDone = null;
    done();
  };
  self.turn = () => new Promise((resolve) => {
    self.stats.turns += 1;
    turnNo += 1;
    const n = turnNo;
    turnDone = resolve;
    if (document.hidden) channel.port2.postMessage(n);
    else requestAnimationFrame(() => channel.port2.postMessage(n));
  });
  // A tab hidden while its turn waits for a frame gets none: it goes on.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && turnDone !== null) channel.port2.postMessage(turnNo);
  });

  // The terminal's cells may round to a little more than the probe's
  // measure: then a size smaller, until the 80 columns fit.
  const fitFont = () => {
    let size = fontFor();
    if (term.options.fontSize !== size) term.options.fontSize = size;
    const screen = termEl.querySelector('.xterm-screen');
    while (size > 12 && screen && screen.offsetWidth > room()) {
      size -= 1;
      term.options.fontSize = size;
    }
  };

  // The room for the picture, in device pixels: the window below the bar
  // and above the key bar.
  const dpr = () => window.devicePixelRatio || 1;
  self.room = () => {
    const top = barEl.offsetHeight;
    const bottom = keysEl.hidden ? 0 : keysEl.offsetHeight;
    return {
      w: Math.floor(document.documentElement.clientWidth * dpr()),
      h: Math.floor((window.innerHeight - top - bottom) * dpr()),
    };
  };
  // The canvas at the largest whole factor of the screen that fits, else at
  // the size the program shrank it to; centred in its room. A dense screen
  // (a phone at 3 device pixels a CSS pixel) whose whole factor would show
  // the picture smaller than its CSS size gets as wide as fits instead:
  // each pixel one or two device pixels, so none vanishes.
  const place = () => {
    viewEl.style.top = `${barEl.offsetHeight}px`;
    viewEl.style.bottom = keysEl.hidden ? '0' : `${keysEl.offsetHeight}px`;
    const r = self.room();
    const fit = Math.min(r.w / width, r.h / height);
    const k = Math.floor(fit);
    let scale = 1 / dpr();
    if (k >= dpr()) scale = k / dpr();
    else if (fit >= 1) scale = fit / dpr();
    canvas.style.width = `${canvas.width * scale}px`;
    canvas.style.height = `${canvas.height * scale}px`;
  };
  let placedFor = null;
  new ResizeObserver(() => place()).observe(barEl);  // a bar that wraps moves the room
  window.addEventListener('resize', () => {
    fitFont();
    place();
    placedFor = null;
  });
  fitFont();

  self.graphics = (on) => {
    if (on) {
      canvas.width = width;
      canvas.height = height;
      gc.fillRect(0, 0, width, height);  // black, as a new screen is
    }
    show(viewEl, on);
    if (!on) viewStatusEl.textContent = '';
    place();
    term.focus();
  };

  self.present = (rgba, w, h) => {
    if (self.stats.keyTakenAt !== null) {
      self.stats.drawn.push(performance.now() - self.stats.keyTakenAt);
      self.stats.keyTakenAt = null;
    }
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    if (placedFor !== `${w}x${h}`) { place(); placedFor = `${w}x${h}`; }
    gc.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
    self.stats.presents += 1;
    self.presented?.();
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

  // IndexedDB is read and written by one tab at a time, so that a tab that
  // takes the store over reads it only after the other's last write.
  // Together with the store's lock this is why no change re-reads IndexedDB
  // first: only the lock's holder writes (writeThrough asks the lock
  // manager, under this same lock, just before it writes), and a tab reads
  // IndexedDB when it gets the lock, after the last write of the tab before;
  // so the holder's files are always IndexedDB's plus its own changes, and a
  // re-read would give back what it has.
  const synced = (fn) => (navigator.locks ? navigator.locks.request(syncName, fn) : fn());
  const syncfs = (FS, populate) => new Promise((resolve) => {
    FS.syncfs(populate, (err) => resolve(err ? err : null));
  });

  // Whether this tab still holds the store's lock: the lock manager's word,
  // not this tab's, which may not have heard of a takeover yet.
  const holding = async () => {
    if (!navigator.locks) return true;
    if (stopped) return false;
    const q = await navigator.locks.query();
    return q.held.some((l) => l.name === lockName && l.clientId === lockId);
  };

  // Takes the store's lock, with steal taking it from the tab that has it;
  // false when another tab has it and steal is not asked.
  const lock = (steal) => new Promise((resolve) => {
    if (!navigator.locks) { resolve(true); return; }
    let granted = false;
    // A tab just reloaded or closed lets go of the lock a moment late: a
    // short wait tells that from a tab that keeps it.
    const opts = steal ? { steal: true } : { signal: AbortSignal.timeout(1500) };
    navigator.locks.request(lockName, opts, async () => {
      const q = await navigator.locks.query();
      lockId = q.held.find((h) => h.name === lockName)?.clientId ?? null;
      granted = true;
      resolve(true);
      return new Promise((done) => { releaseLock = done; });
    }).catch(() => {
      if (!granted) { resolve(false); return; }  // the wait ran out: another tab has it
      // Another tab took the store: the program ends at its next key wait.
      if (self.ended !== null) return;
      stopped = 'Another tab took eqns.dat over: eqplot has ended here.';
      say(stopped);
      if (wakeInput) wakeInput(2);
    });
  });

  // Asks, in the terminal and with a button, to take over a store that
  // another tab holds; resolves once this tab has it.
  const takeOver = () => new Promise((resolve) => {
    self.write(encoder.encode('\r\nData File eqns.dat is in use by another eqplot in another tab of this browser\r\n'
      + 'Take it over here with the button above; the other tab then ends its eqplot.\r\n'));
    const b = $('takeover');
    show(b, true);
    b.focus();
    say('eqns.dat is in use in another tab.');
    b.onclick = async () => {
      show(b, false);
      await lock(true);
      self.write(encoder.encode('\x1b[H\x1b[2J'));
      say('Took eqns.dat over from the other tab.');
      term.focus();
      resolve();
    };
  });

  self.openStore = async (FS, IDBFS) => {
    FSref = FS;
    FS.mkdir('/store');
    FS.mount(IDBFS, {}, '/store');
    if (!(await lock(false))) await takeOver();
    const err = await synced(() => syncfs(FS, true));
    if (err) say(`This browser's storage could not be read: ${err}`);
    FS.chdir('/store');
  };

  // Gives a file a time of its own: IndexedDB takes a file whose time
  // differs from the one it has, even two writes within a millisecond.
  const touchNode = (node) => {
    stamp = Math.max(Date.now(), stamp + 1);
    node.timestamp = stamp;
  };
  // Writes the store through to IndexedDB while this tab holds it; -1 once
  // another tab has taken it, so that nothing is reported kept that is not.
  const writeThrough = (FS) => synced(async () => {
    if (!(await holding())) return -1;
    return (await syncfs(FS, false)) ? -1 : 0;
  });

  // fsync: what was written reaches IndexedDB before the program goes on.
  self.persist = async (FS, fd) => {
    try {
      touchNode(FS.getStream(fd).node);
    } catch (e) { /* not an open file: the sync below still runs */ }
    return writeThrough(FS);
  };

  const readFile = (path) => {
    try {
      return FSref.readFile(path);
    } catch (e) {
      return null;
    }
  };
  // Puts bytes into the file at path, the same file the program has open.
  const putFile = (path, bytes) => {
    FSref.writeFile(path, bytes);
    touchNode(FSref.lookupPath(path).node);
  };
  self.storeBytes = () => readFile(store);

  // Runs a change of the store once the program waits for a key, never in
  // the middle of its reading or writing it.
  const whenIdle = (fn) => new Promise((resolve) => {
    const run = async () => resolve(await fn());
    if (idle) run(); else later.push(run);
  });

  // What is wrong with bytes as a store, told by the program's own check of
  // records; '' when they load as they are.
  self.checkStore = (bytes) => {
    const M = Module;
    const at = M._malloc(bytes.length + 1);
    const out = M._malloc(1024);
    M.HEAPU8.set(bytes, at);
    const n = M._eqweb_store_problem(at, bytes.length, out, 1024);
    const why = n > 0 ? M.UTF8ToString(out, n) : '';
    M._free(at);
    M._free(out);
    return why;
  };

  const records = (n) => `${n / 207} record${n === 207 ? '' : 's'}`;

  $('download').addEventListener('click', () => {
    const bytes = self.storeBytes();
    if (bytes === null) { done('There is no eqns.dat here yet.'); return; }
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'eqns.dat';
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    done(`Downloaded eqns.dat: ${bytes.length} bytes.`);
  });

  $('load-button').addEventListener('click', () => $('load').click());
  $('load').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !FSref || self.ended !== null) return;
    if (file.size > bigLoad && !window.confirm(`${file.name} is ${(file.size / bigLoad).toFixed(1)} MB, `
      + 'far larger than a store of equations. Load it anyway?')) {
      done(`Not loaded: ${file.name}.`);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const why = self.checkStore(bytes);
    if (why) { done(`Not loaded: ${file.name}: ${why}.`); return; }
    const err = await whenIdle(() => {
      putFile(undoFile, readFile(store) ?? new Uint8Array(0));
      putFile(store, bytes);
      return writeThrough(FSref);
    });
    done(err ? `Loaded ${file.name} but it could not be kept in this browser.`
      : `Loaded ${file.name} as eqns.dat: ${bytes.length} bytes, ${records(bytes.length)}. Undo brings back the one before.`);
  });

  // Undo swaps the store and the one kept before its last replacement, so a
  // second Undo brings the replacement back.
  $('undo').addEventListener('click', async () => {
    if (!FSref || self.ended !== null) return;
    const said = await whenIdle(async () => {
      const old = readFile(undoFile);
      if (old === null) return 'There is nothing to undo.';
      const now = readFile(store) ?? new Uint8Array(0);
      putFile(store, old);
      putFile(undoFile, now);
      if (await writeThrough(FSref)) return 'Undone, but it could not be kept in this browser.';
      return `Undone: eqns.dat is as it was, ${old.length} bytes, ${records(old.length - (old.length % 207))}. Undo again to redo.`;
    });
    done(said);
  });

  $('restart').addEventListener('click', () => window.location.reload());

  self.finish = (status) => {
    if (self.ended !== null) return;
    self.ended = status;
    if (releaseLock) releaseLock();
    enable(false);
    const text = stopped ?? 'eqplot has ended.';
    say(text);
    $('ended-text').textContent = text;
    show($('ended'), true);
    $('restart').focus();
  };
  return self;
})();

var Module = {  // eslint-disable-line no-var
  print: (s) => console.log(s),
  printErr: (s) => console.warn(s),
  // The program's bytes are fetched and compiled here rather than by
  // eqplot.js, whose own fetch leaves a failed request unanswered: any
  // failure of either is said in the page, never as a dead terminal.
  instantiateWasm: (imports, receive) => {
    const start = async () => {
      const module = await eqwasm;
      return { module, instance: await WebAssembly.instantiate(module, imports) };
    };
    start().then((r) => receive(r.instance, r.module), (e) => {
      console.warn(`eqplot.wasm: ${e}`);
      eqweb.fail('eqplot could not start: its WebAssembly program could not be fetched or compiled.');
    });
    return {};  // the exports come through receive
  },
  onAbort: () => eqweb.fail('eqplot stopped: its program failed in this browser.'),
};
