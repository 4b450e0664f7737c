// The floor of the star field's page: served as the page's own start.js, so
// that the page, its canvas, its controls and its messages are the same and
// only the program is left out. One white 8 x 8 square moves to the next
// place at every animation frame, as a star does: two small putImageData
// calls (the old place and the new), nothing else. With WHOLE (set before
// this script by the bench) each frame puts the whole picture instead, as
// when the changes are all over it (50 stars' are).
"use strict";
self.onmessage = function (event) {
  if (!event.data.canvas) {
    return;  // keys, hidden, save: the floor does nothing with them
  }
  const canvas = event.data.canvas;
  const whole = self.WHOLE === true;
  const context = canvas.getContext("2d", {alpha: false});
  // As the program does: the canvas takes the picture's width, and the page
  // hears that it runs.
  canvas.width = 320;
  canvas.height = 200;
  postMessage({width: canvas.width});
  const picture = new ImageData(canvas.width, canvas.height);
  const pixels = new Uint32Array(picture.data.buffer);  // little-endian ABGR
  pixels.fill(0xff000000);
  const places = (canvas.width / 8) * (canvas.height / 8);
  let frame = 0;

  function paint(place, value) {
    const left = (place % (canvas.width / 8)) * 8;
    const top = Math.floor(place / (canvas.width / 8)) * 8;
    for (let row = top; row < top + 8; ++row) {
      const start = row * canvas.width + left;
      pixels.fill(value, start, start + 8);
    }
    if (!whole) {
      context.putImageData(picture, 0, 0, left, top, 8, 8);
    }
  }

  function draw() {
    paint(frame % places, 0xff000000);
    frame += 1;
    paint(frame % places, 0xffffffff);
    if (whole) {
      context.putImageData(picture, 0, 0);
    }
    requestAnimationFrame(draw);
  }
  requestAnimationFrame(draw);
};
