"""scripts/serve-web.py against the built site, and scripts/web's options: the
precompressed copies sent only where Accept-Encoding allows them and equal to
the originals once decompressed, the types a browser needs, the sub-folder,
and the one-line failures (port taken, bad port).

    python3 tests/web/serve_test.py --site build/web/site [unittest options]
"""

import argparse
import gzip
import html.parser
import http.client
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SERVER = ROOT / "scripts" / "serve-web.py"
SITE = None

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Server:
    """serve-web.py on a free port, until stop()."""

    def __init__(self, directory, *options):
        self.port = free_port()
        # The request log goes to a file: a pipe nobody reads would fill and stall the server.
        self.log = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(
            [sys.executable, str(SERVER), "--port", str(self.port), "--directory", str(directory),
             *options],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.first_line = self.process.stdout.readline()
        if not self.first_line:
            self.process.wait(timeout=10)
            self.log.seek(0)
            raise RuntimeError("serve-web.py ended: " + self.log.read())

    def get(self, path, accept_encoding=None, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            connection.putrequest(method, path, skip_accept_encoding=True)
            if accept_encoding is not None:
                connection.putheader("Accept-Encoding", accept_encoding)
            connection.endheaders()
            response = connection.getresponse()
            return response, response.read()
        finally:
            connection.close()

    def stop(self):
        self.process.terminate()
        self.process.communicate(timeout=10)
        self.log.close()


def run_server(*options):
    return subprocess.run([sys.executable, str(SERVER), *options], capture_output=True,
                          text=True, timeout=30)


class BuiltSite(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(SITE)
        cls.compressible = sorted(p.name for p in SITE.iterdir()
                                  if (SITE / (p.name + ".gz")).is_file())

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_says_its_address(self):
        self.assertEqual(self.server.first_line,
                         f"serving {SITE} on http://127.0.0.1:{self.server.port}/ (Ctrl-C stops)\n")

    def test_the_build_made_gzip_copies_of_the_page(self):
        for name in ("index.html", "stars.js", "stars.wasm"):
            self.assertIn(name, self.compressible)

    def test_gzip_when_accepted_decompresses_to_the_original(self):
        for name in self.compressible:
            with self.subTest(name=name):
                response, body = self.server.get("/" + name, "gzip, deflate")
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Content-Encoding"), "gzip")
                self.assertIn("Accept-Encoding", response.getheader("Vary", ""))
                self.assertEqual(int(response.getheader("Content-Length")), len(body))
                extension = os.path.splitext(name)[1]
                if extension in TYPES:
                    self.assertEqual(response.getheader("Content-Type"), TYPES[extension])
                self.assertEqual(gzip.decompress(body), (SITE / name).read_bytes())

    def test_the_original_when_gzip_is_not_accepted(self):
        for accept in (None, "identity", "gzip;q=0", "deflate", "br;q=0, gzip;q=0"):
            with self.subTest(accept=accept):
                response, body = self.server.get("/stars.wasm", accept)
                self.assertEqual(response.status, 200)
                self.assertIsNone(response.getheader("Content-Encoding"))
                self.assertEqual(response.getheader("Content-Type"), "application/wasm")
                self.assertIn("Accept-Encoding", response.getheader("Vary", ""))
                self.assertEqual(body, (SITE / "stars.wasm").read_bytes())

    def test_brotli_when_accepted(self):
        if not (SITE / "stars.wasm.br").is_file():
            self.skipTest("built without brotli")
        for name in ("index.html", "stars.js", "stars.wasm"):
            with self.subTest(name=name):
                response, body = self.server.get("/" + name, "gzip, deflate, br")
                self.assertEqual(response.getheader("Content-Encoding"), "br")
                self.assertEqual(response.getheader("Content-Type"),
                                 TYPES[os.path.splitext(name)[1]])
                self.assertEqual(body, (SITE / (name + ".br")).read_bytes())
                if shutil.which("brotli"):
                    original = subprocess.run(["brotli", "-d", "-c"], input=body,
                                              capture_output=True, check=True).stdout
                    self.assertEqual(original, (SITE / name).read_bytes())
        # Only gzip accepted, or brotli refused: the gzip copy.
        for accept in ("gzip", "br;q=0, *"):
            response, _ = self.server.get("/stars.wasm", accept)
            self.assertEqual(response.getheader("Content-Encoding"), "gzip")

    def test_the_folder_is_its_page(self):
        response, body = self.server.get("/", "gzip")
        self.assertEqual(response.getheader("Content-Type"), "text/html; charset=utf-8")
        self.assertEqual(gzip.decompress(body), (SITE / "index.html").read_bytes())

    def test_head_sends_the_headers_only(self):
        response, body = self.server.get("/stars.wasm", "gzip", method="HEAD")
        self.assertEqual(response.status, 200)
        self.assertEqual(response.getheader("Content-Encoding"), "gzip")
        self.assertEqual(body, b"")

    def test_a_missing_file_is_404(self):
        for path in ("/missing.js", "/missing.js.gz", "/../CMakeCache.txt", "/%2e%2e/CMakeCache.txt"):
            with self.subTest(path=path):
                response, _ = self.server.get(path, "gzip")
                self.assertEqual(response.status, 404)

    def test_the_page_names_its_files_relatively(self):
        # An address from / would miss the files where the site is a sub-folder.
        class Links(html.parser.HTMLParser):
            found = []

            def handle_starttag(self, tag, attrs):
                self.found += [value for key, value in attrs if key in ("src", "href") and value]

        links = Links()
        links.feed((SITE / "index.html").read_text())
        for link in links.found:
            self.assertFalse(link.startswith("/") and not link.startswith("//"), link)


class SubFolder(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(SITE, "--prefix", "/stars/")

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_says_its_address(self):
        self.assertIn(f"http://127.0.0.1:{self.server.port}/stars/ ", self.server.first_line)

    def test_the_site_is_there(self):
        for path, name in (("/stars/", "index.html"), ("/stars/stars.wasm", "stars.wasm"),
                           ("/stars/stars.js?v=1", "stars.js")):
            with self.subTest(path=path):
                response, body = self.server.get(path)
                self.assertEqual(response.status, 200)
                self.assertEqual(body, (SITE / name).read_bytes())

    def test_and_only_there(self):
        for path in ("/", "/stars.wasm", "/index.html", "/starsx/index.html"):
            with self.subTest(path=path):
                response, _ = self.server.get(path)
                self.assertEqual(response.status, 404)

    def test_the_folder_without_its_slash_is_redirected(self):
        response, _ = self.server.get("/stars")
        self.assertEqual(response.status, 301)
        self.assertEqual(response.getheader("Location"), "/stars/")


class MadeUpSite(unittest.TestCase):
    """Types and stale copies, in a folder of the test's own."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = pathlib.Path(cls.folder.name)
        (root / "index.html").write_text("<!doctype html><title>t</title>\n")
        (root / "app.webmanifest").write_text('{"name": "t"}\n')
        (root / "icon.svg").write_text('<svg xmlns="http://www.w3.org/2000/svg"/>\n')
        (root / "empty").mkdir()
        stale = root / "index.html.gz"
        stale.write_bytes(gzip.compress(b"an earlier build\n"))
        past = time.time() - 100
        os.utime(stale, (past, past))
        cls.root = root
        cls.server = Server(root)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.folder.cleanup()

    def test_types(self):
        for name in ("app.webmanifest", "icon.svg"):
            with self.subTest(name=name):
                response, body = self.server.get("/" + name, "gzip")
                self.assertEqual(response.getheader("Content-Type"),
                                 TYPES[os.path.splitext(name)[1]])
                self.assertIsNone(response.getheader("Content-Encoding"))
                self.assertEqual(body, (self.root / name).read_bytes())

    def test_a_copy_older_than_its_original_is_not_sent(self):
        response, body = self.server.get("/index.html", "gzip")
        self.assertIsNone(response.getheader("Content-Encoding"))
        self.assertEqual(body, (self.root / "index.html").read_bytes())

    def test_no_folder_listing(self):
        response, _ = self.server.get("/empty/")
        self.assertEqual(response.status, 404)


class Failures(unittest.TestCase):
    def test_a_taken_port_is_one_line_and_status_1(self):
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen()
            port = holder.getsockname()[1]
            result = run_server("--port", str(port), "--directory", str(SITE))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         f"scripts/web: port {port} is taken; choose another with --port N\n")
        self.assertEqual(result.stdout, "")

    def test_a_bad_port_is_one_line_and_status_2(self):
        for port in ("0", "65536", "-1", "80x", "", "1e3"):
            with self.subTest(port=port):
                result = run_server("--port", port, "--directory", str(SITE))
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertTrue(result.stderr.startswith("scripts/web: --port "), result.stderr)

    def test_no_page_in_the_folder(self):
        with tempfile.TemporaryDirectory() as empty:
            result = run_server("--port", str(free_port()), "--directory", empty)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.count("\n"), 1, result.stderr)


class WebScript(unittest.TestCase):
    """scripts/web's own options, with stand-ins for the programs it runs, which
    note their arguments: nothing is installed, built or served."""

    def run_web(self, *options):
        with tempfile.TemporaryDirectory() as stubs:
            log = pathlib.Path(stubs) / "log"
            for program in ("bash", "cmake", "python3"):
                stub = pathlib.Path(stubs) / program
                stub.write_text(f'#!/bin/sh\necho "{program} $*" >> "{log}"\n')
                stub.chmod(0o755)
            result = subprocess.run(
                ["/bin/bash", str(ROOT / "scripts" / "web"), *options], capture_output=True,
                text=True, timeout=30, env={**os.environ, "PATH": stubs + ":/usr/bin:/bin"})
            return result, log.read_text().splitlines() if log.exists() else []

    def test_the_port_reaches_the_server(self):
        result, calls = self.run_web("--serve", "--port", "08123")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(calls, [
            "bash scripts/setup-debian web",
            "cmake --preset web",
            "cmake --build --preset web",
            "python3 scripts/serve-web.py --port 8123 --directory build/web/site",
        ])

    def test_the_default_port(self):
        result, calls = self.run_web("--serve")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(calls[-1], "python3 scripts/serve-web.py --port 8000 --directory build/web/site")

    def test_build_only(self):
        result, calls = self.run_web()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(calls[-1], "cmake --build --preset web")

    def test_bad_options_stop_before_the_build(self):
        for options in (["--serve", "--port", "0"], ["--serve", "--port", "65536"],
                        ["--serve", "--port"], ["--port", "8001"], ["--serve", "--bogus"]):
            with self.subTest(options=options):
                result, calls = self.run_web(*options)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertEqual(calls, [])


def main():
    global SITE
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True, type=pathlib.Path)
    args, rest = parser.parse_known_args()
    SITE = args.site.resolve()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
