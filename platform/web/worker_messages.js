// The program runs in a worker of the page, so that its pictures go from the
// worker's canvas to the screen without the page's own frames (the page hands
// over its canvas with transferControlToOffscreen). This is the worker's end
// of the messages; the page's end is in index.html.
//
//   from the page: {canvas}      the canvas to draw on, once
//                  {key}         a keydown: {code, key, modifiers}
//                  {hidden}      the page was hidden or shown
//                  {save: true}  the picture is wanted as PNG
//   to the page:   {picture}     that PNG, a Blob
//                  {status}      the text of the status line
//                  {width}       the picture's new width in pixels
Module.starsKeys = [];
Module.starsHidden = false;
Module.starsShown = [];
Module.starsFrames = 0;  // the animation frames the sleeps woke at

Module.starsCanvasArrived = new Promise(function (resolve) {
  self.onmessage = function (event) {
    const message = event.data;
    if (message.canvas) {
      Module.starsCanvas = message.canvas;
      Module.starsContext = message.canvas.getContext("2d", {alpha: false});
      resolve();
    } else if (message.key) {
      Module.starsKeys.push(message.key);
    } else if ("hidden" in message) {
      Module.starsHidden = message.hidden;
      if (!message.hidden) {
        Module.starsShown.splice(0).forEach(function (wake) { wake(); });
      }
    } else if (message.save && Module.starsCanvas) {
      Module.starsCanvas.convertToBlob({type: "image/png"}).then(function (picture) {
        postMessage({picture: picture});
      });
    }
  };
});

// The frame loop's sleep ends at the next animation frame: the picture drawn
// before it goes to the screen then, and the loop, woken early, sleeps again.
// A browser without animation frames in workers wakes it on a timer at their
// rate. While the page is hidden the sleep lasts until it is shown again.
function starsWhileHidden() {
  if (!Module.starsHidden) {
    return undefined;
  }
  return new Promise(function (wake) { Module.starsShown.push(wake); }).then(starsWhileHidden);
}

Module.starsNextFrame = function (milliseconds) {
  return new Promise(function (resolve) {
    if (typeof requestAnimationFrame === "function") {
      requestAnimationFrame(function () { resolve(); });
    } else {
      setTimeout(resolve, Math.max(milliseconds, 1000 / 60));
    }
  }).then(function () {
    Module.starsFrames += 1;
    return starsWhileHidden();
  });
};
