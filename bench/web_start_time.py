#!/usr/bin/python3
"""How long the web reader takes from loading its page to the title screen
(the program's first wait for a key), in headless Chromium from file://:
each run's milliseconds and the median; and the size of the page's script.

    bench/web_start_time.py [WEB_BUILD] [RUNS]"""

import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser_page


def main():
    web_build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    script = os.path.join(web_build, "quirevale.js")
    with open(script, "rb") as f:
        data = f.read()
    print("quirevale.js: %d bytes, %d gzipped (-9)" % (len(data), len(gzip.compress(data, 9))))
    page = browser_page.Page("about:blank")
    times = []
    try:
        for _ in range(runs):
            page.call("Page.navigate", url="about:blank")
            time.sleep(0.2)
            page.call("Page.navigate", url="file://" + os.path.join(web_build, "quirevale.html"))
            page.wait_idle()
            times.append(page.evaluate("quirevale.titleMs()"))
    finally:
        page.close()
    print("page to title screen, ms: %s; median %.0f" % (" ".join("%.0f" % t for t in times), statistics.median(times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
