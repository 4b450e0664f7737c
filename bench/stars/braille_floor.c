/* The floor of the text cells in the terminal benchmark: the plainest program
 * that shows a moving 320 x 200 picture in braille. Sixty times a second it
 * moves 50 stars in its picture, pools the whole picture into the dots of the
 * same cells as `stars` takes in a terminal of that size (2 x 4 dots a cell,
 * a dot lit when any pixel under it is), and writes every cell of the frame.
 * It keeps nothing between frames and compares nothing; it runs until it is
 * ended by a signal. */
#include <stdint.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

enum { width_px = 320, height_px = 200, star_count = 50 };
/* `stars` draws at most 640 x 200 cells. */
enum { max_columns = 640, max_rows = 200 };
/* A row: the cursor's move, then three bytes of UTF-8 a cell. */
enum { max_row_bytes = 16 + 3 * max_columns };

struct star {
    int x, y, dx, dy;
};

struct span {
    int begin, end;
};

static uint32_t random_state = 1;

static int random_below(int n) {
    random_state = random_state * 1664525U + 1013904223U;
    return (int)((random_state >> 8U) % (uint32_t)n);
}

static struct star new_star(void) {
    /* One after the other: C leaves the order of an initialiser's calls open. */
    struct star star;
    star.x = random_below(width_px);
    star.y = random_below(height_px);
    star.dx = random_below(5) - 2;
    star.dy = random_below(5) - 2;
    if (star.dx == 0 && star.dy == 0) {
        star.dx = 1;
    }
    return star;
}

static int clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

/* The pixels under dot `dot` of `dots` across `pixels`: at least one. */
static struct span pixels_of_dot(int dot, int dots, int pixels) {
    const int begin = dot * pixels / dots;
    const int end = (dot + 1) * pixels / dots;
    return (struct span){begin, end > begin ? end : begin + 1};
}

static uint8_t picture[height_px][width_px];
static struct span columns_of_dot[2 * max_columns];
static struct span rows_of_dot[4 * max_rows];
static char frame[max_rows * max_row_bytes];

int main(void) {
    struct winsize size = {0};
    (void)ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    /* The picture's cells as `stars` lays them out: 4:3 with the cell's shape
     * (1:2 when the terminal does not tell its pixels), centred. */
    const int terminal_columns = clamp(size.ws_col, 1, 4096);
    const int terminal_rows = clamp(size.ws_row, 1, 2048);
    double cell_shape = 2.0;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
        cell_shape =
            ((double)size.ws_ypixel / terminal_rows) / ((double)size.ws_xpixel / terminal_columns);
    }
    const int fit_columns = clamp(terminal_columns, 1, max_columns);
    const int fit_rows = clamp(terminal_rows, 1, max_rows);
    int rows = fit_rows;
    int columns = (int)(rows * cell_shape * 4.0 / 3.0 + 0.5);
    if (columns > fit_columns) {
        columns = fit_columns;
        rows = (int)(columns * 3.0 / (4.0 * cell_shape) + 0.5);
    }
    columns = clamp(columns, 1, fit_columns);
    rows = clamp(rows, 1, fit_rows);
    const int left = (terminal_columns - columns) / 2;
    const int top = (terminal_rows - rows) / 2;
    for (int x = 0; x < 2 * columns; ++x) {
        columns_of_dot[x] = pixels_of_dot(x, 2 * columns, width_px);
    }
    for (int y = 0; y < 4 * rows; ++y) {
        rows_of_dot[y] = pixels_of_dot(y, 4 * rows, height_px);
    }
    /* Unicode's braille bit of each dot of a cell, by column and row. */
    static const unsigned braille_bit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

    struct star stars[star_count];
    for (int i = 0; i < star_count; ++i) {
        stars[i] = new_star();
    }
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        for (int i = 0; i < star_count; ++i) {
            struct star* star = &stars[i];
            picture[star->y][star->x] = 0;
            star->x += star->dx;
            star->y += star->dy;
            if (star->x < 0 || star->x >= width_px || star->y < 0 || star->y >= height_px) {
                *star = new_star();
            }
            picture[star->y][star->x] = 15;
        }
        char* out = frame;
        for (int row = 0; row < rows; ++row) {
            out += sprintf(out, "\x1B[%d;%dH", top + row + 1, left + 1);
            for (int column = 0; column < columns; ++column) {
                unsigned bits = 0;
                for (int dx = 0; dx < 2; ++dx) {
                    const struct span xs = columns_of_dot[2 * column + dx];
                    for (int dy = 0; dy < 4; ++dy) {
                        const struct span ys = rows_of_dot[4 * row + dy];
                        int lit = 0;
                        for (int y = ys.begin; y < ys.end && !lit; ++y) {
                            for (int x = xs.begin; x < xs.end && !lit; ++x) {
                                lit = picture[y][x] != 0;
                            }
                        }
                        bits |= lit ? braille_bit[dx][dy] : 0U;
                    }
                }
                if (bits == 0) {
                    *out++ = ' ';
                } else {
                    /* U+2800 + bits in UTF-8. */
                    const unsigned c = 0x2800U + bits;
                    *out++ = (char)(0xE0U | (c >> 12U));
                    *out++ = (char)(0x80U | ((c >> 6U) & 0x3FU));
                    *out++ = (char)(0x80U | (c & 0x3FU));
                }
            }
        }
        for (const char* done = frame; done < out;) {
            const ssize_t wrote = write(STDOUT_FILENO, done, (size_t)(out - done));
            if (wrote <= 0) {
                return 0;
            }
            done += wrote;
        }
        next.tv_nsec += 16666667;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    }
}
