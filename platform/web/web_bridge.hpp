// What the program asks of the page, from the worker it runs in: the
// functions of web_bridge.js. Those marked as waiting give the browser control
// back until they return (the frame loop is unwound and resumed).
#pragma once

#include <cstdint>

extern "C" {

// Waits until the page has handed over its canvas.
void stars_wait_for_canvas();
// Puts the rectangle [left, right) x [top, bottom) of a width x height RGBA
// picture on the canvas, at its place; the canvas takes the picture's width.
void stars_put_picture(const std::uint8_t* rgba, int width, int height, int left, int top,
                       int right, int bottom);
// The number of the animation frame that the last sleep woke at.
int stars_animation_frame();
// One key from the page's queue: its place on the keyboard (KeyboardEvent's
// code), its character or name (key) and the modifier bits. 0 when the queue
// is empty.
int stars_next_key(char* code, int code_size, char* key, int key_size, int* modifiers);
// With a picture waiting, waits until the next animation frame (a timer of
// at least `milliseconds` where the worker has none); without, `milliseconds`.
// Either way while the page is hidden.
void stars_sleep(double milliseconds, bool picture_waiting);
// Tells the page that the run has ended, and waits for ever.
void stars_run_ended();
// A line for the browser's console.
void stars_log(const char* text);
}
