"""The caption of the native program, pixel for pixel, against the picture
that a browser's page shows (read from the program's canvas)."""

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
