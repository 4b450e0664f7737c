// The worker's end of the page: everything the program asks of the browser,
// in one place. The program runs in a worker of the page, so that its
// pictures go from the worker's canvas to the screen without the page's own
// frames (the page hands over its canvas with transferControlToOffscreen).
// The C++ side is web_bridge.hpp; the page's end is stars/web/index.html.
//
//   from the page: {canvas}      the canvas to draw on, once
//                  {key}         a keydown: {code, key, modifiers}
//                  {hidden}      the page was hidden or shown
//                  {save: true}  the picture is wanted as PNG
//                  {scale: {a, b}}  show each pixel as a x b (see below)
//   to the page:   {picture}     that PNG, a Blob
//                  {status}      the text of the status line
//                  {width}       the picture's new width in pixels
mergeInto(LibraryManager.library, {
  $StarsPage__postset: "StarsPage.listen();",
  $StarsPage: {
    // The presses not yet taken, as in a PC's keyboard buffer: 15 wait, a
    // press while they do is lost, and none is kept once the run has ended.
    // A ring, so that each press costs the same however many came.
    keys: [],
    keyCapacity: 15,
    firstKey: 0,
    keyCount: 0,
    runEnded: false,
    hidden: false,
    whenShown: [],
    frames: 0,  // the animation frames the sleeps woke at
    // The program's picture, one pixel a pixel (what is saved and what the
    // tests read), and the canvas of the page (the screen). They are one
    // canvas unless the page asks for a scale: then the screen holds the
    // picture a times as wide and b times as high, each pixel a whole
    // block, which the page then smooths to 4:3 (full screen, where whole
    // pixels alone would not give 4:3).
    canvas: null,
    context: null,
    screen: null,
    screenContext: null,
    scale: {a: 1, b: 1},
    canvasArrived: null,
    image: null,  // the ImageData over the program's picture, while it stays
    wakeOnKey: null,  // ends the still picture's sleep at a key

    listen: function () {
      StarsPage.canvasArrived = new Promise(function (resolve) {
        self.onmessage = function (event) {
          const message = event.data;
          if (message.canvas) {
            StarsPage.screen = StarsPage.canvas = message.canvas;
            StarsPage.screenContext = StarsPage.context =
                message.canvas.getContext("2d", {alpha: false});
            resolve();
          } else if (message.scale) {
            StarsPage.setScale(message.scale);
          } else if (message.key) {
            StarsPage.pushKey(message.key);
          } else if ("hidden" in message) {
            StarsPage.hidden = message.hidden;
            if (!message.hidden) {
              StarsPage.whenShown.splice(0).forEach(function (wake) { wake(); });
            }
          } else if (message.save && StarsPage.canvas) {
            StarsPage.canvas.convertToBlob({type: "image/png"}).then(function (picture) {
              postMessage({picture: picture});
            });
          }
        };
      });
    },

    setScale: function (scale) {
      const a = Math.max(1, Math.floor(scale.a)), b = Math.max(1, Math.floor(scale.b));
      if (!StarsPage.screen || (a === StarsPage.scale.a && b === StarsPage.scale.b)) {
        return;
      }
      const picture = StarsPage.canvas;
      StarsPage.scale = {a: a, b: b};
      if (a === 1 && b === 1) {
        StarsPage.screen.width = picture.width;
        StarsPage.screen.height = picture.height;
        StarsPage.screenContext.drawImage(picture, 0, 0);
        StarsPage.canvas = StarsPage.screen;
        StarsPage.context = StarsPage.screenContext;
        return;
      }
      if (picture === StarsPage.screen) {
        const own = new OffscreenCanvas(picture.width, picture.height);
        StarsPage.context = own.getContext("2d", {alpha: false});
        StarsPage.context.drawImage(picture, 0, 0);
        StarsPage.canvas = own;
      }
      StarsPage.fitScreen();
      StarsPage.showOnScreen(0, 0, StarsPage.canvas.width, StarsPage.canvas.height);
    },

    fitScreen: function () {
      StarsPage.screen.width = StarsPage.canvas.width * StarsPage.scale.a;
      StarsPage.screen.height = StarsPage.canvas.height * StarsPage.scale.b;
      StarsPage.screenContext.imageSmoothingEnabled = false;
    },

    showOnScreen: function (left, top, width, height) {
      const a = StarsPage.scale.a, b = StarsPage.scale.b;
      StarsPage.screenContext.drawImage(StarsPage.canvas, left, top, width, height,
                                        left * a, top * b, width * a, height * b);
    },

    pushKey: function (press) {
      if (StarsPage.runEnded || StarsPage.keyCount === StarsPage.keyCapacity) {
        return;
      }
      StarsPage.keys[(StarsPage.firstKey + StarsPage.keyCount) % StarsPage.keyCapacity] = press;
      StarsPage.keyCount += 1;
      if (StarsPage.wakeOnKey) {
        StarsPage.wakeOnKey();
      }
    },

    takeKey: function () {
      if (StarsPage.keyCount === 0) {
        return undefined;
      }
      const press = StarsPage.keys[StarsPage.firstKey];
      StarsPage.keys[StarsPage.firstKey] = undefined;
      StarsPage.firstKey = (StarsPage.firstKey + 1) % StarsPage.keyCapacity;
      StarsPage.keyCount -= 1;
      return press;
    },

    keysWaiting: function () {
      return StarsPage.keyCount;
    },

    // While the page is hidden a sleep lasts until it is shown again.
    whileHidden: function () {
      if (!StarsPage.hidden) {
        return undefined;
      }
      return new Promise(function (wake) { StarsPage.whenShown.push(wake); })
          .then(StarsPage.whileHidden);
    },
  },

  stars_wait_for_canvas__deps: ["$StarsPage"],
  stars_wait_for_canvas: function () {
    return Asyncify.handleAsync(function () { return StarsPage.canvasArrived; });
  },

  // The canvas takes the picture's width (320, or 640 in the two-colour and
  // the 80-column text modes); the page sizes it on the screen (page.js).
  stars_put_picture__deps: ["$StarsPage"],
  stars_put_picture: function (rgba, width, height, left, top, right, bottom) {
    const scaled = StarsPage.canvas !== StarsPage.screen;
    if (StarsPage.canvas.width !== width) {
      StarsPage.canvas.width = width;
      if (scaled) {
        StarsPage.fitScreen();
      }
      postMessage({width: width});
    }
    // One ImageData over the picture in the program's memory, made again
    // only when the picture moves or the memory grows: none to collect at
    // each frame.
    let image = StarsPage.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba ||
        image.width !== width || image.height !== height) {
      image = StarsPage.image = new ImageData(
          new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    }
    StarsPage.context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    if (scaled) {
      StarsPage.showOnScreen(left, top, right - left, bottom - top);
    }
  },

  stars_animation_frame__deps: ["$StarsPage"],
  stars_animation_frame: function () {
    return StarsPage.frames;
  },

  stars_next_key__deps: ["$StarsPage"],
  stars_next_key: function (code, codeSize, key, keySize, modifiers) {
    const press = StarsPage.takeKey();
    if (!press) {
      return 0;
    }
    stringToUTF8(press.code, code, codeSize);
    stringToUTF8(press.key, key, keySize);
    HEAP32[modifiers >> 2] = press.modifiers;
    return 1;
  },

  // With a picture waiting, the sleep ends at the next animation frame: the
  // picture drawn then goes to the screen. A browser without animation
  // frames in workers wakes it on a timer at their rate. With none waiting
  // (the picture still) a timer or a key ends it, and the browser makes no
  // frame for the page.
  stars_sleep__deps: ["$StarsPage"],
  stars_sleep: function (milliseconds, pictureWaiting) {
    return Asyncify.handleAsync(function () {
      return new Promise(function (resolve) {
        if (!pictureWaiting) {
          const timer = setTimeout(function () { StarsPage.wakeOnKey(); }, milliseconds);
          StarsPage.wakeOnKey = function () {
            clearTimeout(timer);
            StarsPage.wakeOnKey = null;
            resolve(false);
          };
        } else if (typeof requestAnimationFrame === "function") {
          requestAnimationFrame(function () { resolve(true); });
        } else {
          setTimeout(function () { resolve(true); }, Math.max(milliseconds, 1000 / 60));
        }
      }).then(function (frame) {
        if (frame) {
          StarsPage.frames += 1;
        }
        return StarsPage.whileHidden();
      });
    });
  },

  // The page has no process to end: the program stays suspended for good
  // once the status line tells the end (an exit would throw through the
  // worker's promises and count as an error there).
  stars_run_ended__deps: ["$StarsPage"],
  stars_run_ended: function () {
    return Asyncify.handleAsync(function () {
      StarsPage.runEnded = true;
      StarsPage.keys = [];
      StarsPage.keyCount = 0;
      postMessage({status: "The run has ended."});
      return new Promise(function () {});
    });
  },

  stars_log: function (text) {
    console.log(UTF8ToString(text));
  },
});
