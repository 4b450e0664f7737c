"""The star field's web page in headless Firefox ESR, driven over WebDriver
BiDi (bidi.py): the cases of page_test.py, in a second engine. The site is
served from a local static server; the canvas is read in the program's
worker. The on-screen keys are tried in a browser whose pointer is a finger,
the page without JavaScript in one with JavaScript off.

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
from picture_checks import (  # noqa: E402
    COUNT_PUTS, SHOWN_PICTURE, buttons_disabled, page_status)

SKIPPED = 77
WIDTH, HEIGHT = picture_checks.WIDTH, picture_checks.HEIGHT
SITE = None
CAPTION_PICTURE = None
server = None
browser = None

# The headless screen, which a full-screen page fills: a common one, where
# whole pixels do not give 4:3 (the picture's blocks are smoothed to it).
SCREEN = (1920, 1080)

# A pointer that is a finger, as on a phone: the page's coarse-pointer media
# queries match (Firefox has no command to emulate it in one tab).
FINGER = {"ui.primaryPointerCapabilities": 1, "ui.allPointerCapabilities": 1}

# Firefox lists the worker's realm but cannot yet run a script in it: the
# tests start the worker from this script instead, served beside the site. It
# counts the putImageData calls and the animation frames, as page_test.py
# does, and answers the page's bridge (bidi.WORKER_HOOK) before the program's
# own script runs.
TEST_WORKER = "stars-test-worker.js"
TEST_WORKER_SCRIPT = (
    COUNT_PUTS
    + bidi.WORKER_HOOK
    + "\nimportScripts(new URL(self.location.href).searchParams.get('of'));\n"
)

# The same, holding the program back until starsTestGo() is run in the
# worker: the page's messages meanwhile (its canvas) wait and then reach it.
HELD_WORKER = "stars-test-held-worker.js"
HELD_WORKER_SCRIPT = (
    COUNT_PUTS
    + bidi.WORKER_HOOK
    + """
const early = [];
const keep = event => early.push(event);
self.addEventListener('message', keep);
self.starsTestGo = () => {
  self.removeEventListener('message', keep);
  importScripts(new URL(self.location.href).searchParams.get('of'));
  early.forEach(event => self.onmessage(event));
  return true;
};
"""
)

IN_FULL_SCREEN = "document.fullscreenElement !== null"
RUN_ENDED = "document.getElementById('status').textContent.trim() === 'The run has ended.'"


def setUpModule():
    global server, browser
    server = devtools.SiteServer(
        SITE,
        scripts={"/" + TEST_WORKER: TEST_WORKER_SCRIPT, "/" + HELD_WORKER: HELD_WORKER_SCRIPT},
    )
    browser = bidi.Browser(screen=SCREEN)
    browser.subscribe("log.entryAdded")


def tearDownModule():
    browser.close()
    server.close()


def next_frames(page):
    # Two of the page's animation frames: whatever a resize or full screen
    # changed has been laid out and its ResizeObserver has run.
    page.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")


class PageCase(picture_checks.PictureChecks, unittest.TestCase):
    """Each case opens the page in a fresh tab, its worker started from the
    test's script."""

    browser = None  # the module's, unless the class starts its own

    def setUp(self):
        self.browser = type(self).browser or browser
        self.browser.events()
        self.page = self.browser.open_tab()
        self.page.preload(bidi.worker_bridge_page(TEST_WORKER))
        self.page.navigate(server.url)
        self.worker = self.page.worker()
        # Running: the first pictures are drawn, the caption on them.
        self.worker.wait_for("self.starsTestPuts > 2")
        self.settle(0.3)

    def tearDown(self):
        self.page.close()

    # -- what the tests look at --------------------------------------------

    def settle(self, seconds):
        self.browser.pump(seconds)

    def view_in(self, width, height, ratio=1):
        """The page in a viewport of width x height CSS pixels, the picture
        fitted to it."""
        self.page.set_viewport(width, height, ratio)
        self.page.wait_for(
            "innerWidth === %d && innerHeight === %d && devicePixelRatio === %s"
            % (width, height, ratio),
            timeout=10,
        )
        next_frames(self.page)

    def end_the_run(self):
        self.press("q")
        self.page.wait_for(RUN_ENDED, timeout=10)

    def press(self, key, times=1):
        for _ in range(times):
            self.page.press(key)
            # The frame loop takes one key a frame (10 ms) from a PC key
            # buffer of 15: a typist's pace keeps every key.
            self.settle(0.025)

    def enter_full_screen_by_the_button(self):
        self.page.evaluate("document.getElementById('fullscreen').click()", user_activation=True)
        self.page.wait_for(IN_FULL_SCREEN, timeout=5)


class Running(PageCase):
    def test_loads_without_console_errors_and_the_picture_moves(self):
        self.settle(1.0)
        errors = [
            "%s %s" % (entry.get("source", {}).get("realm", ""), entry.get("text"))
            for entry in (event["params"] for event in self.browser.events("log.entryAdded"))
            if entry.get("level") == "error"
        ]
        self.assertEqual(errors, [])
        self.assertEqual(self.status(), "", "the status line is empty while the run goes")
        self.assertEqual(self.canvas_and_size()[1], (WIDTH, HEIGHT))
        self.assert_moves("two reads of the canvas a while apart are the same")

    def test_a_console_error_would_be_seen(self):
        # The check above means something only if errors reach the log.
        self.page.evaluate("console.error('stars-test error')")
        seen = self.browser.wait_event(
            "log.entryAdded", timeout=5, matches=lambda p: p.get("text") == "stars-test error"
        )
        self.assertEqual(seen["level"], "error")

    def test_the_caption_is_the_native_programs_pixel_for_pixel(self):
        self.assert_the_caption_is_the_native_programs(CAPTION_PICTURE)

    def test_each_animation_frame_draws_the_picture_at_most_once(self):
        self.assert_each_animation_frame_draws_the_picture_at_most_once()

    def test_the_picture_has_whole_device_pixels_and_fits_the_viewport(self):
        for width, height, ratio, expected in picture_checks.VIEWPORTS:
            self.view_in(width, height, ratio)
            self.assert_fits(self.page.evaluate(SHOWN_PICTURE), width, height, ratio, expected)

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
        self.assert_plus_stills_the_picture_and_minus_starts_it(bidi.NUMPAD_ADD, bidi.NUMPAD_SUBTRACT)

    def test_a_flood_of_presses_keeps_15_and_q_still_ends_the_run_at_once(self):
        self.assert_a_flood_keeps_15_and_q_still_ends_the_run()

    def test_q_ends_the_run_with_the_cleared_text_screen(self):
        self.assert_q_leaves_the_cleared_text_screen()

    def test_the_text_screen_is_crisp_unless_shown_smaller_than_it_is(self):
        self.end_the_run()
        self.assertEqual(self.canvas_and_size()[1], (640, HEIGHT))
        rendering = "getComputedStyle(document.getElementById('screen')).imageRendering"
        for width, height, expected in picture_checks.TEXT_SCREEN_VIEWPORTS:
            self.view_in(width, height)
            self.assertEqual(self.page.evaluate(rendering), expected, "in %d x %d" % (width, height))

    def test_full_screen_by_button_and_by_alt_enter(self):
        self.enter_full_screen_by_the_button()
        self.page.press(bidi.ENTER, hold=bidi.ALT)
        self.page.wait_for("!(%s)" % IN_FULL_SCREEN, timeout=5)
        self.page.press(bidi.ENTER, hold=bidi.ALT)
        self.page.wait_for(IN_FULL_SCREEN, timeout=5)
        self.assert_moves("the run goes on in full screen")


class BrowsersKeys(PageCase):
    def test_the_browsers_keys_are_left_to_it_and_q_still_ends_the_run(self):
        self.assert_the_browsers_keys_are_left_to_it()
        self.end_the_run()

    def test_tab_moves_the_focus_and_a_focused_button_keeps_enter(self):
        self.assert_tab_moves_the_focus_and_a_focused_button_keeps_enter(
            lambda: self.page.press(bidi.TAB), lambda: self.page.press(bidi.ENTER)
        )


class FullScreen(PageCase):
    def test_full_screen_keeps_the_shape_and_the_controls(self):
        self.enter_full_screen_by_the_button()
        self.page.wait_for("innerWidth === %d && innerHeight === %d" % SCREEN, timeout=5)
        next_frames(self.page)
        width, height, size, blocks = next(
            screen for screen in picture_checks.FULL_SCREENS if screen[:2] == SCREEN
        )
        self.assert_full_screen_fills_at_4_3(width, height, size, blocks)


class Loading(unittest.TestCase):
    def test_loading_is_shown_until_the_first_picture(self):
        page = browser.open_tab()
        self.addCleanup(page.close)
        page.preload(bidi.worker_bridge_page(HELD_WORKER))
        page.navigate(server.url)
        worker = page.worker()
        # The program has not run: no picture yet.
        self.assertEqual(page_status(page), "Loading…")
        self.assertTrue(page.evaluate("document.getElementById('save').disabled"))
        worker.evaluate("self.starsTestGo()")
        page.wait_for("document.getElementById('status').textContent === ''", timeout=10)
        self.assertFalse(page.evaluate("document.getElementById('save').disabled"))


class PageFiles(unittest.TestCase):
    def test_the_icons_and_the_manifest_are_served(self):
        page = browser.open_tab()
        self.addCleanup(page.close)
        page.navigate(server.url)
        picture_checks.assert_page_files(self, page.evaluate(picture_checks.PAGE_FILES))


class Hidden(PageCase):
    def test_a_hidden_page_makes_no_frames_and_resumes(self):
        # A second tab, brought to the front, hides the first.
        cover = self.browser.open_tab()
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
        folder = pathlib.Path(self.browser.downloads)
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


class Touch(PageCase):
    """In a browser of its own, whose pointer is a finger."""

    @classmethod
    def setUpClass(cls):
        cls.browser = bidi.Browser(prefs=FINGER)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def tap(self, selector):
        x, y = self.page.evaluate(
            "(() => { const r = document.querySelector(%r).getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % selector
        )
        self.page.tap(x, y)
        self.settle(0.03)

    def test_the_on_screen_keys_act_as_the_keyboards_and_run_again(self):
        self.view_in(390, 844, 3)
        self.assert_the_on_screen_keys_act_as_the_keyboards_and_end_the_run(RUN_ENDED)
        # The new run's worker, started from the test's script as the first was.
        self.page.wait_for("document.getElementById('again').hidden")
        self.worker = self.page.worker()
        self.worker.wait_for("self.starsTestPuts > 2")
        self.page.wait_for("document.getElementById('status').textContent === ''")
        self.assertEqual(self.canvas_and_size()[1], (WIDTH, HEIGHT))
        self.assert_moves("the new run's stars fly")


class WithoutWorkerCanvas(unittest.TestCase):
    def test_a_browser_without_canvases_in_workers_is_told_so(self):
        page = browser.open_tab()
        self.addCleanup(page.close)
        page.preload("() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; }")
        page.navigate(server.url)
        status = page_status(page)
        self.assertTrue(
            status.startswith("This browser cannot draw on a canvas from a worker (OffscreenCanvas):"),
            status,
        )
        self.assertEqual(buttons_disabled(page), [True, True])


class Failures(picture_checks.FailureChecks, unittest.TestCase):
    """Each way the page can fail to start says so on the page, and the
    buttons that act on the program are disabled with the reason. The page
    runs as the site has it, its own worker and all."""

    def open(self, url, in_browser=None):
        page = (in_browser or browser).open_tab()
        self.addCleanup(page.close)
        page.navigate(url)
        return page

    def test_a_site_that_cannot_start_the_program_says_why(self):
        self.assert_each_broken_site_says_why(SITE)

    def test_a_page_opened_as_a_file_says_to_serve_the_folder(self):
        self.assert_a_file_page_says_to_serve_the_folder(SITE)

    def test_without_javascript_the_page_says_it_needs_it(self):
        # Firefox turns scripts off for a whole browser, not for one tab.
        scriptless = bidi.Browser(prefs={"javascript.enabled": False})
        self.addCleanup(scriptless.close)
        page = self.open(server.url, scriptless)
        text = page.evaluate("document.body.innerText")
        self.assertIn("needs JavaScript", text)
        self.assertNotIn("Loading", text)
        self.assertEqual(
            page.evaluate("[...document.querySelectorAll('button')].every(b => b.disabled || b.hidden)"),
            True,
        )

    def test_the_page_runs_from_a_sub_folder(self):
        self.assert_the_page_runs_from_a_sub_folder(SITE)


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
