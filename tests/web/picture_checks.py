"""What both browsers' tests look for in the picture that the page shows
(read from the program's canvas): the native program's caption pixel for
pixel, a picture that moves, one that stands still."""

import subprocess
import time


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
    """For a test case that has canvas() (the picture's RGBA bytes) and
    settle(seconds)."""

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
