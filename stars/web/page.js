// The page's end of the program: the program runs in a worker (start.js,
// which runs stars.js) that draws on this page's canvas, handed over to it,
// and takes the keys from this page's messages (platform/web/web_bridge.js
// tells them). The page keeps the browser's own keys, sizes the picture by
// whole device pixels and says on the page why the program could not start.
"use strict";
// (Top-level names, not a closure: the tests reach `program` from the page.)
const stage = document.getElementById("stage");
const room = document.getElementById("room");
const status = document.getElementById("status");
const fullScreenButton = document.getElementById("fullscreen");
const saveButton = document.getElementById("save");
const againButton = document.getElementById("again");
const touchButtons = [...document.querySelectorAll("#touch button")];
document.getElementById("stuck").remove();

const SERVE_HINT = "serve the folder, e.g. bash scripts/web --serve, and open its address";
// No first picture this long after the start: the program did not start.
const START_TIMEOUT_MS = 10000;

let canvas = document.getElementById("screen");
let program = null;
// The canvas starts 1 pixel wide: the program's first picture widens it to
// 320, and the worker's {width} message then tells the page it runs.
let pictureWidth = 320;
let started = false;   // the first picture came
let failed = false;
let startTimer = 0;
let savedPictures = 0;

function setStatus(text, failure) {
  status.textContent = text;
  status.classList.toggle("failed", Boolean(failure));
}

// The buttons that act on the program: usable only while it runs, and
// saying why not otherwise.
function enableControls(reason) {
  for (const button of [saveButton, ...touchButtons]) {
    button.disabled = Boolean(reason);
    button.title = reason || "";
  }
}

function fail(text) {
  if (failed) {
    return;
  }
  failed = true;
  clearTimeout(startTimer);
  setStatus(text, true);
  enableControls("The program is not running: " + text);
  fullScreenButton.disabled = true;
  fullScreenButton.title = saveButton.title;
  if (program) {
    program.terminate();
    program = null;
  }
}

// The smallest WebAssembly module: compiling it tells whether this page's
// Content-Security-Policy allows WebAssembly at all.
const EMPTY_MODULE = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
const CSP_TEXT = "The site's Content-Security-Policy refuses WebAssembly: " +
    "add 'wasm-unsafe-eval' to its script-src.";

// What kept the program from starting, told from the files the site serves;
// `detail` is the worker's own word, if any.
async function diagnose(detail) {
  if (/Content.Security.Policy|unsafe-eval|wasm-eval/i.test(detail || "")) {
    return CSP_TEXT;
  }
  for (const name of ["stars.js", "stars.wasm"]) {
    let answer = null;
    try {
      answer = await fetch(name, {method: "HEAD", cache: "no-store"});
    } catch (error) {
      // no answer at all: told below
    }
    if (!answer || !answer.ok) {
      return name + " is missing from the site (" +
          (answer ? "HTTP " + answer.status : "no answer") +
          "): copy the whole built folder to the server.";
    }
  }
  try {
    const bytes = await (await fetch("stars.wasm", {cache: "no-store"})).arrayBuffer();
    if (!WebAssembly.validate(bytes)) {
      return "stars.wasm is damaged or cut short (" + bytes.byteLength +
          " bytes): copy it to the server again.";
    }
  } catch (error) {
    // told below
  }
  try {
    await WebAssembly.compile(EMPTY_MODULE);
  } catch (error) {
    return CSP_TEXT;
  }
  return "The program failed" + (detail ? " (" + detail + ")" : "") +
      ": reload the page; the browser's console may tell more.";
}

function failWithDiagnosis(detail) {
  if (failed) {
    return;
  }
  clearTimeout(startTimer);
  setStatus("The program did not start; looking for the reason…", true);
  diagnose(detail).then(fail, () => fail("The program failed: reload the page."));
}

// -- the picture's size --------------------------------------------------
//
// The picture (320 or 640 by 200) is shown with every column `a` and every
// row `b` device pixels, both whole numbers, so that no column or row is
// wider than another. Its shape then is (width·a):(200·b); the PC showed it
// at 4:3, which whole pixels give exactly only from 1600 x 1200 device
// pixels on (a = 5, b = 6). The rule: of the sizes that fit the room with a
// shape between 6:5 and 16:10, take the one nearest 4:3 among those at
// least 80% as wide as the widest. A room too small for one device pixel a
// column gets the picture at 4:3, smoothed (columns would go missing).
//
// In full screen the picture is 4:3 whatever the screen: the worker draws
// it with each pixel a whole a x b block, as large as fits, and the page
// smooths that to 4:3 (the blocks' edges blur by one device pixel at most).
// In a page that copy would cost the tab more at every frame than the whole
// rest of the picture's way to the screen, so only full screen has it.
function pictureSize(width, roomWidth, roomHeight) {
  const fitting = [];
  for (let a = 1; width * a <= roomWidth; a++) {
    for (let b = 1; 200 * b <= roomHeight; b++) {
      const shape = (width * a) / (200 * b);
      if (shape >= 1.2 - 1e-9 && shape <= 1.6 + 1e-9) {
        fitting.push({a, b, shape});
      }
    }
  }
  if (fitting.length === 0) {
    return null;
  }
  const widest = Math.max(...fitting.map(size => size.a));
  const large = fitting.filter(size => size.a >= 0.8 * widest);
  const error = size => Math.abs(Math.log(size.shape / (4 / 3)));
  large.sort((p, q) => error(p) - error(q) || q.a * q.b - p.a * p.b);
  return large[0];
}

// Whole-pixel shapes within this of 4:3 need no smoothing.
const SHAPE_TOLERANCE = 0.01;
let screenScale = {a: 1, b: 1};

function setScreenScale(a, b) {
  if (a !== screenScale.a || b !== screenScale.b) {
    screenScale = {a, b};
    send({scale: screenScale});
  }
}

function fitPicture() {
  const ratio = devicePixelRatio || 1;
  const roomWidth = Math.floor(room.clientWidth * ratio + 1e-6);
  const roomHeight = Math.floor(room.clientHeight * ratio + 1e-6);
  const size = pictureSize(pictureWidth, roomWidth, roomHeight);
  const exact = size &&
      Math.abs((pictureWidth * size.a) / (200 * size.b) / (4 / 3) - 1) <= SHAPE_TOLERANCE;
  if (document.fullscreenElement && !exact && roomWidth >= pictureWidth && roomHeight >= 200) {
    // The largest 4:3 box in device pixels, the blocks the largest within it.
    const boxWidth = Math.min(roomWidth, Math.floor((roomHeight * 4) / 3));
    const boxHeight = Math.floor((boxWidth * 3) / 4);
    setScreenScale(Math.floor(boxWidth / pictureWidth), Math.floor(boxHeight / 200));
    canvas.style.width = boxWidth / ratio + "px";
    canvas.style.height = boxHeight / ratio + "px";
    canvas.style.imageRendering = "auto";
    return;
  }
  setScreenScale(1, 1);
  if (size) {
    canvas.style.width = (pictureWidth * size.a) / ratio + "px";
    canvas.style.height = (200 * size.b) / ratio + "px";
    canvas.style.imageRendering = "pixelated";
  } else {
    const cssWidth = Math.max(1, Math.min(room.clientWidth, (room.clientHeight * 4) / 3));
    canvas.style.width = cssWidth + "px";
    canvas.style.height = (cssWidth * 3) / 4 + "px";
    canvas.style.imageRendering = "auto";
  }
}
new ResizeObserver(fitPicture).observe(room);
window.addEventListener("resize", fitPicture);  // zoom changes devicePixelRatio
document.addEventListener("fullscreenchange", fitPicture);

// -- the program -----------------------------------------------------------

function send(message) {
  if (program) {
    program.postMessage(message);
  }
}

// The picture exactly as the canvas holds it, one pixel a screen pixel:
// stars-0001.png, stars-0002.png, ... within the page's life.
function download(picture) {
  savedPictures += 1;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(picture);
  link.download = "stars-" + String(savedPictures).padStart(4, "0") + ".png";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function startTimeout() {
  clearTimeout(startTimer);
  startTimer = setTimeout(() => failWithDiagnosis(""), START_TIMEOUT_MS);
}

function onMessage(event) {
  const data = event.data || {};
  if (data.failed) {
    failWithDiagnosis(data.failed);
  } else if (data.picture) {
    download(data.picture);
  } else if (data.status) {
    setStatus(data.status);
    if (data.status === "The run has ended.") {
      againButton.hidden = false;
      enableControls("The run has ended.");
      saveButton.disabled = false;
      saveButton.title = "";
    }
  } else if (data.width) {
    // The first picture sets the canvas's width: the program runs.
    if (!started) {
      started = true;
      clearTimeout(startTimer);
      setStatus("");
      enableControls("");
    }
    pictureWidth = data.width;
    fitPicture();
  }
}

function start() {
  started = false;
  setStatus("Loading…");
  enableControls("The program is loading.");
  againButton.hidden = true;
  try {
    program = new Worker("start.js");
  } catch (error) {
    fail("The browser refused to start the program's worker (" + error.message + "): " +
         SERVE_HINT + ".");
    return;
  }
  const offscreen = canvas.transferControlToOffscreen();
  program.postMessage({canvas: offscreen}, [offscreen]);
  if (screenScale.a !== 1 || screenScale.b !== 1) {
    send({scale: screenScale});  // a new run in full screen
  }
  program.addEventListener("message", onMessage);
  program.addEventListener("messageerror", () => failWithDiagnosis("a message could not be read"));
  program.addEventListener("error", event => {
    event.preventDefault();
    failWithDiagnosis(event.message || "");
  });
  if (document.hidden) {
    send({hidden: true});
  } else {
    startTimeout();
  }
}

// A canvas is handed to a worker once: a new run gets a new canvas.
function runAgain() {
  if (program) {
    program.terminate();
    program = null;
  }
  const fresh = canvas.cloneNode(false);
  fresh.width = 1;
  fresh.height = 200;
  canvas.replaceWith(fresh);
  canvas = fresh;
  canvas.addEventListener("pointerdown", () => canvas.focus());
  pictureWidth = 320;
  fitPicture();
  start();
  canvas.focus();
}

// -- full screen, saving, keys ---------------------------------------------

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().catch(() => {});
  }
  canvas.focus();
}

function savePicture() {
  send({save: true});
  canvas.focus();
}

// The keys the browser keeps for itself: with Ctrl (zoom, find, tabs,
// windows, the address, reload, printing, saving, developer tools), with
// Alt (back, forward, home page, the address), any with Meta, and F5, F11,
// F12. Ctrl's are told by the key's name and by its place, so that they
// stay the browser's in any layout.
const CTRL_KEYS = new Set(["+", "=", "-", "_", "0", "f", "g", "l", "t", "w", "n", "r", "p",
                           "s", "o", "d", "h", "j", "k", "u", "e", "tab", "pageup",
                           "pagedown", "f4", "f5"]);
const CTRL_PLACES = new Set(["Equal", "Minus", "Digit0", "NumpadAdd", "NumpadSubtract",
                             "Numpad0", "KeyF", "KeyG", "KeyL", "KeyT", "KeyW", "KeyN",
                             "KeyR", "KeyP", "KeyS", "KeyO", "KeyD", "KeyH", "KeyJ",
                             "KeyK", "KeyU", "KeyE", "Tab", "PageUp", "PageDown"]);
const CTRL_SHIFT_PLACES = new Set(["KeyI", "KeyJ", "KeyC", "KeyT", "KeyN", "KeyW", "KeyB",
                                   "Delete"]);
const ALT_KEYS = new Set(["ArrowLeft", "ArrowRight", "Home", "d", "f", "e", "F4"]);

function browsersKey(event, ctrl, alt) {
  const name = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  if (event.metaKey || ["F5", "F11", "F12"].includes(event.key)) {
    return true;
  }
  if (ctrl && !alt) {
    return CTRL_KEYS.has(name.toLowerCase()) || CTRL_PLACES.has(event.code) ||
        (event.shiftKey && CTRL_SHIFT_PLACES.has(event.code));
  }
  if (alt && !ctrl) {
    return ALT_KEYS.has(name);
  }
  // Tab and Shift+Tab move the focus, as everywhere on the web; the
  // program (which takes no Tab) does not get them.
  return event.key === "Tab" && !ctrl && !alt;
}

// Keys are taken while the picture, the stage or nothing has the focus; a
// focused button keeps Enter and Space for itself.
function takesKeys() {
  const focused = document.activeElement;
  return !focused || focused === document.body || focused === stage || focused === canvas;
}

// Modifier bits: 1 Shift, 2 Ctrl, 4 Alt, 8 Num Lock (AltGr is no Alt: its
// characters arrive as the key).
document.addEventListener("keydown", event => {
  if (!takesKeys()) {
    return;
  }
  const altGr = event.getModifierState("AltGraph");
  const alt = event.altKey && !altGr;
  const ctrl = event.ctrlKey && !altGr;
  if (alt && !ctrl && event.key === "Enter") {
    if (!fullScreenButton.disabled) {
      toggleFullScreen();
    }
  } else if (event.key === "PrintScreen") {
    savePicture();
  } else if (browsersKey(event, ctrl, alt)) {
    return;
  } else {
    send({key: {
      code: event.code, key: event.key,
      modifiers: (event.shiftKey ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0) |
        (event.getModifierState("NumLock") ? 8 : 0),
    }});
  }
  event.preventDefault();
});

// The on-screen keys send what the keyboard's do ("+" is Shift and the
// key right of "-" on a US layout).
const TOUCH_KEYS = {
  "+": {code: "Equal", key: "+", modifiers: 1},
  "-": {code: "Minus", key: "-", modifiers: 0},
  "q": {code: "KeyQ", key: "q", modifiers: 0},
};
for (const button of touchButtons) {
  button.addEventListener("click", () => send({key: TOUCH_KEYS[button.dataset.key]}));
}

// A hidden page makes no frames; the program waits until it is shown (and
// the wait for its first picture starts again then).
document.addEventListener("visibilitychange", () => {
  send({hidden: document.hidden});
  if (program && !started && !failed) {
    if (document.hidden) {
      clearTimeout(startTimer);
    } else {
      startTimeout();
    }
  }
});
fullScreenButton.addEventListener("click", toggleFullScreen);
saveButton.addEventListener("click", savePicture);
againButton.addEventListener("click", runAgain);
canvas.addEventListener("pointerdown", () => canvas.focus());
fullScreenButton.disabled = !stage.requestFullscreen;
fullScreenButton.title = stage.requestFullscreen ? "" : "This browser has no full screen for pages.";
fitPicture();

if (location.protocol === "file:") {
  fail("The page cannot run from a file: " + SERVE_HINT + ".");
} else if (!("transferControlToOffscreen" in canvas)) {
  fail("This browser cannot draw on a canvas from a worker (OffscreenCanvas): " +
       "use a current Chromium, Firefox or Safari.");
} else if (typeof WebAssembly !== "object") {
  fail("This browser has no WebAssembly, or it is turned off: turn it on or use another browser.");
} else if (typeof Worker !== "function") {
  fail("This browser cannot run the program's worker: use a current Chromium, Firefox or Safari.");
} else {
  start();
}
window.addEventListener("load", () => canvas.focus());
canvas.focus();
