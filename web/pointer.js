// The pointer over the page's canvas for eqplot's figure view: the mouse,
// a pen and touch through Pointer Events, the wheel, and a pinch of two
// touches, each turned into the program's pointer event (its kind, the pixel
// of the 640 x 480 screen under it or -1,-1 off the picture, an amount) and
// queued among the typed bytes in the order they came (eqweb.pushInput).
// Moves and pinch steps are merged: at most one enters the queue each
// animation frame, and one the program has not taken yet takes in the later
// ones, so a busy view draws once for all of them.
'use strict';

(() => {
  const canvas = document.getElementById('graphics');
  const width = 640;
  const height = 480;
  const kind = { press: 0, move: 1, release: 2, wheel: 3, pinch: 4 };  // the order of Pointer::Kind
  const unit = 65536;  // a pinch's scale of 1
  const notchPx = 100;  // the wheel's pixels a notch, as Chromium scrolls a mouse's notch

  // The screen pixel under a point of the page. The canvas's box is the
  // whole screen at any scale the page gave it (a whole factor, or the
  // picture shrunk for a phone) and wherever it centred it.
  const pixel = (cx, cy) => {
    const r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return [-1, -1];
    const x = Math.floor(((cx - r.left) * width) / r.width);
    const y = Math.floor(((cy - r.top) * height) / r.height);
    return x >= 0 && x < width && y >= 0 && y < height ? [x, y] : [-1, -1];
  };
  const event = (k, cx, cy, amount) => {
    const [x, y] = pixel(cx, cy);
    return { kind: k, x, y, amount, at: performance.now() };
  };

  // A pinch's scale kept to what the program's 32-bit amount holds.
  const clampScale = (s) => Math.min(Math.max(Math.round(s), 1), 0x7fffffff);
  const motion = (ev) => ev.kind === kind.move || ev.kind === kind.pinch;
  // Whether b may be taken into a, an event still waiting in the queue or
  // held back: a run of moves is its last position, a run of pinch steps
  // their product about the last centre, and notches of the wheel at one
  // pixel their sum.
  const mergeable = (a, b) => typeof a === 'object' && a !== null && a.kind === b.kind
    && (motion(b) || (b.kind === kind.wheel && a.x === b.x && a.y === b.y));
  const merge = (a, b) => {
    if (b.kind === kind.pinch) a.amount = clampScale((a.amount * b.amount) / unit);
    else if (b.kind === kind.wheel) a.amount += b.amount;
    else a.amount = b.amount;
    a.x = b.x;
    a.y = b.y;
  };

  let held = null;          // a move or pinch step kept back for the next frame
  let queuedThisFrame = false;
  let frameAsked = false;
  const put = (ev) => {
    const last = eqweb.lastInput();
    if (mergeable(last, ev)) merge(last, ev);
    else eqweb.pushInput(ev);
  };
  const release = () => {
    if (held === null) return;
    put(held);
    held = null;
  };
  const nextFrame = () => {
    frameAsked = false;
    queuedThisFrame = false;
    pinchStep();
    if (held !== null) {
      release();
      queuedThisFrame = true;
      askFrame();
    }
  };
  function askFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(nextFrame);
  }
  // A move or pinch step: into the queue at once when none went this frame.
  const queueMotion = (ev) => {
    if (held !== null && mergeable(held, ev)) { merge(held, ev); return; }
    const last = eqweb.lastInput();
    if (held === null && mergeable(last, ev)) { merge(last, ev); return; }
    if (held !== null || queuedThisFrame) {
      release();  // one of another kind goes first, in its order
      held = ev;
    } else {
      put(ev);
      queuedThisFrame = true;
    }
    askFrame();
  };
  // A press, a release or the wheel: in the queue at once, after what is held.
  const queueNow = (ev) => {
    release();
    put(ev);
  };

  // How long from the pointer's motion to its picture, for the tests: from
  // the first event of the motion the program took last to its present.
  let drawnFor = null;
  eqweb.stats.pointerToFrame = [];
  const takePointer = eqweb.takePointer;
  eqweb.takePointer = () => {
    const p = takePointer();
    // A move with no button down only tells what lies under it: no picture.
    if (p !== null) drawnFor = p.kind === kind.press || p.kind === kind.release || (p.kind === kind.move && p.amount === 0) ? null : p.at;
    return p;
  };
  const takeInput = eqweb.takeInput;
  eqweb.takeInput = (cap) => {
    const got = takeInput(cap);
    if (got.length > 0) drawnFor = null;  // a key's picture is the key's
    return got;
  };
  eqweb.presented = () => {
    if (drawnFor === null) return;
    eqweb.stats.pointerToFrame.push(performance.now() - drawnFor);
    drawnFor = null;
  };

  // DOM's buttons (1 left, 2 right, 4 middle) as the program's bits (1 left,
  // 2 middle, 4 right), and DOM's button number (0 left, 1 middle, 2 right)
  // as the program's (1, 2, 3); other buttons (back, forward) are none.
  const bits = (b) => (b & 1) | (b & 4 ? 2 : 0) | (b & 2 ? 4 : 0);
  const number = (b) => (b >= 0 && b <= 2 ? b + 1 : 0);
  const domBit = [1, 4, 2];

  // The touches down, by pointer id, at their last places on the page; the
  // first two make a pinch, the first alone drags.
  const touches = new Map();
  let spread = 0;        // the two fingers' distance at the last pinch step
  let pinchDue = false;  // the fingers moved since
  const firstTwo = () => [...touches.values()].slice(0, 2);
  const distance = ([a, b]) => Math.hypot(a.x - b.x, a.y - b.y);
  // The pinch of the fingers' moves since the last step, about their middle.
  function pinchStep() {
    if (!pinchDue) return;
    pinchDue = false;
    const two = firstTwo();
    if (two.length < 2) return;
    const now = distance(two);
    if (spread > 0 && now > 0 && now !== spread) {
      queueMotion(event(kind.pinch, (two[0].x + two[1].x) / 2, (two[0].y + two[1].y) / 2,
        clampScale((unit * now) / spread)));
    }
    spread = now;
  }

  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch') {
      if (touches.size >= 2) return;
      touches.set(e.pointerId, { x: e.clientX, y: e.clientY });
      canvas.setPointerCapture(e.pointerId);
      if (touches.size === 1) {
        queueNow(event(kind.press, e.clientX, e.clientY, 1));
      } else {
        // A second finger ends the first one's drag: the two pinch.
        const [a] = firstTwo();
        queueNow(event(kind.release, a.x, a.y, 1));
        spread = distance(firstTwo());
      }
      return;
    }
    const n = number(e.button);
    if (n === 0) return;
    canvas.setPointerCapture(e.pointerId);
    queueNow(event(kind.press, e.clientX, e.clientY, n));
  });

  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerType === 'touch') {
      const t = touches.get(e.pointerId);
      if (!t) return;
      t.x = e.clientX;
      t.y = e.clientY;
      if (touches.size === 1) {
        queueMotion(event(kind.move, t.x, t.y, 1));
        return;
      }
      // Each finger's move comes as an event of its own: the pinch is
      // taken from both once a frame, so that its centre is where the two
      // fingers are rather than where one has moved and the other not yet.
      pinchDue = true;
      askFrame();
      return;
    }
    // A second button pressed or let go while one is down comes as a move.
    const n = number(e.button);
    if (n !== 0) {
      const down = (e.buttons & domBit[e.button]) !== 0;
      queueNow(event(down ? kind.press : kind.release, e.clientX, e.clientY, n));
      return;
    }
    queueMotion(event(kind.move, e.clientX, e.clientY, bits(e.buttons)));
  });

  const lift = (e) => {
    if (e.pointerType === 'touch') {
      if (!touches.has(e.pointerId)) return;
      pinchStep();  // the fingers' last moves before one of them lifts
      touches.delete(e.pointerId);
      if (touches.size === 0) {
        queueNow(event(kind.release, e.clientX, e.clientY, 1));
      } else if (touches.size === 1) {
        // One finger left of a pinch drags on from where it is.
        const [a] = firstTwo();
        queueNow(event(kind.press, a.x, a.y, 1));
      }
      return;
    }
    const n = number(e.button);
    if (n !== 0) queueNow(event(kind.release, e.clientX, e.clientY, n));
  };
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
  // The mouse off the picture: the bar shows the camera again. A finger
  // that lifts leaves its readout there instead.
  canvas.addEventListener('pointerleave', (e) => {
    if (e.pointerType !== 'touch') queueMotion({ kind: kind.move, x: -1, y: -1, amount: bits(e.buttons), at: performance.now() });
  });
  // The right button drags as the others do, with no menu of the browser's.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // The wheel zooms the picture rather than scroll the page. Chromium gives
  // a trackpad's pinch as the wheel with Ctrl held: that is a pinch here. A
  // trackpad's small steps add up to whole notches.
  let wheelPx = 0;
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    const px = e.deltaY * (e.deltaMode === 1 ? 40 : e.deltaMode === 2 ? 800 : 1);
    if (e.ctrlKey) {
      if (px !== 0) queueMotion(event(kind.pinch, e.clientX, e.clientY, clampScale(unit * Math.exp(-px / notchPx))));
      return;
    }
    let notches = 0;
    if (Math.abs(px) >= notchPx / 2) {
      notches = -Math.sign(px) * Math.max(1, Math.round(Math.abs(px) / notchPx));  // a mouse's notch or more
      wheelPx = 0;
    } else {
      wheelPx += px;
      notches = -Math.trunc(wheelPx / notchPx);
      wheelPx += notches * notchPx;
    }
    if (notches !== 0) queueNow(event(kind.wheel, e.clientX, e.clientY, notches));
  }, { passive: false });
})();
