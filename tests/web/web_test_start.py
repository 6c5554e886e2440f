"""What every web reader test checks before it starts: the browser driver,
Chromium and the built page. ctest takes exit status 77 as a skip."""
import os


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
        # make test and make check build it first: there, its absence is a fault.
        if os.environ.get("QUIREVALE_WEB_READER_REQUIRED"):
            print("no web reader at %s: the web build did not make it" % html)
            return None, 1
        print("skipped: no web reader at %s: make web builds it" % html)
        return None, 77
    return browser_page, html
