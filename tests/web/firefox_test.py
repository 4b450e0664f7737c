"""The star field's web page in headless Firefox ESR, driven over WebDriver
BiDi (bidi.py): the main cases of page_test.py, in a second engine. The site
is served from a local static server; the canvas is read in the program's
worker. Full screen is not tried: Firefox headless denies it.

    python3 tests/web/firefox_test.py --site build/web/site \
        --caption-picture build/ci/bin/star_field_caption_picture [unittest options]

Exits with 77 (skipped) when no firefox-esr is installed.
"""

import argparse
import base64
import os
import pathlib
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bidi  # noqa: E402
import devtools  # noqa: E402
import picture_checks  # noqa: E402
import png_pixels  # noqa: E402
from page_test import READ_CANVAS  # noqa: E402

SKIPPED = 77
WIDTH, HEIGHT = 320, 200
SITE = None
CAPTION_PICTURE = None
server = None
browser = None

# Firefox lists the worker's realm but cannot yet run a script in it: the
# tests start the worker from this script instead, served beside the site. It
# counts the putImageData calls, as page_test.py does, and answers the page's
# bridge (bidi.WORKER_HOOK) before the program's own script runs.
TEST_WORKER = "stars-test-worker.js"
TEST_WORKER_SCRIPT = (
    """
(() => {
  const put = OffscreenCanvasRenderingContext2D.prototype.putImageData;
  self.starsTestPuts = 0;
  OffscreenCanvasRenderingContext2D.prototype.putImageData = function (...args) {
    self.starsTestPuts += 1;
    return put.apply(this, args);
  };
})();
"""
    + bidi.WORKER_HOOK
    + "\nimportScripts(new URL(self.location.href).searchParams.get('of'));\n"
)


def setUpModule():
    global server, browser
    server = devtools.SiteServer(SITE, scripts={"/" + TEST_WORKER: TEST_WORKER_SCRIPT})
    browser = bidi.Browser()
    browser.subscribe("log.entryAdded")
    browser.call(
        "script.addPreloadScript",
        {"functionDeclaration": bidi.worker_bridge_page(TEST_WORKER)},
    )


def tearDownModule():
    browser.close()
    server.close()


class PageCase(picture_checks.PictureChecks, unittest.TestCase):
    """Each case opens the page in a fresh tab."""

    def setUp(self):
        browser.events()
        self.page = browser.open_tab()
        self.page.navigate(server.url)
        self.worker = self.page.worker()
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

    def status(self):
        return self.page.evaluate("document.getElementById('status').textContent.trim()")

    def settle(self, seconds):
        browser.pump(seconds)

    def press(self, key, times=1):
        for _ in range(times):
            self.page.press(key)
            # The frame loop takes one key a frame (10 ms) from a PC key
            # buffer of 15: a typist's pace keeps every key.
            self.settle(0.025)


class Running(PageCase):
    def test_loads_without_console_errors_and_the_picture_moves(self):
        self.settle(1.0)
        errors = [
            "%s %s" % (entry.get("source", {}).get("realm", ""), entry.get("text"))
            for entry in (event["params"] for event in browser.events("log.entryAdded"))
            if entry.get("level") == "error"
        ]
        self.assertEqual(errors, [])
        self.assertEqual(self.status(), "", "the status line is empty while the run goes")
        self.assertEqual(self.canvas_and_size()[1], (WIDTH, HEIGHT))
        self.assert_moves("two reads of the canvas a while apart are the same")

    def test_a_console_error_would_be_seen(self):
        # The check above means something only if errors reach the log.
        self.page.evaluate("console.error('stars-test error')")
        seen = browser.wait_event(
            "log.entryAdded", timeout=5, matches=lambda p: p.get("text") == "stars-test error"
        )
        self.assertEqual(seen["level"], "error")

    def test_the_caption_is_the_native_programs_pixel_for_pixel(self):
        expected = picture_checks.expected_caption(CAPTION_PICTURE)
        self.assertGreater(len(expected), 0)
        wrong = picture_checks.wait_for_caption(expected, self.canvas, WIDTH, self.settle)
        self.assertEqual(wrong[:5], [], "%d caption pixels differ" % len(wrong))

    def test_the_page_shows_the_canvas(self):
        # The screenshot is what the page shows: the worker's picture reaches
        # the screen (not a blank, never-transferred canvas).
        box = self.page.evaluate(
            "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()"
        )
        left, top, width, height = box
        shot = self.page.screenshot(
            {"type": "box", "x": left, "y": top, "width": width, "height": height}
        )
        shot_width, shot_height, rgb = png_pixels.read_rgb(base64.b64decode(shot))
        self.assertGreater(shot_width, WIDTH / 2)
        lit = sum(1 for i in range(0, len(rgb), 3) if rgb[i] or rgb[i + 1] or rgb[i + 2])
        self.assertGreater(lit, 100, "the shown canvas is black")


class Keys(PageCase):
    def test_plus_25_times_stills_the_picture_and_minus_starts_it(self):
        # 50 stars, two fewer a "+": the main block's and the keypad's in turn.
        for i in range(25):
            self.press("+" if i % 2 == 0 else bidi.NUMPAD_ADD)
        self.assert_still("no star flies after 25 times +")
        self.press(bidi.NUMPAD_SUBTRACT)
        self.assert_moves("keypad - lets two stars fly")
        self.press("+")
        self.assert_still("+ stills them again")
        self.press("-")
        self.assert_moves("- lets two stars fly")

    def test_q_ends_the_run_with_the_cleared_text_screen(self):
        self.press("q")
        self.page.wait_for(
            "document.getElementById('status').textContent.trim() === 'The run has ended.'",
            timeout=10,
        )
        self.settle(0.2)
        pixels, size = self.canvas_and_size()
        self.assertEqual(size, (640, HEIGHT), "the text screen's size")
        self.assertEqual(pixels, bytes([0, 0, 0, 255]) * (size[0] * size[1]), "the canvas is black")

    @unittest.skip("Firefox headless denies full screen (Fullscreen request denied)")
    def test_full_screen_by_button_and_by_alt_enter(self):
        pass


class Hidden(PageCase):
    def test_a_hidden_page_makes_no_frames_and_resumes(self):
        # A second tab, brought to the front, hides the first.
        cover = browser.open_tab()
        cover.activate()
        try:
            self.page.wait_for("document.hidden", timeout=5)
        except bidi.ProtocolError:
            cover.close()
            self.skipTest("Firefox headless keeps a tab behind another visible")
        self.settle(0.2)
        puts, picture = self.worker.evaluate("self.starsTestPuts"), self.canvas()
        self.settle(1.5)
        self.assertEqual(self.worker.evaluate("self.starsTestPuts"), puts, "putImageData while hidden")
        self.assertEqual(self.canvas(), picture)
        cover.close()
        self.page.activate()
        self.page.wait_for("!document.hidden")
        self.worker.wait_for("self.starsTestPuts > %d" % puts)
        self.assert_moves("the run resumes when visible again")


class SavePicture(PageCase):
    def test_the_saved_png_is_the_canvas(self):
        # A still picture, so that the saved screen and the canvas are one frame.
        for _ in range(25):
            self.press("+")
        self.assert_still("no star flies")
        folder = pathlib.Path(browser.downloads)
        for number in (1, 2):
            name = "stars-%04d.png" % number
            self.page.evaluate("document.getElementById('save').click()", user_activation=True)
            saved = folder / name
            deadline = time.monotonic() + 10
            while not (saved.exists() and saved.stat().st_size > 0 and not list(folder.glob("*.part"))):
                self.assertLess(time.monotonic(), deadline, "no %s in the downloads" % name)
                self.settle(0.1)
            width, height, rgb = png_pixels.read_rgb(saved.read_bytes())
            self.assertEqual((width, height), (WIDTH, HEIGHT))
            canvas = self.canvas()
            canvas_rgb = bytes(b for i, b in enumerate(canvas) if i % 4 != 3)
            self.assertEqual(rgb, canvas_rgb, name + " is not the canvas")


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
    if not bidi.firefox_program():
        print("firefox_test: skipped, no firefox-esr installed (apt-get install -y firefox-esr)")
        sys.exit(SKIPPED)
    for needed in ("index.html", "stars.js", "stars.wasm"):
        if not os.path.exists(os.path.join(SITE, needed)):
            sys.exit("firefox_test: no %s in %s (bash scripts/web builds it)" % (needed, SITE))
    if not os.access(CAPTION_PICTURE, os.X_OK):
        sys.exit("firefox_test: no %s (cmake --build --preset ci builds it)" % CAPTION_PICTURE)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
