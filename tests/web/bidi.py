"""A small WebDriver BiDi client, and the headless Firefox ESR it drives.

One WebSocket to the browser's /session carries every message. Events that
arrive while a command waits for its answer are kept for wait_event() and
events(). Values come back from scripts as BiDi remote values and are turned
into Python values (lists, dicts, numbers, strings, None).
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import websocket

from devtools import dies_with_this_process, sandbox_environment

# WebDriver's codes for keys that have no character of their own.
ALT = "\ue00a"
ENTER = "\ue007"
TAB = "\ue004"
NUMPAD_ADD = "\ue025"
NUMPAD_SUBTRACT = "\ue027"


class ProtocolError(RuntimeError):
    pass


def firefox_program():
    for name in ("firefox-esr", "firefox"):
        path = shutil.which(name)
        if path:
            return path
    return None


def _free_port():
    # Firefox takes its BiDi port from the command line: a port the system
    # just handed out and that nobody holds.
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def remote_value(value):
    """A BiDi remote value as a Python value."""
    kind = value.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind == "number":
        number = value["value"]
        if isinstance(number, str):
            return {"NaN": float("nan"), "-0": -0.0, "Infinity": float("inf"),
                    "-Infinity": float("-inf")}[number]
        return number
    if kind in ("string", "boolean"):
        return value["value"]
    if kind == "bigint":
        return int(value["value"])
    if kind in ("array", "set"):
        return [remote_value(item) for item in value.get("value", [])]
    if kind in ("object", "map"):
        result = {}
        for key, item in value.get("value", []):
            if isinstance(key, dict):
                key = remote_value(key)
            result[key] = remote_value(item)
        return result
    return value


class Browser:
    """Headless Firefox in a process group of its own, its profile, home,
    XDG folders and temporary folder in a fresh folder, and one BiDi session;
    close() ends the session, then that group alone, and removes the folder.
    It dies with the test process."""

    def __init__(self, timeout=60.0, prefs=None, screen=None):
        """`prefs` are added to the profile's settings; `screen` (width,
        height) is the size of the headless screen, which a full-screen page
        fills (1366 x 768 unless given)."""
        program = firefox_program()
        if not program:
            raise FileNotFoundError("no firefox-esr on PATH (apt-get install firefox-esr)")
        self.folder = tempfile.mkdtemp(prefix="stars-web-firefox-")
        self.profile = os.path.join(self.folder, "profile")
        os.mkdir(self.profile, 0o700)
        self.downloads = os.path.join(self.folder, "downloads")
        os.mkdir(self.downloads, 0o700)
        settings = {
            # Downloads go to the browser's own folder, without a dialog.
            "browser.download.folderList": 2,
            "browser.download.dir": self.downloads,
            "browser.download.useDownloadDir": True,
            "browser.download.always_ask_before_handling_new_types": False,
            "browser.download.start_downloads_in_tmp_dir": False,
            "browser.shell.checkDefaultBrowser": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
        }
        settings.update(prefs or {})
        with open(os.path.join(self.profile, "user.js"), "w") as out:
            for name, value in settings.items():
                out.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        environment = sandbox_environment(self.folder)
        environment["MOZ_CRASHREPORTER_DISABLE"] = "1"
        if screen:
            environment["MOZ_HEADLESS_WIDTH"], environment["MOZ_HEADLESS_HEIGHT"] = map(str, screen)
        self._log = open(os.path.join(self.folder, "firefox.log"), "wb")
        port = _free_port()
        self.process = subprocess.Popen(
            [
                program,
                "--headless",
                "--remote-debugging-port=%d" % port,
                "--profile",
                self.profile,
                "--no-remote",
                "about:blank",
            ],
            stdout=self._log,
            stderr=subprocess.STDOUT,
            start_new_session=True,
            preexec_fn=dies_with_this_process(),
            env=environment,
        )
        self._socket = None
        deadline = time.monotonic() + timeout
        while True:
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=1):
                    break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self.close()
                    raise ProtocolError("firefox gave no BiDi port: " + self.log_text())
                time.sleep(0.1)
        self._socket = websocket.create_connection(
            "ws://127.0.0.1:%d/session" % port, timeout=timeout, suppress_origin=True
        )
        self._next_id = 0
        self._answers = {}
        self._events = []
        self.call("session.new", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})

    def log_text(self):
        try:
            with open(os.path.join(self.folder, "firefox.log"), "rb") as log:
                return log.read()[-2000:].decode(errors="replace")
        except OSError:
            return ""

    # -- messages ----------------------------------------------------------

    def _receive(self, timeout):
        self._socket.settimeout(max(timeout, 0.01))
        message = json.loads(self._socket.recv())
        if message.get("type") == "event":
            self._events.append(message)
        elif "id" in message:
            self._answers[message["id"]] = message

    def call(self, method, params=None, timeout=30.0):
        self._next_id += 1
        number = self._next_id
        self._socket.send(json.dumps({"id": number, "method": method, "params": params or {}}))
        deadline = time.monotonic() + timeout
        while number not in self._answers:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise ProtocolError("no answer to " + method)
            try:
                self._receive(remaining)
            except websocket.WebSocketTimeoutException:
                pass
        answer = self._answers.pop(number)
        if answer.get("type") == "error":
            raise ProtocolError(
                "%s: %s: %s" % (method, answer.get("error"), answer.get("message"))
            )
        return answer.get("result", {})

    def subscribe(self, *events):
        return self.call("session.subscribe", {"events": list(events)})

    def events(self, method=None):
        """The events kept so far (of `method`, if given), taken, not copied."""
        taken = [e for e in self._events if method is None or e["method"] == method]
        self._events = [e for e in self._events if e not in taken]
        return taken

    def pump(self, seconds):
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

    def wait_event(self, method, timeout=30.0, matches=lambda params: True):
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self._events):
                if event["method"] == method and matches(event.get("params", {})):
                    del self._events[i]
                    return event.get("params", {})
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise ProtocolError("no event " + method)
            try:
                self._receive(remaining)
            except websocket.WebSocketTimeoutException:
                pass

    # -- tabs --------------------------------------------------------------

    def open_tab(self, background=False):
        context = self.call(
            "browsingContext.create", {"type": "tab", "background": background}
        )["context"]
        return Tab(self, context)

    def close(self):
        if self._socket is not None:
            try:
                self.call("browser.close", timeout=10)
            except Exception:  # noqa: BLE001 - the browser may be gone already
                pass
            try:
                self._socket.close()
            except Exception:  # noqa: BLE001
                pass
        if self.process.poll() is None:
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        # Whatever of the group is left (content processes), by its group id.
        for sent in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.process.pid, sent)
            except ProcessLookupError:
                break
            time.sleep(0.5)
        if self.process.poll() is None:
            self.process.wait()
        self._log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class Realm:
    """Where scripts run: a tab's window, or one of its workers."""

    def __init__(self, browser, target):
        self.browser = browser
        self.target = target

    def _result(self, what, answer):
        if answer.get("type") == "exception":
            details = answer.get("exceptionDetails", {})
            raise ProtocolError("%s threw: %s" % (what, details.get("text", details)))
        return remote_value(answer["result"])

    def _run(self, command, what, script, timeout, user_activation):
        """script.evaluate or script.callFunction with `script` (its own
        parameters) in this realm, promises awaited; the value, or
        ProtocolError naming `what`."""
        answer = self.browser.call(
            command,
            dict(
                script,
                target=self.target,
                awaitPromise=True,
                resultOwnership="none",
                userActivation=user_activation,
                serializationOptions={"maxObjectDepth": 10},
            ),
            timeout + 5,
        )
        return self._result(what, answer)

    def evaluate(self, expression, timeout=30.0, user_activation=False):
        """The value of a JavaScript expression (promises awaited)."""
        return self._run("script.evaluate", expression, {"expression": expression}, timeout,
                         user_activation)

    def call_function(self, declaration, *arguments, timeout=30.0, user_activation=False):
        """The value of a function called with JSON-like arguments."""
        script = {
            "functionDeclaration": declaration,
            "arguments": [_local_value(a) for a in arguments],
        }
        return self._run("script.callFunction", declaration, script, timeout, user_activation)

    def wait_for(self, expression, timeout=30.0, step=0.05):
        """Waits until the expression is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise ProtocolError("still false: " + expression)
            self.browser.pump(step)


def _local_value(value):
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [_local_value(v) for v in value]}
    if isinstance(value, dict):
        return {"type": "object", "value": [[k, _local_value(v)] for k, v in value.items()]}
    raise TypeError("no BiDi value for %r" % (value,))


class Tab(Realm):
    """One top-level browsing context."""

    def __init__(self, browser, context):
        super().__init__(browser, {"context": context})
        self.context = context

    def navigate(self, url, timeout=30.0):
        self.browser.call(
            "browsingContext.navigate",
            {"context": self.context, "url": url, "wait": "complete"},
            timeout,
        )

    def activate(self):
        self.browser.call("browsingContext.activate", {"context": self.context})

    def preload(self, declaration):
        """Has the function run in each document that this tab loads from
        now on, before the document's own scripts; the tab's alone."""
        self.browser.call(
            "script.addPreloadScript",
            {"functionDeclaration": declaration, "contexts": [self.context]},
        )

    def set_viewport(self, width, height, ratio=1):
        """The viewport width x height CSS pixels, `ratio` device pixels to one."""
        self.browser.call(
            "browsingContext.setViewport",
            {"context": self.context, "viewport": {"width": width, "height": height},
             "devicePixelRatio": ratio},
        )

    def worker(self, timeout=30.0):
        """The tab's dedicated worker, once it has a realm: that realm, if
        scripts run in it; else the worker as a WorkerBridge (a preload
        script, worker_bridge_page(), and a hook in the worker, must be in)."""
        deadline = time.monotonic() + timeout
        while True:
            mine = self.worker_realms()
            if mine:
                break
            if time.monotonic() > deadline:
                raise ProtocolError("no dedicated worker")
            self.browser.pump(0.05)
        realm = Realm(self.browser, {"realm": mine[-1]["realm"]})
        try:
            realm.evaluate("1")
            return realm
        except ProtocolError as error:
            # Firefox ESR lists a worker's realm but finds no such realm to
            # run a script in.
            if "no such frame" not in str(error):
                raise
        if not self.evaluate("typeof starsTestWorker === 'function'"):
            raise ProtocolError("scripts cannot run in the worker's realm, and no bridge is in")
        return WorkerBridge(self)

    def worker_realms(self):
        """The realms of the dedicated workers that this tab's window owns."""
        everything = self.browser.call("script.getRealms", {})["realms"]
        windows = {r["realm"] for r in everything if r.get("context") == self.context}
        return [
            r for r in everything
            if r["type"] == "dedicated-worker" and windows.intersection(r.get("owners", []))
        ]

    def press(self, *keys, hold=None):
        """Presses each key in turn (WebDriver key values: "q", "+", ENTER),
        each down and up; `hold` (e.g. ALT) is down around them all."""
        actions = []
        if hold:
            actions.append({"type": "keyDown", "value": hold})
        for key in keys:
            actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        if hold:
            actions.append({"type": "keyUp", "value": hold})
        self.browser.call(
            "input.performActions",
            {"context": self.context,
             "actions": [{"type": "key", "id": "keyboard", "actions": actions}]},
        )

    def tap(self, x, y):
        """A finger down and up at (x, y) CSS pixels of the viewport: touch
        events, pointer events of type "touch", then the click."""
        self.browser.call(
            "input.performActions",
            {"context": self.context,
             "actions": [{"type": "pointer", "id": "finger",
                          "parameters": {"pointerType": "touch"},
                          "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                                      {"type": "pointerDown", "button": 0},
                                      {"type": "pointerUp", "button": 0}]}]},
        )

    def screenshot(self, clip=None):
        """The viewport (or the clip, a BiDi ClipRectangle) as PNG base64."""
        params = {"context": self.context}
        if clip:
            params["clip"] = clip
        return self.browser.call("browsingContext.captureScreenshot", params)["data"]

    def close(self):
        self.browser.call("browsingContext.close", {"context": self.context})


def worker_bridge_page(worker_url):
    """A script to preload in the page (script.addPreloadScript): its workers
    start from worker_url instead (which may have parameters of its own),
    which gets the page's own worker script as its parameter `of` (it has
    WORKER_HOOK in, then imports that), and starsTestWorker(expression) runs
    an expression by message in the worker started last (a new run's). For
    when a worker's realm is out of reach."""
    return _WORKER_BRIDGE_PAGE.replace("WORKER_URL", json.dumps(worker_url))


_WORKER_BRIDGE_PAGE = """() => {
  const Original = window.Worker;
  const workers = [];
  let asked = 0;
  window.Worker = function (url, options) {
    const address = new URL(WORKER_URL, location.href);
    address.searchParams.set('of', url);
    const worker = new Original(address.href, options);
    workers.push(worker);
    return worker;
  };
  window.Worker.prototype = Original.prototype;
  window.starsTestWorker = expression => new Promise((resolve, reject) => {
    const number = ++asked;
    const worker = workers[workers.length - 1];
    const answer = event => {
      if (event.data && event.data.starsTestAnswer === number) {
        worker.removeEventListener('message', answer);
        if ('error' in event.data) {
          reject(new Error(event.data.error));
        } else {
          resolve(event.data.value);
        }
      }
    };
    worker.addEventListener('message', answer);
    worker.postMessage({starsTestAsk: number, expression});
  });
}"""

# The worker's side, before its own script: answers the bridge's messages,
# which the program never sees.
WORKER_HOOK = """
self.addEventListener('message', async event => {
  const asked = event.data && event.data.starsTestAsk;
  if (!asked) {
    return;
  }
  event.stopImmediatePropagation();
  try {
    const value = await (0, eval)(event.data.expression);
    postMessage({starsTestAnswer: asked, value});
  } catch (error) {
    postMessage({starsTestAnswer: asked, error: String(error && error.stack || error)});
  }
});
"""


class WorkerBridge:
    """A worker reached through its page: evaluate() posts the expression to
    it, and its WORKER_HOOK answers with the value (structured-cloned)."""

    def __init__(self, tab):
        self.browser = tab.browser
        self.tab = tab

    def evaluate(self, expression, timeout=30.0):
        return self.tab.call_function(
            "expression => starsTestWorker(expression)", expression, timeout=timeout
        )

    wait_for = Realm.wait_for
