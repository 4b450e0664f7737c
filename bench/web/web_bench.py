"""The star field's web page as a user's machine pays for it:

  1. the bytes a static server sends for the page, its scripts and the .wasm,
     gzip-compressed (level 6, as servers compress by default), against the
     budget of 250 kB;
  2. the CPU time of headless chromium's renderer processes while 50 stars fly
     for SECONDS, as a share of one core, in RUNS fresh browsers, and within
     it the program's worker thread and the page's main thread (the GPU
     process's share is shown beside it: it takes the picture to the screen);
     then the same with the picture still (after 25 "+"), where only the frame
     loop's pacing is left;
  3. the same for the floor: the site's own page, served with
     bench/web/floor_worker.js as its start.js in place of the program, so
     that the page, its canvas, controls and messages are the same; one
     square moved at every animation frame, the least a picture that changes
     at every frame costs in this browser: "square" puts only the square's
     two places, "whole" the whole picture, as when the changes are all over
     it (50 stars' are);
  4. with --native, the window's own figure from stars_window_bench, beside.

    python3 bench/web/web_bench.py --site build/web/site [--seconds 20] [--runs 3]
        [--native build/release/bin/stars_window_bench]

Debian's python3 (/usr/bin/python3) has python3-websocket, which the DevTools
client needs.
"""

import argparse
import collections
import gzip
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))

import devtools  # noqa: E402

SITE_FILES = ("index.html", "page.js", "start.js", "stars.js", "stars.wasm")
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def transfer_sizes(site):
    sizes = {}
    for name in SITE_FILES:
        with open(os.path.join(site, name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), compresslevel=6))
    return sizes


def descendants(pid):
    """The processes below `pid`, from /proc's parent links."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, waiting = [], [pid]
    while waiting:
        for child in children.get(waiting.pop(), []):
            found.append(child)
            waiting.append(child)
    return found


def process_type(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            arguments = f.read().replace(b"\0", b" ").split()
    except OSError:
        return None
    for argument in arguments:
        if argument.startswith(b"--type="):
            return argument[len(b"--type=") :].decode()
    return "browser"


def thread_seconds(pids):
    """CPU seconds of the processes' threads, by thread name (a main thread
    bears its process's name)."""
    seconds = collections.Counter()
    for pid in pids:
        try:
            threads = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for thread in threads:
            try:
                with open("/proc/%d/task/%s/stat" % (pid, thread)) as f:
                    stat = f.read()
            except OSError:
                continue
            fields = stat.rsplit(")", 1)[1].split()
            name = stat[stat.index("(") + 1 : stat.rindex(")")]
            seconds[name] += (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime
    return seconds


def one_run(server, seconds):
    browser = devtools.Browser()
    try:
        page = browser.open_page()
        page.call("Page.enable")
        page.navigate(server.url)
        page.wait_for("document.getElementById('screen') !== null")
        browser.pump(4.0, page.session)  # past the start-up
        kinds = {}
        for pid in descendants(browser.process.pid):
            kinds.setdefault(process_type(pid), []).append(pid)
        renderers, gpu = kinds.get("renderer", []), kinds.get("gpu-process", [])
        main_name = os.path.basename(devtools.chromium_program())[:15]

        def seconds_now():
            renderer = thread_seconds(renderers)
            return (
                sum(renderer.values()),
                renderer["DedicatedWorker"],
                renderer[main_name],
                sum(thread_seconds(gpu).values()),
            )

        def shares():
            start = time.monotonic()
            before = seconds_now()
            browser.pump(seconds, page.session)
            after = seconds_now()
            elapsed = time.monotonic() - start
            return tuple(100 * (a - b) / elapsed for a, b in zip(after, before))

        flying = shares()
        # 25 times "+": no star flies, the picture is still; the frame loop goes on.
        for _ in range(25):
            for kind in ("keyDown", "keyUp"):
                key = {"type": kind, "key": "+", "code": "NumpadAdd", "windowsVirtualKeyCode": 107}
                if kind == "keyDown":
                    key["text"] = "+"
                page.call("Input.dispatchKeyEvent", key)
            browser.pump(0.025, page.session)
        browser.pump(1.0, page.session)
        return flying, shares()
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--native", help="stars_window_bench of a native build")
    arguments = parser.parse_args()

    sizes = transfer_sizes(arguments.site)
    for name, size in sizes.items():
        print("gzip  %-11s %8d bytes" % (name, size))
    total = sum(sizes.values())
    print("gzip  %-11s %8d bytes (%.1f kB of 250 kB)" % ("total", total, total / 1000))

    # The pages take turns, run by run: this machine's load changes within
    # minutes.
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor_worker.js")) as f:
        floor = f.read()
    pages = (("stars", None), ("square", "self.WHOLE = false;\n" + floor),
             ("whole", "self.WHOLE = true;\n" + floor))
    servers = [devtools.SiteServer(arguments.site, scripts={"/start.js": worker} if worker else None)
               for _, worker in pages]
    try:
        results = [[] for _ in pages]
        for _ in range(arguments.runs):
            for index, server in enumerate(servers):
                results[index].append(one_run(server, arguments.seconds))
    finally:
        for server in servers:
            server.close()
    for (label, _), page_results in zip(pages, results):
        for picture, which in (("flying", 0), ("still", 1)):
            for kind, index in (("renderer", 0), ("worker", 1), ("main", 2), ("gpu", 3)):
                shares = [r[which][index] for r in page_results]
                print(
                    "cpu   %-6s %-6s %-8s %d x %.0f s: median %5.2f %% of a core (%s)"
                    % (label, picture, kind, len(shares), arguments.seconds,
                       statistics.median(shares), ", ".join("%.2f" % s for s in shares)),
                )
    # Renderer and GPU process together, run by run against the floor run
    # beside it: what the picture's way to the screen costs the machine.
    by_label = {label: page_results for (label, _), page_results in zip(pages, results)}
    for picture, which in (("flying", 0), ("still", 1)):
        ratios = [
            (s[which][0] + s[which][3]) / (w[which][0] + w[which][3])
            for s, w in zip(by_label["stars"], by_label["whole"])
        ]
        print(
            "ratio stars / whole %-6s renderer+gpu: median %.2f x (%s)"
            % (picture, statistics.median(ratios), ", ".join("%.2f" % r for r in ratios))
        )
    if arguments.native:
        print("native window (%s):" % arguments.native, flush=True)
        subprocess.run([arguments.native], check=True)


if __name__ == "__main__":
    main()
