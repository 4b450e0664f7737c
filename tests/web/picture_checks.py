"""What both browsers' tests look for in the picture that the page shows
(read from the program's canvas): the native program's caption pixel for
pixel, a picture that moves, one that stands still; the picture fitted to
the viewport by whole device pixels, at most one picture an animation frame,
and the keys that the page keeps, for the program or for the browser. With
them the scripts both run in the page and its worker, what both read off
the page, and the broken sites that the page must explain."""

import base64
import pathlib
import shutil
import subprocess
import tempfile
import time

import devtools

WIDTH, HEIGHT = 320, 200

# Counts the worker's putImageData calls, and the pixels they put in each of
# its animation frames; installed before the worker's own script runs.
COUNT_PUTS = """
(() => {
  const put = OffscreenCanvasRenderingContext2D.prototype.putImageData;
  const nextFrame = self.requestAnimationFrame;
  self.starsTestPuts = 0;
  self.starsTestFrame = 0;
  self.starsTestDrawn = new Map();
  self.requestAnimationFrame = function (callback) {
    return nextFrame.call(self, time => {
      self.starsTestFrame += 1;
      callback(time);
    });
  };
  OffscreenCanvasRenderingContext2D.prototype.putImageData = function (...args) {
    self.starsTestPuts += 1;
    const pixels = args.length > 3 ? args[5] * args[6] : this.canvas.width * this.canvas.height;
    const frame = self.starsTestFrame;
    self.starsTestDrawn.set(frame, (self.starsTestDrawn.get(frame) || 0) + pixels);
    return put.apply(this, args);
  };
})();
"""

# The canvas's size and RGBA bytes, base64 (a JSON array of 256 000 numbers is
# slow), from the program's context in its worker (web_bridge.js).
READ_CANVAS = """
(() => {
  const canvas = StarsPage.canvas;
  const data = StarsPage.context.getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let i = 0; i < data.length; i += 8192) {
    text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
  }
  return [canvas.width, canvas.height, btoa(text)];
})()
"""

# Where the page shows the picture and its bar, in CSS pixels.
SHOWN_PICTURE = """
(() => {
  const canvas = document.getElementById('screen');
  const r = canvas.getBoundingClientRect();
  return {left: r.left, top: r.top, width: r.width, height: r.height,
          innerWidth, innerHeight, ratio: devicePixelRatio,
          bottom_of_bar: document.getElementById('bar').getBoundingClientRect().bottom,
          rendering: getComputedStyle(canvas).imageRendering};
})()
"""


# In the worker: how the page's canvas shows the program's picture in full
# screen: [a, b, the canvas's width and height, the canvas pixels that are
# not the colour of the picture pixel whose a x b block they lie in], or null
# while the page's canvas is the picture itself.
SCREEN_BLOCKS = """
(() => {
  const screen = StarsPage.screen, picture = StarsPage.canvas;
  if (screen === picture) return null;
  const {a, b} = StarsPage.scale;
  const shown = StarsPage.screenContext.getImageData(0, 0, screen.width, screen.height).data;
  const own = StarsPage.context.getImageData(0, 0, picture.width, picture.height).data;
  let wrong = 0;
  for (let y = 0; y < screen.height; y++) {
    for (let x = 0; x < screen.width; x++) {
      const i = (y * screen.width + x) * 4;
      const j = (Math.floor(y / b) * picture.width + Math.floor(x / a)) * 4;
      if (shown[i] !== own[j] || shown[i + 1] !== own[j + 1] || shown[i + 2] !== own[j + 2]) {
        wrong += 1;
      }
    }
  }
  return [a, b, screen.width, screen.height, wrong];
})()
"""

# Screens, and how the picture fills them in full screen: whole pixels where
# they give 4:3, else blocks of a x b smoothed to 4:3. (width, height, the
# picture's CSS size, (a, b) of the blocks or None for whole pixels)
FULL_SCREENS = (
    (1700, 1300, (1600, 1200), None),
    (1920, 1080, None, (4, 5)),
)


# In the page: the answers to its icons, its manifest and the icons that
# names, and its description and preview tags.
PAGE_FILES = """(async () => {
  const links = [...document.querySelectorAll('link[rel~=icon], link[rel=manifest]')];
  const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
  const urls = links.map(l => l.href).concat(
      manifest.icons.map(i => new URL(i.src, location.href).href));
  const codes = await Promise.all(urls.map(u => fetch(u).then(r => r.status)));
  return {codes, name: manifest.name, display: manifest.display,
          background: manifest.background_color,
          description: document.querySelector('meta[name=description]').content,
          title: document.querySelector('meta[property="og:title"]').content};
})()"""


def assert_page_files(case, answers):
    """What PAGE_FILES gave: every icon and the manifest there, the manifest
    the star field's, a description and a preview title."""
    case.assertEqual(set(answers["codes"]), {200}, answers)
    case.assertGreaterEqual(len(answers["codes"]), 4, answers)
    case.assertEqual(answers["name"], "stars")
    case.assertIn(answers["display"], ("fullscreen", "standalone"))
    case.assertEqual(answers["background"], "#000000")
    case.assertTrue(answers["description"] and answers["title"])


def buttons_disabled(page):
    """Whether Full screen and Save picture are disabled, each with a reason."""
    return page.evaluate(
        "['fullscreen', 'save'].map(id => { const b = document.getElementById(id);"
        " return b.disabled && b.title.length > 0; })"
    )


def page_status(page):
    return page.evaluate("document.getElementById('status').textContent.trim()")


def copy_of_site(site, folder, change=None):
    """The built `site` copied into `folder`/site, `change(path)` applied."""
    copy = pathlib.Path(folder, "site")
    shutil.copytree(site, copy)
    if change:
        change(copy)
    return copy


def remove(name):
    def change(site):
        for path in site.glob(name + "*"):
            path.unlink()

    return change


def cut_short(site):
    wasm = site / "stars.wasm"
    wasm.write_bytes(wasm.read_bytes()[:1000])
    for path in site.glob("stars.wasm.*"):
        path.unlink()


# Sites that cannot start the program, each served by a server of its own.
FAILURES = (
    # name, change to the site, headers of the server, the status line's words
    ("stars.wasm missing", remove("stars.wasm"), {}, "stars.wasm is missing"),
    ("stars.wasm cut short", cut_short, {}, "stars.wasm is damaged or cut short"),
    ("stars.js missing", remove("stars.js"), {}, "stars.js is missing"),
    (
        "a policy without wasm-unsafe-eval",
        None,
        {"Content-Security-Policy": "default-src 'self'; script-src 'self'"},
        "add 'wasm-unsafe-eval' to its script-src",
    ),
)

# Viewports the picture is fitted in: every column a and every row b device
# pixels (whole numbers), the shape between 6:5 and 16:10 and nearest 4:3
# among the sizes at least 80% as wide as the widest that fits (page.js).
VIEWPORTS = (
    # width, height, device pixel ratio, (a, b); None: only the rule's bounds
    (800, 600, 1, (2, 2)),
    (1280, 800, 1, (3, 3)),
    (1920, 1080, 1, (4, 5)),
    (1200, 500, 1, (2, 2)),
    (500, 900, 1, (1, 1)),
    (800, 600, 2, (4, 5)),
    (1920, 1080, 1.5, None),
)

# The text screen (640 columns) in viewports with room for 640 device pixels
# across and without: crisp, or smoothed.
TEXT_SCREEN_VIEWPORTS = ((1400, 1000, "pixelated"), (600, 500, "auto"))

# A key message as the page posts it to the worker for each keydown.
MINUS_MESSAGE = "{key: {code: 'Minus', key: '-', modifiers: 0}}"

# Keys that the browser keeps, as synthetic keydowns: (key, code, modifiers).
BROWSERS_KEYS = (
    ("+", "Equal", "ctrlKey shiftKey"),
    ("=", "Equal", "ctrlKey"),
    ("-", "Minus", "ctrlKey"),
    ("0", "Digit0", "ctrlKey"),
    ("f", "KeyF", "ctrlKey"),
    ("l", "KeyL", "ctrlKey"),
    ("t", "KeyT", "ctrlKey"),
    ("w", "KeyW", "ctrlKey"),
    ("n", "KeyN", "ctrlKey"),
    ("r", "KeyR", "ctrlKey"),
    ("Tab", "Tab", "ctrlKey"),
    ("ArrowLeft", "ArrowLeft", "altKey"),
    ("ArrowRight", "ArrowRight", "altKey"),
    ("Home", "Home", "altKey"),
    ("q", "KeyQ", "metaKey"),
    ("c", "KeyC", "metaKey"),
    ("F5", "F5", ""),
    ("F11", "F11", ""),
    ("F12", "F12", ""),
    ("Tab", "Tab", ""),
    ("Tab", "Tab", "shiftKey"),
)

# Counts the key messages the page posts to its worker (in the page).
COUNT_SENT_KEYS = """
(() => {
  self.starsSentKeys = 0;
  const post = program.postMessage.bind(program);
  program.postMessage = (message, ...rest) => {
    if (message && message.key) self.starsSentKeys += 1;
    return post(message, ...rest);
  };
})()
"""


def keydown(page, key, code, modifiers=""):
    """Whether a synthetic keydown on the picture was left to the browser
    (not default-prevented); `modifiers` e.g. "ctrlKey shiftKey"."""
    flags = "".join(", %s: true" % m for m in modifiers.split())
    return page.evaluate(
        "document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown',"
        " {key: %r, code: %r, bubbles: true, cancelable: true%s}))" % (key, code, flags)
    )


def expected_caption(program):
    """(column, row, red, green, blue) of each caption pixel, as the native
    build's star_field_caption_picture prints them."""
    lines = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    return [tuple(int(v) for v in line.split()) for line in lines.split("\n") if line]


def caption_differences(expected, pixels, width):
    wrong = []
    for column, row, red, green, blue in expected:
        at = (row * width + column) * 4
        shown = tuple(pixels[at : at + 4])
        if shown != (red, green, blue, 255):
            wrong.append(((column, row), shown, (red, green, blue)))
    return wrong


def wait_for_caption(expected, read_pixels, width, settle, seconds=5):
    """The differences once a picture shows the whole caption, or those of the
    last picture after `seconds`. The pacing may hand a picture over between
    a star and the caption that covers it, as in the window, whose test waits
    for a picture that shows the caption too."""
    deadline = time.monotonic() + seconds
    wrong = caption_differences(expected, read_pixels(), width)
    while wrong and time.monotonic() < deadline:
        settle(0.05)
        wrong = caption_differences(expected, read_pixels(), width)
    return wrong


class PictureChecks:
    """For a test case that has its page and the program's worker (each with
    evaluate(expression)) and settle(seconds); the checks of keys also use
    its press(key) and end_the_run()."""

    # -- what the checks look at -------------------------------------------

    def canvas_and_size(self):
        """The picture's RGBA bytes as the worker's canvas holds it, and its
        (width, height)."""
        width, height, pixels = self.worker.evaluate(READ_CANVAS)
        return base64.b64decode(pixels), (width, height)

    def canvas(self):
        return self.canvas_and_size()[0]

    def status(self):
        return page_status(self.page)

    def assert_moves(self, message):
        first = self.canvas()
        deadline = time.monotonic() + 5
        while self.canvas() == first:
            self.assertLess(time.monotonic(), deadline, message)
            self.settle(0.05)

    def assert_still(self, message):
        # Keys act at the next frame; a frame is 10 ms and a picture at most
        # one animation frame behind.
        self.settle(0.3)
        first = self.canvas()
        self.settle(0.5)
        self.assertEqual(self.canvas(), first, message)

    def assert_the_caption_is_the_native_programs(self, caption_program):
        expected = expected_caption(caption_program)
        self.assertGreater(len(expected), 0)
        wrong = wait_for_caption(expected, self.canvas, WIDTH, self.settle)
        self.assertEqual(wrong[:5], [], "%d caption pixels differ" % len(wrong))

    def assert_q_leaves_the_cleared_text_screen(self):
        """Uses end_the_run() and canvas_and_size() of the test case."""
        self.end_the_run()
        self.settle(0.2)
        # The text screen is wider than the star field's (80 columns).
        pixels, size = self.canvas_and_size()
        self.assertEqual(size, (640, HEIGHT), "the text screen's size")
        self.assertEqual(len(pixels), size[0] * size[1] * 4)
        self.assertEqual(pixels, bytes([0, 0, 0, 255]) * (size[0] * size[1]), "the canvas is black")

    def assert_full_screen_fills_at_4_3(self, width, height, size, blocks):
        """In full screen on a width x height screen (see FULL_SCREENS): the
        stage is the full-screen element, the picture 4:3 and as large as
        the room above the bar allows, the controls shown, the run going on."""
        where = "full screen on %d x %d" % (width, height)
        self.assertEqual(self.page.evaluate("document.fullscreenElement.id"), "stage", where)
        box = self.page.evaluate(SHOWN_PICTURE)
        where += ": %r" % box
        self.assertLessEqual(abs(box["width"] - box["height"] * 4 / 3), 1, where)
        self.assertLessEqual(box["bottom_of_bar"], box["innerHeight"] + 0.5, where)
        self.assertTrue(
            self.page.evaluate(
                "getComputedStyle(document.getElementById('fullscreen')).display !== 'none'"
            )
        )
        shown = self.worker.evaluate(SCREEN_BLOCKS)
        if blocks is None:
            self.assertEqual((box["width"], box["height"]), size, where)
            self.assertEqual(box["rendering"], "pixelated", where)
            self.assertIsNone(shown, where)
        else:
            # The room's height or width is all taken (within a pixel).
            room = self.page.evaluate(
                "(() => { const r = document.getElementById('room').getBoundingClientRect();"
                " return [r.width, r.height]; })()"
            )
            self.assertGreaterEqual(max(box["width"] - room[0], box["height"] - room[1]), -1, where)
            self.assertEqual(box["rendering"], "auto", where)
            a, b = blocks
            self.assertEqual(shown, [a, b, WIDTH * a, HEIGHT * b, 0], where)
        self.assert_moves("the run goes on in full screen")

    def assert_fits(self, box, width, height, ratio, expected):
        """`box`: where the picture and its bar are (SHOWN_PICTURE)
        in a viewport of width x height at `ratio`; `expected`: (a, b) or None."""
        where = "in %d x %d at %s: %r" % (width, height, ratio, box)
        self.assertEqual((box["innerWidth"], box["innerHeight"]), (width, height))
        columns = box["width"] * ratio / WIDTH
        rows = box["height"] * ratio / HEIGHT
        self.assertAlmostEqual(columns, round(columns), delta=0.01, msg=where)
        self.assertAlmostEqual(rows, round(rows), delta=0.01, msg=where)
        self.assertGreaterEqual(round(columns), 1, where)
        if expected:
            self.assertEqual((round(columns), round(rows)), expected, where)
        self.assertTrue(1.2 - 0.01 <= box["width"] / box["height"] <= 1.6 + 0.01, where)
        self.assertGreaterEqual(box["left"], -0.5, where)
        self.assertGreaterEqual(box["top"], -0.5, where)
        self.assertLessEqual(box["left"] + box["width"], width + 0.5, where)
        self.assertLessEqual(box["bottom_of_bar"], height + 0.5, where)
        self.assertEqual(box["rendering"], "pixelated", where)

    def assert_each_animation_frame_draws_the_picture_at_most_once(self):
        # 50 stars change the picture at every frame of the machine (10 ms),
        # more often than the animation frames come: every frame draws it,
        # none draws more than the canvas holds. The worker counts frames and
        # pixels put (COUNT_PUTS).
        self.worker.evaluate("self.starsTestDrawn.clear(); self.starsFirst = self.starsTestFrame")
        self.settle(2.0)
        frames, drawn = self.worker.evaluate(
            "[self.starsTestFrame - self.starsFirst,"
            " [...self.starsTestDrawn].filter(([f]) => f > self.starsFirst).map(([, p]) => p)]"
        )
        self.assertGreater(frames, 30, "animation frames in 2 s")
        self.assertLessEqual(max(drawn), WIDTH * HEIGHT, "a frame drew more than one picture")
        self.assertGreaterEqual(len(drawn), 0.9 * frames, "frames that drew no picture")

    def assert_plus_stills_the_picture_and_minus_starts_it(self, keypad_plus, keypad_minus):
        """press(key) of the test case with "+", "-" and the browser's names
        of the keypad's + and -."""
        # 50 stars, two fewer a "+": the main block's and the keypad's in turn.
        for i in range(25):
            self.press("+" if i % 2 == 0 else keypad_plus)
        self.assert_still("no star flies after 25 times +")
        self.press(keypad_minus)
        self.assert_moves("keypad - lets two stars fly")
        self.press("+")
        self.assert_still("+ stills them again")
        self.press("-")
        self.assert_moves("- lets two stars fly")
        self.press("+")
        self.assert_a_key_on_the_still_picture_acts_within_50_ms()

    def assert_the_on_screen_keys_act_as_the_keyboards_and_end_the_run(self, run_ended):
        """tap(selector) of the test case, on a touch screen; `run_ended` is
        the page's expression for the end of the run. Ends with "again"
        tapped, for the test case to see the new run."""
        sizes = self.page.evaluate(
            "[...document.querySelectorAll('#touch button')].map(b => {"
            " const r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height]; })"
        )
        self.assertEqual([name for name, _, _ in sizes], ["+", "\u2212", "q"])
        for name, width, height in sizes:
            self.assertGreaterEqual(min(width, height), 44, name)
        self.assertIn("+ fewer stars", self.page.evaluate("document.getElementById('keys').textContent"))
        for _ in range(25):
            self.tap("#touch button[data-key='+']")
        self.assert_still("no star flies after 25 taps on +")
        self.tap("#touch button[data-key='-']")
        self.assert_moves("- lets two stars fly")
        self.assertTrue(self.page.evaluate("document.getElementById('again').hidden"))
        self.tap("#touch button[data-key='q']")
        self.page.wait_for(run_ended)
        self.page.wait_for("!document.getElementById('again').hidden")
        self.tap("#again")

    def assert_tab_moves_the_focus_and_a_focused_button_keeps_enter(self, press_tab, press_enter):
        """press_tab() and press_enter() of the browser, on the page."""
        self.page.evaluate(COUNT_SENT_KEYS)
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "screen")
        press_tab()
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "fullscreen")
        press_enter()
        self.page.wait_for("document.fullscreenElement !== null", timeout=5)
        self.assertEqual(self.page.evaluate("self.starsSentKeys"), 0)
        self.assertEqual(
            self.page.evaluate(
                "[document.getElementById('screen').getAttribute('aria-label') !== null,"
                " document.getElementById('screen').getAttribute('role'),"
                " document.getElementById('status').getAttribute('aria-live')]"
            ),
            [True, "img", "polite"],
        )

    def assert_a_key_on_the_still_picture_acts_within_50_ms(self):
        # The picture is still (no star flies); "-" as the page's message
        # reaches the worker lets two stars fly, and the next picture put
        # shows them. Measured in the worker, from the message to that put.
        first_put_after_minus = """new Promise(resolve => {
          const prototype = OffscreenCanvasRenderingContext2D.prototype;
          const put = prototype.putImageData;
          const start = performance.now();
          prototype.putImageData = function (...args) {
            prototype.putImageData = put;
            resolve(performance.now() - start);
            return put.apply(this, args);
          };
          self.onmessage({data: %s});
        })""" % MINUS_MESSAGE
        delays = []
        for _ in range(5):
            self.assert_still("the picture is still before the key")
            delays.append(self.worker.evaluate(first_put_after_minus))
            self.press("+")
        delays.sort()
        self.assertLessEqual(delays[len(delays) // 2], 50, "ms from the key to its picture: %r" % delays)

    def assert_a_flood_keeps_15_and_q_still_ends_the_run(self):
        # The worker keeps the presses as a PC's keyboard buffer does: 15
        # wait, a press while they do is lost. All at once, before any frame
        # takes one, the first 15 stay.
        kept = self.worker.evaluate(
            "(() => { for (let i = 0; i < 1000; i++) self.onmessage({data: %s});"
            " return StarsPage.keysWaiting(); })()" % MINUS_MESSAGE
        )
        self.assertEqual(kept, 15)
        # 100 000 messages from the page, as a stuck key or a script would
        # send them; then q, typed again while the buffer is still full (as
        # on the PC), ends the run within a moment.
        self.page.evaluate(
            "for (let i = 0; i < 100000; i++) program.postMessage(%s)" % MINUS_MESSAGE,
            timeout=60,
        )
        flooded = time.monotonic()
        while self.status() != "The run has ended.":
            self.assertLess(time.monotonic() - flooded, 1.0, "q had not acted 1 s after the flood")
            self.press("q")
        # Presses after the end are not kept.
        self.page.evaluate("for (let i = 0; i < 1000; i++) program.postMessage(%s)" % MINUS_MESSAGE)
        self.press("q", times=3)
        self.settle(0.2)
        self.assertEqual(self.worker.evaluate("StarsPage.keysWaiting()"), 0)

    def assert_the_browsers_keys_are_left_to_it(self):
        # Zoom, tabs, history, reload, developer tools, focus moves: the
        # page prevents none of them and sends none to the program; the
        # program's own keys it takes and sends.
        self.page.evaluate(COUNT_SENT_KEYS)
        for key, code, modifiers in BROWSERS_KEYS:
            with self.subTest(key=key, modifiers=modifiers):
                self.assertTrue(keydown(self.page, key, code, modifiers), "default prevented")
        self.assertEqual(self.page.evaluate("self.starsSentKeys"), 0)
        self.assertFalse(keydown(self.page, "-", "Minus"))
        self.assertEqual(self.page.evaluate("self.starsSentKeys"), 1)


class FailureChecks:
    """For a test case whose open(url) opens the page in a fresh tab of its
    browser and gives it (with evaluate and wait_for): each way the page
    can fail to start says so on the page, and the buttons that act on the
    program are disabled with the reason. `site` is the built site folder."""

    def assert_each_broken_site_says_why(self, site):
        for name, change, headers, words in FAILURES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                site_server = devtools.SiteServer(copy_of_site(site, folder, change), headers)
                try:
                    page = self.open(site_server.url)
                    page.wait_for(
                        "document.getElementById('status').classList.contains('failed')"
                        " && !document.getElementById('status').textContent.includes('looking')",
                        timeout=15,
                    )
                    self.assertIn(words, page_status(page))
                    self.assertEqual(buttons_disabled(page), [True, True], name)
                finally:
                    site_server.close()

    def assert_a_file_page_says_to_serve_the_folder(self, site):
        page = self.open(pathlib.Path(site, "index.html").as_uri())
        self.assertIn("serve the folder, e.g. bash scripts/web --serve", page_status(page))
        self.assertEqual(buttons_disabled(page), [True, True])

    def assert_the_page_runs_from_a_sub_folder(self, site):
        with tempfile.TemporaryDirectory() as folder:
            shutil.copytree(site, pathlib.Path(folder, "games", "stars"))
            site_server = devtools.SiteServer(folder)
            try:
                page = self.open(site_server.url + "games/stars/")
                page.wait_for("document.getElementById('status').textContent === ''", timeout=15)
                self.assertEqual(buttons_disabled(page), [False, False])
            finally:
                site_server.close()
