#!/usr/bin/python3
"""The web reader's page: its size (the page and its one script, all that a
reader loads) and how long it takes from loading to the title screen (the
program's first wait for a key), in headless Chromium from file://, each run
in a fresh browser with a fresh profile: each run's milliseconds and the
median. Then the renderer's task time over some seconds of idling on the
title screen and on the issue selection menu (where nothing blinks),
beside a blank page's and beside a page that blinks one cell
the way the reader blinks its blinking cells (the least a page with a
blinking cell can cost: every frame the browser presents costs its page's
thread a task). With --figures FILE the figures also go to FILE, for
terminal_bench --web.

    bench/web_start_time.py [WEB_BUILD] [RUNS] [--figures FILE]"""

import os
import statistics
import sys
import tempfile
import time

# The modules are imported from the source tree, which stays as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser_page  # noqa: E402


IDLE_SECONDS = 10

# One cell's background laid over it half of each 533 ms, as quirevale.css
# does for the reader's blinking cells.
ONE_BLINKING_CELL = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>One blinking cell</title>
<style>
body { background: #101010; }
#blinks { position: absolute; left: 10px; top: 10px; will-change: opacity;
          animation: blink-off 533ms steps(1, end) infinite; }
#blinks > div { position: absolute; left: 279px; top: 128px; width: 9px; height: 16px; background: #000000; }
@keyframes blink-off { 0% { opacity: 0; } 50% { opacity: 1; } }
</style></head>
<body><div id="blinks"><div></div></div></body></html>
"""


def task_seconds(page):
    metrics = page.call("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def main():
    arguments = sys.argv[1:]
    figures = None
    if "--figures" in arguments:
        at = arguments.index("--figures")
        figures = arguments[at + 1]
        del arguments[at:at + 2]
    web_build = os.path.abspath(arguments[0] if arguments else "build-web")
    runs = int(arguments[1]) if len(arguments) > 1 else 5
    html = os.path.join(web_build, "quirevale.html")
    size = os.path.getsize(html) + os.path.getsize(os.path.join(web_build, "quirevale.js"))
    print("the page: %d bytes (quirevale.html and quirevale.js)" % size)
    times = []
    for _ in range(runs):
        page = browser_page.Page("about:blank")
        try:
            page.call("Page.navigate", url="file://" + html)
            page.wait_idle()
            times.append(page.evaluate("quirevale.titleMs()"))
        finally:
            page.close()
    median = statistics.median(times)
    # Idling: the renderer's task time (Chromium's own TaskDuration) over
    # IDLE_SECONDS on the title screen, against a page with nothing running.
    idle = {}
    scratch = tempfile.mkdtemp(prefix="quirevale-bench-")
    blinking = os.path.join(scratch, "one-blinking-cell.html")
    with open(blinking, "w", encoding="ascii") as f:
        f.write(ONE_BLINKING_CELL)
    for name, url in (("reader", "file://" + html), ("menu", "file://" + html), ("blank", "about:blank"),
                      ("blinking", "file://" + blinking)):
        page = browser_page.Page("about:blank")
        try:
            page.call("Page.navigate", url=url)
            if name in ("reader", "menu"):
                page.wait_idle()
            if name == "menu":
                # The issue selection menu, where nothing blinks.
                page.key("Space", " ", " ")
                page.wait_for("quirevale.idle() && String.fromCharCode(...quirevale.cells().filter((_, i) => i % 2 == 0))"
                              ".includes('Magazine Selection')")
            time.sleep(1)
            page.call("Performance.enable")
            before = task_seconds(page)
            time.sleep(IDLE_SECONDS)
            idle[name] = task_seconds(page) - before
        finally:
            page.close()
    os.remove(blinking)
    os.rmdir(scratch)
    print("idle %d s, renderer task time, ms: the title screen %.1f, the issue selection menu %.1f, a blank page %.1f,"
          " a page blinking one cell %.1f"
          % (IDLE_SECONDS, 1000 * idle["reader"], 1000 * idle["menu"], 1000 * idle["blank"], 1000 * idle["blinking"]))
    print("page to title screen, ms: %s; median %.0f" % (" ".join("%.0f" % t for t in times), median))
    if figures:
        with open(figures, "w", encoding="ascii") as f:
            f.write("page_bytes %d\ntitle_ms %.1f\nruns %d\n" % (size, median, runs))
            f.write("idle_seconds %d\nidle_task_ms %.2f\nmenu_task_ms %.2f\nblank_task_ms %.2f\nblinking_task_ms %.2f\n"
                    % (IDLE_SECONDS, 1000 * idle["reader"], 1000 * idle["menu"], 1000 * idle["blank"],
                       1000 * idle["blinking"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
