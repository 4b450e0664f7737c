"""A small client of the browser's DevTools protocol, and the headless
chromium it drives.

One WebSocket to the browser carries every message; pages are attached in
flat mode, so a message names its page by session. Events that arrive while a
command waits for its answer are kept, per session, for wait_event().
"""

import ctypes
import http.server
import json
import os
import pathlib
import shutil
import signal
import socketserver
import subprocess
import tempfile
import threading
import time

import websocket


class ProtocolError(RuntimeError):
    pass


class SiteServer:
    """The site folder on a free port of 127.0.0.1, served from a thread as
    python's http.server serves it: the plain static server that users run;
    `headers` are added to every answer, and `scripts` maps a path (its
    query aside) to the text of a script of the test's own served there."""

    def __init__(self, folder, headers=None, scripts=None):
        folder = str(folder)
        extra_headers = dict(headers or {})
        extra_scripts = dict(scripts or {})

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def do_GET(self):
                script = extra_scripts.get(self.path.split("?")[0])
                if script is None:
                    return super().do_GET()
                body = script.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/javascript")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return None

            def end_headers(self):
                # Headers of the site's server on every answer (a policy).
                for name, value in extra_headers.items():
                    self.send_header(name, value)
                super().end_headers()

            def log_message(self, *args):
                pass

        Handler.extensions_map = dict(Handler.extensions_map, **{".wasm": "application/wasm"})
        self._server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._server.shutdown()
        self._server.server_close()


def chromium_program():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    raise FileNotFoundError("no chromium on PATH (bash scripts/setup-debian web)")


_LIBC = ctypes.CDLL("libc.so.6", use_errno=True)
PR_SET_PDEATHSIG = 1


def dies_with_this_process():
    """A preexec_fn for a browser started in a session of its own: the kernel
    kills it (SIGKILL) when the thread that starts it ends, so that a test
    process killed outright (a ctest timeout, Ctrl+C, kill -9) leaves no
    browser running. The signal is kept across exec (the Debian wrapper
    execs the real browser); start browsers from a thread that lives as
    long as they should, the main one."""
    parent = os.getpid()

    def preexec():
        if _LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl(PR_SET_PDEATHSIG)")
        # The test may have died between the fork and the prctl.
        if os.getppid() != parent:
            os.kill(os.getpid(), signal.SIGKILL)

    return preexec


def sandbox_environment(folder):
    """This process's environment with a home, XDG folders, runtime directory
    (mode 0700) and temporary folder under `folder`, and no session bus: what
    the browser and its helpers keep (caches, crash reports, settings, the
    socket of its single instance) stays there, and no bus daemon is started
    for them."""
    environment = dict(os.environ)
    for variable, name in (
        ("HOME", "home"),
        ("TMPDIR", "tmp"),
        ("XDG_CONFIG_HOME", "config"),
        ("XDG_CACHE_HOME", "cache"),
        ("XDG_DATA_HOME", "data"),
        ("XDG_STATE_HOME", "state"),
        ("XDG_RUNTIME_DIR", "runtime"),
    ):
        path = os.path.join(folder, name)
        os.mkdir(path, 0o700)
        environment[variable] = path
    environment["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
    return environment


class Browser:
    """Headless chromium in a process group of its own, its profile, home,
    XDG folders and temporary folder in a fresh folder; close() ends that
    group alone and removes the folder. It dies with the test process."""

    def __init__(self, timeout=30.0):
        self.folder = tempfile.mkdtemp(prefix="stars-web-browser-")
        self.profile = os.path.join(self.folder, "profile")
        os.mkdir(self.profile, 0o700)
        environment = sandbox_environment(self.folder)
        arguments = [
            chromium_program(),
            "--headless=new",
            "--remote-debugging-port=0",
            "--user-data-dir=" + self.profile,
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-extensions",
            "--disable-background-networking",
            "--disable-component-update",
            "--mute-audio",
            "about:blank",
        ]
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to start as root (a CI container).
            arguments.insert(1, "--no-sandbox")
        self._log = open(os.path.join(self.folder, "chromium.log"), "wb")
        self.process = subprocess.Popen(
            arguments,
            stdout=self._log,
            stderr=subprocess.STDOUT,
            start_new_session=True,
            preexec_fn=dies_with_this_process(),
            env=environment,
        )
        port_file = pathlib.Path(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + timeout
        while True:
            if port_file.exists():
                lines = port_file.read_text().split("\n")
                if len(lines) >= 2 and lines[1]:
                    break
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise ProtocolError("chromium gave no DevTools port")
            time.sleep(0.05)
        self._socket = websocket.create_connection(
            "ws://127.0.0.1:%s%s" % (lines[0].strip(), lines[1].strip()),
            timeout=timeout,
            suppress_origin=True,
        )
        self._next_id = 0
        self._answers = {}
        self._events = {}

    # -- messages ----------------------------------------------------------

    def _receive(self, timeout):
        self._socket.settimeout(max(timeout, 0.01))
        message = json.loads(self._socket.recv())
        if "id" in message:
            self._answers[message["id"]] = message
        else:
            self._events.setdefault(message.get("sessionId"), []).append(message)

    def call(self, method, params=None, session=None, timeout=30.0):
        self._next_id += 1
        number = self._next_id
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._socket.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        while number not in self._answers:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise ProtocolError("no answer to " + method)
            self._receive(remaining)
        answer = self._answers.pop(number)
        if "error" in answer:
            raise ProtocolError("%s: %s" % (method, answer["error"]))
        return answer.get("result", {})

    def events(self, session=None):
        """The events kept so far for the session (taken, not copied)."""
        kept = self._events.get(session, [])
        self._events[session] = []
        return kept

    def pump(self, seconds, session=None):
        """Reads whatever arrives for `seconds`, keeping the events."""
        deadline = time.monotonic() + seconds
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return
            try:
                self._receive(remaining)
            except websocket.WebSocketTimeoutException:
                return

    def wait_event(self, method, session=None, timeout=30.0, matches=lambda params: True):
        deadline = time.monotonic() + timeout
        while True:
            kept = self._events.get(session, [])
            for i, event in enumerate(kept):
                if event["method"] == method and matches(event.get("params", {})):
                    del kept[i]
                    return event.get("params", {})
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise ProtocolError("no event " + method)
            try:
                self._receive(remaining)
            except websocket.WebSocketTimeoutException:
                pass

    # -- pages -------------------------------------------------------------

    def open_page(self, url="about:blank", **target_options):
        target = self.call("Target.createTarget", dict({"url": url}, **target_options))["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})[
            "sessionId"
        ]
        return Page(self, target, session)

    def close(self):
        try:
            self._socket.close()
        except Exception:  # noqa: BLE001 - the socket may never have opened
            pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self._log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class Page:
    """One tab, attached to the browser's socket by its session."""

    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session

    def call(self, method, params=None, timeout=30.0):
        return self.browser.call(method, params, self.session, timeout)

    def wait_event(self, method, timeout=30.0, matches=lambda params: True):
        return self.browser.wait_event(method, self.session, timeout, matches)

    def events(self):
        return self.browser.events(self.session)

    def evaluate(self, expression, timeout=30.0):
        """The value of a JavaScript expression (promises awaited)."""
        result = self.call(
            "Runtime.evaluate",
            {"expression": expression, "returnByValue": True, "awaitPromise": True},
            timeout,
        )
        if "exceptionDetails" in result:
            raise ProtocolError("%s threw: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30.0, step=0.05):
        """Waits until the expression is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise ProtocolError("still false: " + expression)
            self.browser.pump(step, self.session)

    def hold_workers(self):
        """Has the page's workers wait at their start until a debugger lets
        them run (Target.attachedToTarget tells of each); before navigate."""
        self.call(
            "Target.setAutoAttach",
            {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True},
        )

    def worker(self, timeout=30.0):
        """The page's next worker, held at its start (after hold_workers):
        evaluate in it, then call Runtime.runIfWaitingForDebugger."""
        params = self.wait_event(
            "Target.attachedToTarget", timeout, lambda p: p["targetInfo"]["type"] == "worker"
        )
        return Page(self.browser, params["targetInfo"]["targetId"], params["sessionId"])

    def navigate(self, url):
        self.call("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired")

    def close(self):
        self.browser.call("Target.closeTarget", {"targetId": self.target})
