#!/usr/bin/env python3
"""Serves the star field's built web page on 127.0.0.1 (scripts/web --serve).

    python3 scripts/serve-web.py [--port N] [--prefix /stars/] [--directory build/web/site]

A request whose Accept-Encoding allows it gets the build's precompressed copy
(name.br, then name.gz) with its Content-Encoding, as a static host that is set
up for them would send it. --prefix serves the site under a sub-folder only, to
show that the page asks for nothing by an absolute path. Standard library only.
"""

import argparse
import errno
import http.server
import os
import re
import sys
import urllib.parse

# The types that the page's loading depends on: a browser compiles WebAssembly
# while it downloads only from application/wasm, and a worker or module script
# must be JavaScript. Python's own table differs between versions.
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
    ".gz": "application/gzip",
    ".br": "application/octet-stream",
}

# Preferred first: brotli's copies are the smaller.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The codings that an Accept-Encoding header allows (q above 0)."""
    allowed = {}
    for item in (header or "").split(","):
        name, _, params = item.strip().partition(";")
        name = name.strip().lower()
        if not name:
            continue
        quality = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        allowed[name] = quality > 0
    wildcard = allowed.get("*", False)
    return {name for name, _ in ENCODINGS if allowed.get(name, wildcard)}


class Handler(http.server.SimpleHTTPRequestHandler):
    prefix = "/"

    def end_headers(self):
        # A rebuilt page is fetched again rather than taken from the cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        url = urllib.parse.urlsplit(self.path)
        path = url.path  # translate_path unquotes it
        if not path.startswith(self.prefix):
            if path + "/" == self.prefix:
                return self.redirect(self.prefix)
            self.send_error(404, "Not under " + self.prefix)
            return None
        local = self.translate_path("/" + path[len(self.prefix):])
        if os.path.isdir(local):
            if not url.path.endswith("/"):
                return self.redirect(url.path + "/")
            local = os.path.join(local, "index.html")
        if not os.path.isfile(local):
            self.send_error(404, "File not found")
            return None

        extension = os.path.splitext(local)[1].lower()
        content_type = TYPES.get(extension) or self.guess_type(local)
        sent, encoding = local, None
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            copy = local + suffix
            # A copy older than its original is left from an earlier build
            # (in whole seconds: brotli gives its copy the original's time so).
            if (name in accepted and os.path.isfile(copy)
                    and int(os.path.getmtime(copy)) >= int(os.path.getmtime(local))):
                sent, encoding = copy, name
                break
        try:
            body = open(sent, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if extension not in (".gz", ".br"):
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", self.date_time_string(os.path.getmtime(sent)))
        self.end_headers()
        return body

    def redirect(self, location):
        self.send_response(301)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()
        return None

    def list_directory(self, path):
        self.send_error(404, "File not found")
        return None


class Parser(argparse.ArgumentParser):
    def error(self, message):
        # One line, in the words of scripts/web, which passes its options on.
        message = re.sub(r"^argument (\S+): ", r"\1 ", message)
        print(f"scripts/web: {message}", file=sys.stderr)
        sys.exit(2)


def port_number(text):
    if not text.isdigit() or not 1 <= int(text) <= 65535:
        raise argparse.ArgumentTypeError(f"wants a number from 1 to 65535, not {text!r}")
    return int(text)


def prefix_path(text):
    if not text.startswith("/"):
        raise argparse.ArgumentTypeError(f"wants a path that starts with /, not {text!r}")
    return text.rstrip("/") + "/"


def main():
    parser = Parser(description="Serves the built web page on 127.0.0.1.")
    parser.add_argument("--port", type=port_number, default=8000)
    parser.add_argument("--prefix", type=prefix_path, default="/")
    parser.add_argument("--directory", default="build/web/site")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.directory, "index.html")):
        print(f"scripts/web: no page in {args.directory} (build it with bash scripts/web)",
              file=sys.stderr)
        return 1

    class SiteHandler(Handler):
        prefix = args.prefix

        def __init__(self, *a, **k):
            super().__init__(*a, directory=args.directory, **k)

    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), SiteHandler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            print(f"scripts/web: port {args.port} is taken; choose another with --port N",
                  file=sys.stderr)
        else:
            print(f"scripts/web: cannot serve on port {args.port}: {error.strerror}",
                  file=sys.stderr)
        return 1
    print(f"serving {args.directory} on http://127.0.0.1:{args.port}{args.prefix} (Ctrl-C stops)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
