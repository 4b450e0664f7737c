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
import os
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import devtools  # noqa: E402
import picture_checks  # noqa: E402
import png_pixels  # noqa: E402
from picture_checks import (  # noqa: E402
    COUNT_PUTS, SHOWN_PICTURE, buttons_disabled, page_status)

WIDTH, HEIGHT = picture_checks.WIDTH, picture_checks.HEIGHT
SITE = None
CAPTION_PICTURE = None
server = None
browser = None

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

    def puts(self):
        return self.worker.evaluate("self.starsTestPuts")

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
        self.assert_the_caption_is_the_native_programs(CAPTION_PICTURE)

    def test_each_animation_frame_draws_the_picture_at_most_once(self):
        self.assert_each_animation_frame_draws_the_picture_at_most_once()

    def test_the_picture_has_whole_device_pixels_and_fits_the_viewport(self):
        for width, height, ratio, expected in picture_checks.VIEWPORTS:
            self.view_in(width, height, ratio)
            self.assert_fits(self.page.evaluate(SHOWN_PICTURE), width, height, ratio, expected)
        self.page.call("Emulation.clearDeviceMetricsOverride")


class Keys(PageCase):
    def test_plus_25_times_stills_the_picture_and_minus_starts_it(self):
        self.assert_plus_stills_the_picture_and_minus_starts_it("keypad +", "keypad -")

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


class Failures(picture_checks.FailureChecks, unittest.TestCase):
    """Each way the page can fail to start says so on the page, and the
    buttons that act on the program are disabled with the reason."""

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
        self.assert_each_broken_site_says_why(SITE)

    def test_a_page_opened_as_a_file_says_to_serve_the_folder(self):
        self.assert_a_file_page_says_to_serve_the_folder(SITE)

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
        self.assert_the_page_runs_from_a_sub_folder(SITE)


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
            picture_checks.assert_page_files(self, page.evaluate(picture_checks.PAGE_FILES))
        finally:
            page.close()


class BrowsersKeys(PageCase):
    def test_the_browsers_keys_are_left_to_it_and_q_still_ends_the_run(self):
        self.assert_the_browsers_keys_are_left_to_it()
        self.end_the_run()

    def test_tab_moves_the_focus_and_a_focused_button_keeps_enter(self):
        def press(key, **down):
            self.page.call("Input.dispatchKeyEvent", dict(key, **down))
            up = dict(key, type="keyUp")
            if "text" in down:
                up["text"] = ""
            self.page.call("Input.dispatchKeyEvent", up)

        tab = {"key": "Tab", "code": "Tab", "windowsVirtualKeyCode": 9, "nativeVirtualKeyCode": 9}
        enter = {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13,
                 "nativeVirtualKeyCode": 13}
        self.assert_tab_moves_the_focus_and_a_focused_button_keeps_enter(
            lambda: press(tab, type="rawKeyDown"), lambda: press(enter, type="keyDown", text="\r")
        )


class FullScreen(PageCase):
    def test_full_screen_keeps_the_shape_and_the_controls(self):
        for width, height, size, blocks in picture_checks.FULL_SCREENS:
            with self.subTest(screen=(width, height)):
                self.page.call(
                    "Emulation.setDeviceMetricsOverride",
                    {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False,
                     "screenWidth": width, "screenHeight": height},
                )
                self.page.call(
                    "Runtime.evaluate",
                    {"expression": "document.getElementById('fullscreen').click()",
                     "userGesture": True},
                )
                self.page.wait_for("document.fullscreenElement !== null", timeout=5)
                self.settle(0.5)
                self.assert_full_screen_fills_at_4_3(width, height, size, blocks)
                self.page.call(
                    "Runtime.evaluate",
                    {"expression": "document.exitFullscreen()", "userGesture": True},
                )
                self.page.wait_for("document.fullscreenElement === null", timeout=5)
                self.settle(0.3)
                # Back in the page: whole pixels again, one pixel a pixel on the canvas.
                self.assertIsNone(self.worker.evaluate(picture_checks.SCREEN_BLOCKS))
                self.assertEqual(self.page.evaluate(SHOWN_PICTURE)["rendering"], "pixelated")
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
        self.assert_the_on_screen_keys_act_as_the_keyboards_and_end_the_run(
            "document.getElementById('status').textContent === 'The run has ended.'"
        )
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
