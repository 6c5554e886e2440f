"""What every web reader test checks before it starts: the browser driver,
Chromium and the built page. ctest takes exit status 77 as a skip."""
import os
import shutil


def reader_page(web_build):
    """(browser_page module, the page's path), or (None, the exit status)."""
    try:
        import browser_page
    except ImportError:
        print("skipped: python3-websocket is not installed")
        return None, 77
    if browser_page.find_chromium() is None:
        print("skipped: chromium is not installed")
        return None, 77
    html = os.path.join(os.path.abspath(web_build), "quirevale.html")
    if not os.path.exists(html):
        if shutil.which("em++") is None:
            print("skipped: emscripten is not installed, so there is no web reader (make web installs it)")
            return None, 77
        print("no web reader at %s: build it with make web" % html)
        return None, 1
    return browser_page, html
