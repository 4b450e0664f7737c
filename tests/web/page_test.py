"""The star field's web page in a real browser: headless chromium, driven over
its DevTools protocol, loads the built site from a local static server and
looks at the page only from outside: the canvas's pixels, the status line,
the buttons, and the putImageData calls that a wrapper counts. The program
runs in the page's worker, which holds the canvas: the pixels and the calls
are read there.

    python3 tests/web/page_test.py --site build/web/site \
        --caption-picture build/ci/bin/star_field_caption_picture [unittest options]
"""

import argparse
import base64
import os
import pathlib
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import devtools  # noqa: E402
import picture_checks  # noqa: E402
import png_pixels  # noqa: E402

WIDTH, HEIGHT = 320, 200
SITE = None
CAPTION_PICTURE = None
server = None
browser = None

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

# The keys as the browser delivers them: (key, code, Windows key code, modifiers, text).
SHIFT = 8
ALT = 1
KEYS = {
    "+": ("+", "Equal", 187, SHIFT, "+"),
    "keypad +": ("+", "NumpadAdd", 107, 0, "+"),
    "-": ("-", "Minus", 189, 0, "-"),
    "keypad -": ("-", "NumpadSubtract", 109, 0, "-"),
    "q": ("q", "KeyQ", 81, 0, "q"),
    "Alt+Enter": ("Enter", "Enter", 13, ALT, ""),
}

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


def shown_picture(page):
    return page.evaluate(SHOWN_PICTURE)


# A key message as the page posts it to the worker for each keydown.
MINUS_MESSAGE = "{key: {code: 'Minus', key: '-', modifiers: 0}}"


def buttons_disabled(page):
    """Whether Full screen and Save picture are disabled, each with a reason."""
    return page.evaluate(
        "['fullscreen', 'save'].map(id => { const b = document.getElementById(id);"
        " return b.disabled && b.title.length > 0; })"
    )


def page_status(page):
    return page.evaluate("document.getElementById('status').textContent.trim()")


def copy_of_site(folder, change=None):
    """The built site copied into `folder`/site, `change(path)` applied."""
    site = pathlib.Path(folder, "site")
    shutil.copytree(SITE, site)
    if change:
        change(site)
    return site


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


def setUpModule():
    global server, browser
    server = devtools.SiteServer(SITE)
    browser = devtools.Browser()


def tearDownModule():
    browser.close()
    server.close()


class PageCase(picture_checks.PictureChecks, unittest.TestCase):
    """Each case opens the page in a fresh tab, the putImageData counter in."""

    def setUp(self):
        self.page = browser.open_page()
        for domain in ("Page", "Runtime", "Log"):
            self.page.call(domain + ".enable")
        self.page.hold_workers()
        self.page.navigate(server.url)
        self.worker = self.page.worker()
        self.worker.call("Runtime.enable")
        self.worker.evaluate(COUNT_PUTS)
        self.worker.call("Runtime.runIfWaitingForDebugger")
        # Running: the first pictures are drawn, the caption on them.
        self.worker.wait_for("self.starsTestPuts > 2")
        self.settle(0.3)

    def tearDown(self):
        self.page.close()

    # -- what the tests look at --------------------------------------------

    def canvas_and_size(self):
        width, height, pixels = self.worker.evaluate(READ_CANVAS)
        return base64.b64decode(pixels), (width, height)

    def canvas(self):
        return self.canvas_and_size()[0]

    def puts(self):
        return self.worker.evaluate("self.starsTestPuts")

    def status(self):
        return self.page.evaluate("document.getElementById('status').textContent.trim()")

    def settle(self, seconds):
        browser.pump(seconds, self.page.session)

    def view_in(self, width, height, ratio=1, mobile=False):
        """The page in a viewport of width x height CSS pixels, settled."""
        self.page.call(
            "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile},
        )
        self.settle(0.3)

    def end_the_run(self):
        self.press("q")
        self.page.wait_for(
            "document.getElementById('status').textContent.trim() === 'The run has ended.'",
            timeout=10,
        )

    def press(self, name, times=1):
        key, code, key_code, modifiers, text = KEYS[name]
        for _ in range(times):
            down = {
                "type": "keyDown" if text else "rawKeyDown",
                "key": key,
                "code": code,
                "windowsVirtualKeyCode": key_code,
                "nativeVirtualKeyCode": key_code,
                "modifiers": modifiers,
            }
            if text:
                down["text"] = down["unmodifiedText"] = text
            if code.startswith("Numpad"):
                down["location"] = 3
            self.page.call("Input.dispatchKeyEvent", down)
            up = dict(down, type="keyUp")
            up.pop("text", None)
            up.pop("unmodifiedText", None)
            self.page.call("Input.dispatchKeyEvent", up)
            # The frame loop takes one key a frame (10 ms) from a PC key
            # buffer of 15: a typist's pace keeps every key.
            self.settle(0.025)


class Running(PageCase):
    def test_loads_without_console_errors_and_the_picture_moves(self):
        self.settle(1.0)
        errors = []
        for event in self.page.events() + self.worker.events():
            params = event.get("params", {})
            if event["method"] == "Runtime.exceptionThrown":
                errors.append(params["exceptionDetails"].get("text", "exception"))
            elif event["method"] == "Runtime.consoleAPICalled" and params["type"] in (
                "error",
                "assert",
            ):
                errors.append(" ".join(str(a.get("value", a.get("description"))) for a in params["args"]))
            elif event["method"] == "Log.entryAdded" and params["entry"]["level"] == "error":
                errors.append(params["entry"].get("url", "") + " " + params["entry"]["text"])
        self.assertEqual(errors, [])
        self.assertEqual(self.status(), "", "the status line is empty while the run goes")
        self.assertEqual(self.canvas_and_size()[1], (WIDTH, HEIGHT))
        self.assert_moves("two reads of the canvas a while apart are the same")

    def test_the_caption_is_the_native_programs_pixel_for_pixel(self):
        expected = picture_checks.expected_caption(CAPTION_PICTURE)
        self.assertGreater(len(expected), 0)
        wrong = picture_checks.wait_for_caption(expected, self.canvas, WIDTH, self.settle)
        self.assertEqual(wrong[:5], [], "%d caption pixels differ" % len(wrong))

    def test_each_animation_frame_draws_the_picture_at_most_once(self):
        # 50 stars change the picture at every frame of the machine (10 ms),
        # more often than the animation frames come: every frame draws it,
        # none draws more than the canvas holds.
        self.worker.evaluate("self.starsTestDrawn.clear(); self.starsFirst = self.starsTestFrame")
        self.settle(2.0)
        frames, drawn = self.worker.evaluate(
            "[self.starsTestFrame - self.starsFirst,"
            " [...self.starsTestDrawn].filter(([f]) => f > self.starsFirst).map(([, p]) => p)]"
        )
        self.assertGreater(frames, 30, "animation frames in 2 s")
        self.assertLessEqual(max(drawn), WIDTH * HEIGHT, "a frame drew more than one picture")
        self.assertGreaterEqual(len(drawn), 0.9 * frames, "frames that drew no picture")

    def test_the_picture_has_whole_device_pixels_and_fits_the_viewport(self):
        # Every column a and every row b device pixels (whole numbers), the
        # shape between 6:5 and 16:10 and nearest 4:3 among the sizes at
        # least 80% as wide as the widest that fits (page.js); the expected
        # column and row sizes, None where only the rule's bounds are checked.
        cases = (
            # width, height, device pixel ratio, (a, b)
            (800, 600, 1, (2, 2)),
            (1280, 800, 1, (3, 3)),
            (1920, 1080, 1, (4, 5)),
            (1200, 500, 1, (2, 2)),
            (500, 900, 1, (1, 1)),
            (800, 600, 2, (4, 5)),
            (1920, 1080, 1.5, None),
        )
        for width, height, ratio, expected in cases:
            self.view_in(width, height, ratio)
            box = shown_picture(self.page)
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
        self.page.call("Emulation.clearDeviceMetricsOverride")


class Keys(PageCase):
    def test_plus_25_times_stills_the_picture_and_minus_starts_it(self):
        # 50 stars, two fewer a "+": the main block's and the keypad's in turn.
        for i in range(25):
            self.press("+" if i % 2 == 0 else "keypad +")
        self.assert_still("no star flies after 25 times +")
        self.press("keypad -")
        self.assert_moves("keypad - lets two stars fly")
        self.press("+")
        self.assert_still("+ stills them again")
        self.press("-")
        self.assert_moves("- lets two stars fly")

    def test_a_flood_of_presses_keeps_15_and_q_still_ends_the_run_at_once(self):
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

    def test_q_ends_the_run_with_the_cleared_text_screen(self):
        self.end_the_run()
        self.settle(0.2)
        # The text screen may be wider than the star field's (80 columns).
        pixels, size = self.canvas_and_size()
        self.assertEqual(len(pixels), size[0] * size[1] * 4)
        self.assertEqual(pixels, bytes([0, 0, 0, 255]) * (size[0] * size[1]), "the canvas is black")

    def test_the_text_screen_is_crisp_unless_shown_smaller_than_it_is(self):
        self.end_the_run()
        self.assertEqual(self.canvas_and_size()[1], (640, HEIGHT))
        rendering = "getComputedStyle(document.getElementById('screen')).imageRendering"
        # 640 columns need 640 device pixels: in fewer, smoothed.
        for width, height, expected in ((1400, 1000, "pixelated"), (600, 500, "auto")):
            self.view_in(width, height)
            self.assertEqual(self.page.evaluate(rendering), expected, "in %d x %d" % (width, height))
        self.page.call("Emulation.clearDeviceMetricsOverride")

    def test_full_screen_by_button_and_by_alt_enter(self):
        in_full_screen = "document.fullscreenElement !== null"
        self.page.call(
            "Runtime.evaluate",
            {"expression": "document.getElementById('fullscreen').click()", "userGesture": True},
        )
        self.page.wait_for(in_full_screen, timeout=5)
        self.press("Alt+Enter")
        self.page.wait_for("!(%s)" % in_full_screen, timeout=5)
        self.press("Alt+Enter")
        self.page.wait_for(in_full_screen, timeout=5)
        self.assert_moves("the run goes on in full screen")


class Hidden(PageCase):
    def test_a_hidden_page_makes_no_frames_and_resumes(self):
        # A second tab, brought to the front, hides the first.
        cover = browser.open_page(newWindow=False)
        browser.call("Target.activateTarget", {"targetId": cover.target})
        self.page.wait_for("document.hidden")
        self.settle(0.2)
        puts, picture = self.puts(), self.canvas()
        self.settle(1.5)
        self.assertEqual(self.puts(), puts, "putImageData while hidden")
        self.assertEqual(self.canvas(), picture)
        cover.close()
        browser.call("Target.activateTarget", {"targetId": self.page.target})
        self.page.wait_for("!document.hidden")
        self.worker.wait_for("self.starsTestPuts > %d" % puts)
        self.assert_moves("the run resumes when visible again")


class SavePicture(PageCase):
    def test_the_saved_png_is_the_canvas(self):
        # In the browser's folder, removed with it.
        folder = tempfile.mkdtemp(prefix="downloads-", dir=browser.folder)
        browser.call(
            "Browser.setDownloadBehavior",
            {"behavior": "allow", "downloadPath": folder, "eventsEnabled": True},
        )
        # A still picture, so that the saved screen and the canvas are one frame.
        for _ in range(25):
            self.press("+")
        self.assert_still("no star flies")
        for number in (1, 2):
            self.page.call(
                "Runtime.evaluate",
                {"expression": "document.getElementById('save').click()", "userGesture": True},
            )
            begun = browser.wait_event("Browser.downloadWillBegin", timeout=10)
            name = "stars-%04d.png" % number
            self.assertEqual(begun["suggestedFilename"], name)
            browser.wait_event(
                "Browser.downloadProgress",
                timeout=10,
                matches=lambda p: p["guid"] == begun["guid"] and p["state"] == "completed",
            )
            saved = pathlib.Path(folder, begun["guid"])
            if not saved.exists():
                saved = pathlib.Path(folder, name)
            width, height, rgb = png_pixels.read_rgb(saved.read_bytes())
            self.assertEqual((width, height), (WIDTH, HEIGHT))
            canvas = self.canvas()
            canvas_rgb = bytes(b for i, b in enumerate(canvas) if i % 4 != 3)
            self.assertEqual(rgb, canvas_rgb, name + " is not the canvas")


class WithoutWorkerCanvas(unittest.TestCase):
    def test_a_browser_without_canvases_in_workers_is_told_so(self):
        page = browser.open_page()
        try:
            page.call("Page.enable")
            page.call(
                "Page.addScriptToEvaluateOnNewDocument",
                {"source": "delete HTMLCanvasElement.prototype.transferControlToOffscreen;"},
            )
            page.navigate(server.url)
            self.assertTrue(
                page.evaluate("document.getElementById('status').textContent").startswith(
                    "This browser cannot draw on a canvas from a worker (OffscreenCanvas):"
                )
            )
            self.assertEqual(buttons_disabled(page), [True, True])
        finally:
            page.close()


class Failures(unittest.TestCase):
    """Each way the page can fail to start says so on the page, and the
    buttons that act on the program are disabled with the reason."""

    CASES = (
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

    def open(self, url, before=None):
        page = browser.open_page()
        self.addCleanup(page.close)
        page.call("Page.enable")
        page.call("Runtime.enable")
        if before:
            before(page)
        page.navigate(url)
        return page

    def test_a_site_that_cannot_start_the_program_says_why(self):
        for name, change, headers, words in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                site_server = devtools.SiteServer(copy_of_site(folder, change), headers)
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

    def test_a_page_opened_as_a_file_says_to_serve_the_folder(self):
        page = self.open(pathlib.Path(SITE, "index.html").as_uri())
        self.assertIn("serve the folder, e.g. bash scripts/web --serve", page_status(page))
        self.assertEqual(buttons_disabled(page), [True, True])

    def test_without_javascript_the_page_says_it_needs_it(self):
        page = self.open(
            server.url, lambda p: p.call("Emulation.setScriptExecutionDisabled", {"value": True})
        )
        text = page.evaluate("document.body.innerText")
        self.assertIn("needs JavaScript", text)
        self.assertNotIn("Loading", text)
        self.assertEqual(
            page.evaluate("[...document.querySelectorAll('button')].every(b => b.disabled || b.hidden)"),
            True,
        )

    def test_the_page_runs_from_a_sub_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            shutil.copytree(SITE, pathlib.Path(folder, "games", "stars"))
            site_server = devtools.SiteServer(folder)
            try:
                page = self.open(site_server.url + "games/stars/")
                page.wait_for("document.getElementById('status').textContent === ''", timeout=15)
                self.assertEqual(buttons_disabled(page), [False, False])
            finally:
                site_server.close()


class Loading(unittest.TestCase):
    def test_loading_is_shown_until_the_first_picture(self):
        page = browser.open_page()
        try:
            page.call("Page.enable")
            page.hold_workers()
            page.navigate(server.url)
            worker = page.worker()
            # The worker has not run: no picture yet.
            self.assertEqual(page_status(page), "Loading…")
            self.assertTrue(page.evaluate("document.getElementById('save').disabled"))
            worker.call("Runtime.runIfWaitingForDebugger")
            page.wait_for("document.getElementById('status').textContent === ''", timeout=10)
            self.assertFalse(page.evaluate("document.getElementById('save').disabled"))
        finally:
            page.close()


class PageFiles(unittest.TestCase):
    def test_the_icons_and_the_manifest_are_served(self):
        page = browser.open_page()
        try:
            page.call("Page.enable")
            page.navigate(server.url)
            answers = page.evaluate(
                """(async () => {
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
            )
            self.assertEqual(set(answers["codes"]), {200}, answers)
            self.assertGreaterEqual(len(answers["codes"]), 4, answers)
            self.assertEqual(answers["name"], "stars")
            self.assertIn(answers["display"], ("fullscreen", "standalone"))
            self.assertEqual(answers["background"], "#000000")
            self.assertTrue(answers["description"] and answers["title"])
        finally:
            page.close()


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

# Counts the key messages the page posts to its worker.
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


class BrowsersKeys(PageCase):
    def keydown(self, key, code, modifiers):
        flags = ", ".join("%s: true" % m for m in modifiers.split())
        return self.page.evaluate(
            "document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown',"
            " {key: %r, code: %r, bubbles: true, cancelable: true%s}))"
            % (key, code, (", " + flags) if flags else "")
        )

    def test_the_browsers_keys_are_left_to_it_and_q_still_ends_the_run(self):
        self.page.evaluate(COUNT_SENT_KEYS)
        for key, code, modifiers in BROWSERS_KEYS:
            with self.subTest(key=key, modifiers=modifiers):
                self.assertTrue(self.keydown(key, code, modifiers), "default prevented")
        self.assertEqual(self.page.evaluate("self.starsSentKeys"), 0)
        # The program's own keys are taken and sent.
        self.assertFalse(self.keydown("-", "Minus", ""))
        self.assertEqual(self.page.evaluate("self.starsSentKeys"), 1)
        self.end_the_run()

    def test_tab_moves_the_focus_and_a_focused_button_keeps_enter(self):
        self.page.evaluate(COUNT_SENT_KEYS)
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "screen")
        tab = {"key": "Tab", "code": "Tab", "windowsVirtualKeyCode": 9, "nativeVirtualKeyCode": 9}
        self.page.call("Input.dispatchKeyEvent", dict(tab, type="rawKeyDown"))
        self.page.call("Input.dispatchKeyEvent", dict(tab, type="keyUp"))
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "fullscreen")
        enter = {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13,
                 "nativeVirtualKeyCode": 13, "text": "\r"}
        self.page.call("Input.dispatchKeyEvent", dict(enter, type="keyDown"))
        self.page.call("Input.dispatchKeyEvent", dict(enter, type="keyUp", text=""))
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


class FullScreen(PageCase):
    def test_full_screen_keeps_the_shape_and_the_controls(self):
        # Room for 1600 x 1200, where whole pixels give 4:3 exactly.
        self.view_in(1700, 1300)
        self.page.call(
            "Runtime.evaluate",
            {"expression": "document.getElementById('fullscreen').click()", "userGesture": True},
        )
        self.page.wait_for("document.fullscreenElement !== null", timeout=5)
        self.settle(0.5)
        self.assertEqual(self.page.evaluate("document.fullscreenElement.id"), "stage")
        box = shown_picture(self.page)
        self.assertLessEqual(abs(box["width"] - box["height"] * 4 / 3), 1, box)
        self.assertEqual((box["width"], box["height"]), (1600, 1200), box)
        self.assertLessEqual(box["bottom_of_bar"], box["innerHeight"] + 0.5, box)
        self.assertTrue(
            self.page.evaluate(
                "getComputedStyle(document.getElementById('fullscreen')).display !== 'none'"
            )
        )
        self.assert_moves("the run goes on in full screen")
        self.page.call("Emulation.clearDeviceMetricsOverride")


class Touch(PageCase):
    def tap(self, selector):
        x, y = self.page.evaluate(
            "(() => { const r = document.querySelector(%r).getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % selector
        )
        point = [{"x": x, "y": y}]
        self.page.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.page.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        self.settle(0.03)

    def test_the_on_screen_keys_act_as_the_keyboards_and_run_again(self):
        self.page.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.view_in(390, 844, 3, mobile=True)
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
        self.page.wait_for("document.getElementById('status').textContent === 'The run has ended.'")
        self.page.wait_for("!document.getElementById('again').hidden")
        self.tap("#again")
        # The new run's worker, held at its start as the first was.
        self.worker = self.page.worker()
        self.worker.call("Runtime.enable")
        self.worker.evaluate(COUNT_PUTS)
        self.worker.call("Runtime.runIfWaitingForDebugger")
        self.worker.wait_for("self.starsTestPuts > 2")
        self.page.wait_for("document.getElementById('status').textContent === ''")
        self.assertEqual(self.canvas_and_size()[1], (WIDTH, HEIGHT))
        self.assert_moves("the new run's stars fly")
        self.page.call("Emulation.clearDeviceMetricsOverride")
        self.page.call("Emulation.setTouchEmulationEnabled", {"enabled": False})


def main():
    global SITE, CAPTION_PICTURE
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True, help="the built site folder")
    parser.add_argument(
        "--caption-picture",
        required=True,
        help="star_field_caption_picture of a native build (the ci preset's bin/)",
    )
    arguments, rest = parser.parse_known_args()
    SITE = os.path.abspath(arguments.site)
    CAPTION_PICTURE = os.path.abspath(arguments.caption_picture)
    for needed in ("index.html", "stars.js", "stars.wasm"):
        if not os.path.exists(os.path.join(SITE, needed)):
            sys.exit("page_test: no %s in %s (bash scripts/web builds it)" % (needed, SITE))
    if not os.access(CAPTION_PICTURE, os.X_OK):
        sys.exit(
            "page_test: no %s (cmake --build --preset ci builds it)" % CAPTION_PICTURE
        )
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
