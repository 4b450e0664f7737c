/* The floor of the kitty images in the terminal benchmark: the least that a
 * program showing a moving picture in kitty images does. Sixty times a second
 * it moves 50 white pixels in its 320 x 200 picture, scales the whole picture
 * by the same whole multiple as `stars` takes in a terminal of that size
 * (320 x 240 times it: each column repeated, each row 1.2 times as often),
 * and sends it as one image, RGB compressed by zlib (f=24, o=z, zlib's
 * default level), in base64 chunks of 4096 bytes, under one number, so that
 * each image takes the place of the one before. It keeps nothing between
 * frames and compares nothing; it runs until it is ended by a signal. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

enum { width_px = 320, height_px = 200, star_count = 50 };
/* As `stars`: a picture of at most 8 times 320 x 240. */
enum { max_scale = 8 };
enum { chunk_bytes = 4096 };

struct star {
    int x, y, dx, dy;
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

static const char base64_digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/* The base64 of `size` bytes into `out`; its length. */
static size_t base64(const uint8_t* bytes, size_t size, char* out) {
    char* at = out;
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t group =
            (uint32_t)bytes[i] << 16U | (uint32_t)bytes[i + 1] << 8U | bytes[i + 2];
        *at++ = base64_digits[group >> 18U];
        *at++ = base64_digits[(group >> 12U) & 0x3FU];
        *at++ = base64_digits[(group >> 6U) & 0x3FU];
        *at++ = base64_digits[group & 0x3FU];
    }
    if (i < size) {
        const int two = i + 1 < size;
        const uint32_t group =
            (uint32_t)bytes[i] << 16U | (two ? (uint32_t)bytes[i + 1] << 8U : 0U);
        *at++ = base64_digits[group >> 18U];
        *at++ = base64_digits[(group >> 12U) & 0x3FU];
        *at++ = two ? base64_digits[(group >> 6U) & 0x3FU] : '=';
        *at++ = '=';
    }
    return (size_t)(at - out);
}

static int write_all(const char* bytes, size_t size) {
    for (const char* done = bytes; done < bytes + size;) {
        const ssize_t wrote = write(STDOUT_FILENO, done, (size_t)(bytes + size - done));
        if (wrote <= 0) {
            return 0;
        }
        done += wrote;
    }
    return 1;
}

static uint8_t picture[height_px][width_px];

int main(void) {
    struct winsize size = {0};
    (void)ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    /* The picture as `stars` lays it out: the largest whole multiple of
     * 320 x 240 in the terminal's cells but its last row, its cells centred. */
    const int columns = clamp(size.ws_col, 1, 4096);
    const int rows = clamp(size.ws_row, 2, 2048);
    const int cell_width_px = size.ws_xpixel / columns;
    const int cell_height_px = size.ws_ypixel / rows;
    if (cell_width_px <= 0 || cell_height_px <= 0) {
        return 1; /* no pixels told: no pictures */
    }
    int scale = (columns * cell_width_px) / 320;
    if ((rows - 1) * cell_height_px / 240 < scale) {
        scale = (rows - 1) * cell_height_px / 240;
    }
    scale = clamp(scale, 1, max_scale);
    const int image_width_px = 320 * scale;
    const int image_height_px = 240 * scale;
    const int picture_columns = (image_width_px + cell_width_px - 1) / cell_width_px;
    const int picture_rows = (image_height_px + cell_height_px - 1) / cell_height_px;
    const int left = (columns - picture_columns) / 2;
    const int top = (rows - 1 - picture_rows) / 2;

    const size_t rgb_size = (size_t)image_width_px * image_height_px * 3;
    uint8_t* rgb = malloc(rgb_size);
    const uLong bound = compressBound((uLong)rgb_size);
    uint8_t* compressed = malloc(bound);
    char* encoded = malloc((bound + 2) / 3 * 4);
    /* The keys, the chunks' own framing and the cursor's move. */
    char* frame = malloc((bound + 2) / 3 * 4 * 2 + 256);
    if (rgb == NULL || compressed == NULL || encoded == NULL || frame == NULL) {
        return 1;
    }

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
            picture[star->y][star->x] = 255;
        }
        uint8_t* pixel = rgb;
        for (int y = 0; y < image_height_px; ++y) {
            const uint8_t* row = picture[y * height_px / image_height_px];
            for (int x = 0; x < image_width_px; ++x, pixel += 3) {
                pixel[0] = pixel[1] = pixel[2] = row[x / scale];
            }
        }
        uLongf compressed_size = bound;
        if (compress(compressed, &compressed_size, rgb, (uLong)rgb_size) != Z_OK) {
            return 1;
        }
        const size_t encoded_size = base64(compressed, compressed_size, encoded);

        char* out = frame;
        out += sprintf(out, "\x1B[%d;%dH\x1B_Ga=T,i=1,q=2,C=1,f=24,o=z,s=%d,v=%d", top + 1,
                       left + 1, image_width_px, image_height_px);
        for (size_t at = 0; at < encoded_size; at += chunk_bytes) {
            const size_t length = encoded_size - at < chunk_bytes ? encoded_size - at : chunk_bytes;
            const int more = at + length < encoded_size;
            if (at > 0) {
                out += sprintf(out, "\x1B_Gm=%d,q=2", more);
            } else if (more) {
                out += sprintf(out, ",m=1");
            }
            *out++ = ';';
            for (size_t i = 0; i < length; ++i) {
                *out++ = encoded[at + i];
            }
            *out++ = '\x1B';
            *out++ = '\\';
        }
        if (!write_all(frame, (size_t)(out - frame))) {
            return 0;
        }
        next.tv_nsec += 16666667;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    }
}
