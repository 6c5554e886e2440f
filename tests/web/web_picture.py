#!/usr/bin/python3
"""A picture of the web reader for the README: the page in headless Chromium,
opened from file://, at issue 2's article menu.

    web_picture.py WEB_BUILD OUTPUT.png [WIDTH HEIGHT]"""

import os
import sys

# Its modules are imported from the source tree, which stays as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_page


def main():
    web_build, output = sys.argv[1:3]
    width, height = (int(v) for v in sys.argv[3:5]) if len(sys.argv) > 4 else (1000, 640)
    page = browser_page.Page("file://" + os.path.join(os.path.abspath(web_build), "quirevale.html"), width, height)
    try:
        page.wait_idle()
        for code, key, text in (("Space", " ", " "), ("KeyB", "b", "b"), ("ArrowDown", "ArrowDown", ""),
                                ("ArrowDown", "ArrowDown", "")):
            page.key(code, key, text)
            page.wait_idle()
        # The picture shows the page as it stands, cursor and blink included.
        page.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
        page.screenshot(output)
    finally:
        page.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
