#!/usr/bin/python3
"""The page around the web reader's screen, in headless Chromium: touch,
phone sizes, Tab, the text mirror, addresses into the magazine and Back, and
the accessibility check. Each gesture or address is compared with the
headless host after the keys a user would press for it.

    web_screen_test.py WEB_BUILD HEADLESS_STEPS MAGAZINE MODE [AXE_SCRIPT | PICTURES]

MODE is touch, phones, focus, addresses, early-keys (keys typed while the
sample magazine is still unpacking), site (the exported site's links into
the reader; the last argument names qvl) or accessibility. Exits 77
(skipped) when Chromium, python3-websocket or the checker is missing."""

import os
import re
import shutil
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
# Its modules are imported from the source tree, which stays as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, here)
import web_test_start  # noqa: E402
from web_differential_test import first_difference, dump, screen_text  # noqa: E402

def headless_cells(tool, magazine, steps):
    """The cells after the last of Steps (after the start when none)."""
    import subprocess
    output = subprocess.run([tool, magazine] + steps, check=True, capture_output=True, text=True).stdout
    cells = [list(bytes.fromhex(line.split()[2])) for line in output.splitlines() if line.startswith("cells")]
    return cells[-1]


def keys(*steps):
    return list(steps)


def tap(column, row):
    return ("tap", column, row, 0)


def swipe(column, row, rows):
    return ("swipe", column, row, rows)


def on_screen_key(name):
    return ("button", name)


DOWN, UP, ENTER, ESC, SPACE = "x:80", "x:72", "c:13", "c:27", "c:32"

# (what, gesture, the keys the headless host gets for it).
TOUCH_STEPS = [
    ("the title screen", None, []),
    ("a tap goes on", tap(40, 12), [SPACE]),
    ("a tap on issue 2's line opens its menu", tap(20, 9), ["c:98"]),
    ("a tap on the fourth entry moves the bar there", tap(30, 10), [DOWN, DOWN, DOWN]),
    ("a tap on the bar opens it", tap(30, 10), [ENTER]),
    ("a short swipe up reads a line on", swipe(40, 15, -3), [DOWN]),
    ("a long swipe up a page", swipe(40, 20, -12), ["x:81"]),
    ("a tap low on the screen is PgDn", tap(40, 20), ["x:81"]),
    ("a tap high on the screen is PgUp", tap(40, 4), ["x:73"]),
    ("a short swipe down a line back", swipe(40, 10, 3), [UP]),
    ("a long swipe down a page back", swipe(40, 5, 12), ["x:73"]),
    ("a tap on the legend's Esc goes back to the menu", tap(60, 25), [ESC]),
    ("a tap on the second entry moves the bar up", tap(30, 8), [UP, UP]),
    ("a second tap there opens it", tap(30, 8), [ENTER]),
    ("the on-screen Esc", on_screen_key("Escape"), [ESC]),
    ("the on-screen End", on_screen_key("End"), ["x:79"]),
    ("the on-screen Home", on_screen_key("Home"), ["x:71"]),
    ("a tap on the menu's footer", tap(40, 24), [ESC]),
    ("a tap on issue 14's line opens the pick list", tap(50, 19), ["c:110"]),
    ("a tap on its fifth entry moves the bar by Down keys", tap(30, 9), [DOWN] * 4),
    ("a tap on the bar opens the entry", tap(30, 9), [ENTER]),
    ("back to the pick list, on its first entry", on_screen_key("Escape"), [ESC]),
    ("End scrolls the list", on_screen_key("End"), ["x:79"]),
    ("a tap on a row far up: Up keys, the list does not scroll", tap(30, 10), [UP] * 11),
    ("a tap on the bar opens entry 14", tap(30, 10), [ENTER]),
    ("the viewer's Esc", on_screen_key("Escape"), [ESC]),
    ("PgDn on the pick list", on_screen_key("PageDown"), ["x:81"]),
    ("a tap on the top row after PgDn: entry 9", tap(30, 5), [UP] * 9),
    ("and on the bar", tap(30, 5), [ENTER]),
    ("Esc", on_screen_key("Escape"), [ESC]),
    ("a tap on the pick list's footer", tap(40, 25), [ESC]),
    ("the on-screen Space does nothing on the selection menu", on_screen_key("Space"), [SPACE]),
]


def touch_point(page, column, row):
    x, y = page.cell_centre(column, row)
    return [{"x": x, "y": y, "id": 1}]


def send_touch(page, gesture):
    kind = gesture[0]
    if kind == "button":
        box = page.evaluate("(() => { const b = document.querySelector('#keys button[data-key=\"%s\"]')"
                            ".getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })()"
                            % gesture[1])
        points = [{"x": box[0], "y": box[1], "id": 1}]
        page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=points)
        page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        return
    _, column, row, rows = gesture
    start = touch_point(page, column, row)
    page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=start)
    if kind == "swipe":
        end = touch_point(page, column, row + rows)
        for step in range(1, 6):
            y = start[0]["y"] + (end[0]["y"] - start[0]["y"]) * step / 5
            page.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": start[0]["x"], "y": y, "id": 1}])
        page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    else:
        page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def compare_screen(page, wanted, what, failures):
    cells = page.cells()
    difference = first_difference(cells, wanted)
    if difference:
        failures.append("%s: %s\nweb:\n%s\nheadless:\n%s" % (what, difference, dump(cells), dump(wanted)))
        return False
    mirror = page.evaluate("quirevale.mirror()")
    expected = screen_text(wanted)
    if mirror != expected:
        row = next(i for i in range(25) if i >= len(mirror) or mirror[i] != expected[i])
        failures.append("%s: the text mirror's row %d reads %r, the screen %r" % (
            what, row + 1, mirror[row] if row < len(mirror) else None, expected[row]))
        return False
    return True


def touch(page, tool, magazine, failures):
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
    page.wait_idle()
    if not page.evaluate("getComputedStyle(document.getElementById('keys')).display !== 'none'"):
        failures.append("no row of on-screen keys on a touch screen")
        return
    sent = []
    for what, gesture, steps in TOUCH_STEPS:
        sent += steps
        if gesture is not None:
            send_touch(page, gesture)
            page.wait_idle()
        if not compare_screen(page, headless_cells(tool, magazine, sent), what, failures):
            return
        if what.startswith("a tap on the fourth entry"):
            spoken = page.evaluate("document.getElementById('spoken').textContent")
            if "Dickens by the Fireside" not in spoken or "4 of 18" not in spoken:
                failures.append("after the bar moved the live region said %r" % spoken)
        if what.startswith("a short swipe up"):
            spoken = page.evaluate("document.getElementById('spoken').textContent")
            first = page.evaluate("quirevale.mirror()[0]").strip()
            if spoken != first:
                failures.append("in the viewer the live region said %r, not the first line %r" % (spoken, first))
    # No mouse event was made up from the touches: the pick list would have moved.
    if page.evaluate("quirevale.screen().kind") != "selection":
        failures.append("the touches did not end on the selection menu")


def desktop_has_no_keys(page, failures):
    if page.evaluate("getComputedStyle(document.getElementById('keys')).display") != "none":
        failures.append("the on-screen keys show on a desktop with a mouse")


# (name, width, height, portrait)
PHONES = [("phone-portrait-360", 360, 740, True), ("phone-portrait-414", 414, 896, True),
          ("phone-landscape-740", 740, 360, False), ("phone-landscape-896", 896, 414, False)]


def phones(page, tool, magazine, failures, pictures=None):
    page.wait_idle()
    desktop_has_no_keys(page, failures)
    menu = headless_cells(tool, magazine, ["c:98"])
    page.key("KeyB", "b", "b")
    page.wait_idle()
    for name, width, height, portrait in PHONES:
        page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=2, mobile=True,
                  screenOrientation={"type": "portraitPrimary" if portrait else "landscapePrimary",
                                     "angle": 0 if portrait else 90})
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        page.wait_for("(() => { const c = document.getElementById('canvas').getBoundingClientRect();"
                      " return c.width > 0; })()")
        page.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
        box = page.evaluate("(() => { const c = document.getElementById('canvas').getBoundingClientRect();"
                            " const s = document.getElementById('screen');"
                            " const r = s.getBoundingClientRect();"
                            " return {column: c.width / 80, left: c.left, right: c.right, top: c.top,"
                            " bottom: c.bottom, screenWidth: r.width, scrollWidth: s.scrollWidth,"
                            " clientWidth: s.clientWidth, width: innerWidth, height: innerHeight}; })()")
        if portrait:
            if box["column"] < 7:
                failures.append("%s: a column is %.1f CSS px wide, under 7" % (name, box["column"]))
            if box["screenWidth"] < box["width"] - 1:
                failures.append("%s: the screen is %.0f px of the %d px width" % (name, box["screenWidth"],
                                                                                 box["width"]))
            # What does not fit is reached by sliding the screen sideways.
            if box["column"] * 80 > box["width"] + 1:
                reach = page.evaluate("(() => { const s = document.getElementById('screen');"
                                      " s.scrollLeft = s.scrollWidth;"
                                      " const c = document.getElementById('canvas').getBoundingClientRect();"
                                      " const r = s.getBoundingClientRect(); const right = c.right <= r.right + 1;"
                                      " s.scrollLeft = 0; return right &&"
                                      " document.getElementById('canvas').getBoundingClientRect().left >= r.left - 1;"
                                      " })()")
                if not reach:
                    failures.append("%s: part of the screen cannot be reached by sliding it" % name)
                if not page.evaluate("getComputedStyle(document.querySelector('.turn')).display !== 'none'"):
                    failures.append("%s: no hint to turn the phone" % name)
            if box["top"] < 0 or box["bottom"] > box["height"] + 1:
                failures.append("%s: the screen's rows run from %.0f to %.0f of the %d px height" % (
                    name, box["top"], box["bottom"], box["height"]))
        else:
            if box["left"] < -0.5 or box["right"] > box["width"] + 0.5 or box["top"] < -0.5 or \
                    box["bottom"] > box["height"] + 0.5:
                failures.append("%s: the whole screen does not show: %s" % (name, box))
        if not page.evaluate("getComputedStyle(document.getElementById('keys')).display !== 'none'"):
            failures.append("%s: no on-screen keys" % name)
        difference = first_difference(page.cells(), menu)
        if difference:
            failures.append("%s: %s" % (name, difference))
        if pictures:
            page.screenshot(os.path.join(pictures, "web-%s.png" % name))
        print("%s: %.1f CSS px a column" % (name, box["column"]))


def contrast(a, b):
    def luminance(colour):
        values = []
        for channel in colour:
            c = channel / 255
            values.append(c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4)
        return 0.2126 * values[0] + 0.7152 * values[1] + 0.0722 * values[2]
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def rgb(text):
    return [int(v) for v in re.findall(r"\d+", text)[:3]]


def focus(page, tool, magazine, failures):
    page.wait_idle()
    title = page.cells()
    tab = ("Tab", "Tab", "", 0, 9)
    active = "document.activeElement.id"
    page.key(*tab[:3], modifiers=0, key_code=9)
    page.wait_idle()
    if page.evaluate(active) != "full-screen":
        failures.append("Tab from the screen went to %r, not the first button" % page.evaluate(active))
    if first_difference(page.cells(), title):
        failures.append("Tab counted as a key on the title screen")
    ring = page.evaluate("(() => { const s = getComputedStyle(document.activeElement);"
                         " return [s.outlineStyle, s.outlineWidth, s.outlineColor]; })()")
    page_colour = rgb(page.evaluate("getComputedStyle(document.body).backgroundColor"))
    if ring[0] == "none" or contrast(rgb(ring[2]), page_colour) < 3:
        failures.append("the button's focus ring %s against the page %s" % (ring, page_colour))
    page.key("Tab", "Tab", "", modifiers=0, key_code=9)
    if page.evaluate(active) != "folder":
        failures.append("a second Tab went to %r, not the folder picker" % page.evaluate(active))
    page.key("Tab", "Tab", "", modifiers=8, key_code=9)
    page.key("Tab", "Tab", "", modifiers=8, key_code=9)
    if page.evaluate(active) != "screen":
        failures.append("Shift-Tab from the buttons went to %r, not the screen" % page.evaluate(active))
    ring = page.evaluate("(() => { const s = getComputedStyle(document.getElementById('canvas'));"
                         " return [s.outlineStyle, s.outlineWidth, s.outlineColor]; })()")
    if ring[0] == "none" or contrast(rgb(ring[2]), page_colour) < 3:
        failures.append("the screen's focus ring %s against the page %s" % (ring, page_colour))
    page.wait_idle()
    if first_difference(page.cells(), title):
        failures.append("Shift-Tab from the buttons reached the program")
    # In the screen, Shift-Tab is the PC's key: it ends the title screen.
    page.key("Tab", "Tab", "", modifiers=8, key_code=9)
    page.wait_idle()
    difference = first_difference(page.cells(), headless_cells(tool, magazine, ["x:15"]))
    if difference:
        failures.append("Shift-Tab in the screen: %s" % difference)
    if page.evaluate(active) != "screen":
        failures.append("Shift-Tab in the screen moved the focus to %r" % page.evaluate(active))
    # The full-screen button shows the screen alone, through the Fullscreen API.
    for wanted in ("MAIN", None):
        x, y = page.evaluate("(() => { const b = document.getElementById('full-screen').getBoundingClientRect();"
                             " return [b.left + b.width / 2, b.top + b.height / 2]; })()")
        page.mouse("mousePressed", x, y, "left", 1)
        page.mouse("mouseReleased", x, y, "left", 0)
        page.wait_for("(document.fullscreenElement ? document.fullscreenElement.tagName : null) === %s" % (
            "'MAIN'" if wanted else "null"))
    legend = page.evaluate("document.querySelector('.legend').textContent")
    if "Tab" not in legend:
        failures.append("the legend does not say what Tab does")


def open_address(page, html, address):
    page.load("about:blank")
    page.wait_for("location.href === 'about:blank'")
    page.load("file://" + html + address)
    page.wait_for("window.quirevale !== undefined && quirevale.titleMs() !== null")
    page.wait_idle()


# (address, the keys that reach the same screen, the address it ends on).
ADDRESSES = [
    ("#issue=2&article=7", ["c:98"] + [DOWN] * 6 + [ENTER], "#issue=2&article=7"),
    ("#issue=2", ["c:98"], "#issue=2"),
    ("#issue=14&article=20", ["c:110"] + [DOWN] * 19 + [ENTER], "#issue=14&article=20"),
    ("#issue=8&article=30", ["c:104"] + [DOWN] * 29 + [ENTER], "#issue=8&article=30"),
    ("#article=3&issue=13", ["c:109", DOWN, DOWN, ENTER], "#issue=13&article=3"),
    ("#issue=0", [SPACE], ""),
    ("#issue=15", [SPACE], ""),
    ("#issue=2&article=19", [SPACE], ""),
    ("#issue=2&article=0", [SPACE], ""),
    ("#issue=two", [SPACE], ""),
    ("#issue=2&article=7x", [SPACE], ""),
    ("#issue=-1", [SPACE], ""),
    ("#nothing", [SPACE], ""),
]


def hash_of(page):
    return page.evaluate("location.hash")


def addresses(page, tool, magazine, failures, html):
    for address, steps, ends in ADDRESSES:
        open_address(page, html, address)
        difference = first_difference(page.cells(), headless_cells(tool, magazine, steps))
        if difference:
            failures.append("%s: %s\n%s" % (address, difference, dump(page.cells())))
        elif hash_of(page) != ends:
            failures.append("%s: the address became %r, not %r" % (address, hash_of(page), ends))
        if page.evaluate("document.title") == "" or page.evaluate("quirevale.ended()") is not None:
            failures.append("%s: the reader did not stay open" % address)
    back(page, tool, magazine, failures, html)
    missing_file(page, tool, magazine, failures, html)


def back(page, tool, magazine, failures, html):
    """The address follows the reader, a history entry per place, and Back goes back."""
    opened = ["c:98"] + [DOWN] * 6 + [ENTER]
    open_address(page, html, "#issue=2&article=7")
    length = page.evaluate("history.length")
    script = [
        ("Esc to the menu", ("Escape", "Escape", ""), [ESC], "#issue=2"),
        ("Down moves the bar, the address stays", ("ArrowDown", "ArrowDown", ""), [DOWN], "#issue=2"),
        ("Enter opens article 8", ("Enter", "Enter", "\r"), [ENTER], "#issue=2&article=8"),
        ("PgDn pages, the address stays", ("PageDown", "PageDown", ""), ["x:81"], "#issue=2&article=8"),
    ]
    sent = list(opened)
    for what, key, steps, wanted in script:
        page.key(*key)
        page.wait_idle()
        sent += steps
        if first_difference(page.cells(), headless_cells(tool, magazine, sent)) or hash_of(page) != wanted:
            failures.append("%s: the address %r, wanted %r" % (what, hash_of(page), wanted))
            return
    if page.evaluate("history.length") != length + 2:
        failures.append("two places visited made %d history entries" % (page.evaluate("history.length") - length))
    backs = [
        ("Back to the menu", "history.back()", [ESC], "#issue=2"),
        ("Back to article 7", "history.back()", [UP, ENTER], "#issue=2&article=7"),
        ("Forward to the menu", "history.forward()", [ESC], "#issue=2"),
    ]
    for what, call, steps, wanted in backs:
        page.evaluate(call)
        page.wait_for("location.hash === '%s'" % wanted)
        page.wait_idle()
        sent += steps
        difference = first_difference(page.cells(), headless_cells(tool, magazine, sent))
        if difference:
            failures.append("%s: %s\n%s" % (what, difference, dump(page.cells())))
            return
    # An address typed while the reader runs steers it there too.
    page.evaluate("location.hash = '#issue=5&article=2'")
    page.wait_for("location.hash === '#issue=5&article=2'")
    page.wait_idle()
    sent += [ESC, "c:101", DOWN, ENTER]
    difference = first_difference(page.cells(), headless_cells(tool, magazine, sent))
    if difference:
        failures.append("a new address while reading: %s\n%s" % (difference, dump(page.cells())))


def missing_file(page, tool, magazine, failures, html):
    """On the user's files, an address to an issue without its file shows the notice."""
    with tempfile.TemporaryDirectory() as scratch:
        shutil.copyfile(os.path.join(magazine, "QVL-02.TXT"), os.path.join(scratch, "QVL-02.TXT"))
        open_address(page, html, "#issue=3&article=2")
        document = page.call("DOM.getDocument")["root"]["nodeId"]
        picker = page.call("DOM.querySelector", nodeId=document, selector="#files")["nodeId"]
        page.call("DOM.setFileInputFiles", nodeId=picker, files=[os.path.join(scratch, "QVL-02.TXT")])
        page.wait_for("quirevale.screen().kind === 'notice'")
        if "Quirevale #3 not in default directory" not in page.evaluate("quirevale.mirror()[16]"):
            failures.append("the missing file's notice is not in the text mirror")
        page.wait_idle(30)
        difference = first_difference(page.cells(), headless_cells(tool, scratch, [SPACE]))
        if difference:
            failures.append("after the missing file's notice: %s" % difference)
        if hash_of(page) != "":
            failures.append("after the missing file's notice the address is %r" % hash_of(page))


# Holds the page's decompression until the test lets it go: the sample's
# files stay out of the program's folder meanwhile.
HOLD_SAMPLE = """(() => {
  const Real = window.DecompressionStream;
  const released = new Promise((resolve) => { window.releaseSample = resolve; });
  window.DecompressionStream = function (format) {
    const real = new Real(format);
    const held = new TransformStream({transform: async (chunk, out) => { await released; out.enqueue(chunk); }});
    return {writable: real.writable, readable: real.readable.pipeThrough(held)};
  };
})();"""


def early_keys(page, tool, magazine, failures, html):
    """Keys typed on the title screen before the sample's files are in the
    program's folder wait for them, and are neither lost nor read against
    an empty folder: issue 2's menu opens as on the headless host."""
    page.call("Page.addScriptToEvaluateOnNewDocument", source=HOLD_SAMPLE)
    page.load("file://" + html)
    page.wait_for("window.releaseSample !== undefined && window.quirevale !== undefined && quirevale.idle()")
    page.key("Space", " ", " ")
    page.key("KeyB", "b", "b")
    time.sleep(0.3)
    if page.evaluate("quirevale.screen().kind") != "title" or page.evaluate("quirevale.idle()"):
        failures.append("the reader took its keys before the sample's files were there")
    page.evaluate("window.releaseSample()")
    page.wait_idle()
    compare_screen(page, headless_cells(tool, magazine, [SPACE, "c:98"]), "keys typed while the sample unpacked",
                   failures)


def accessibility(page, tool, magazine, failures, axe_script):
    page.wait_idle()
    with open(axe_script, encoding="utf-8") as f:
        page.evaluate(f.read() + "\n;true")
    places = [("the title screen", []), ("an article menu", [("KeyB", "b", "b")]),
              ("an article", [("Enter", "Enter", "\r")]), ("the end", [("Escape", "Escape", ""),
                                                                      ("Escape", "Escape", ""),
                                                                      ("Escape", "Escape", "")])]
    for what, presses in places:
        for press in presses:
            page.key(*press)
        if what == "the end":
            page.wait_for("quirevale.ended() !== null")
        else:
            page.wait_idle()
        result = page.evaluate("axe.run(document, {resultTypes: ['violations']}).then((r) => r.violations.map("
                               "(v) => v.id + ': ' + v.help + ' ' + v.nodes.map((n) => n.target.join(' ')).join(', ')))")
        for violation in result:
            failures.append("%s: %s" % (what, violation))
        print("%s: %d violations" % (what, len(result)))
    # The tree Chromium gives assistive technology holds the screen's text.
    nodes = page.call("Accessibility.getFullAXTree")["nodes"]
    names = " ".join(str(n.get("name", {}).get("value", "")) for n in nodes)
    if "Quirevale" not in names:
        failures.append("the accessibility tree holds none of the screen's text")


def site(page, tool, magazine, failures, qvl, web_build):
    """The exported site's links into the reader it carries, and back."""
    import subprocess
    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "site")
        subprocess.run([qvl, "-C", magazine, "export", "html", folder, "--quiet"], check=True,
                       env=dict(os.environ, QVL_WEB_READER=os.path.abspath(web_build)))
        for start, steps in (("issue-02-07.html", ["c:98"] + [DOWN] * 6 + [ENTER]),
                             ("issue-14-03.html", ["c:110", DOWN, DOWN, ENTER]), ("issue-05.html", ["c:101"])):
            page.load("file://" + os.path.join(folder, start))
            page.wait_for("document.readyState === 'complete'")
            link = "document.querySelector('a[href^=\"quirevale.html\"]')"
            if not page.evaluate("%s !== null && %s.textContent === 'Read on the PC screen'" % (link, link)):
                failures.append("%s: no link to read it on the PC screen" % start)
                continue
            page.evaluate("%s.click()" % link)
            page.wait_for("window.quirevale !== undefined && quirevale.titleMs() !== null")
            page.wait_idle()
            difference = first_difference(page.cells(), headless_cells(tool, magazine, steps))
            if difference:
                failures.append("%s's link: %s\n%s" % (start, difference, dump(page.cells())))
            if not page.evaluate("document.querySelector('header a[href=\"index.html\"]') !== null"):
                failures.append("the reader in the site has no link back to its index")


def main():
    web_build, tool, magazine, mode = sys.argv[1:5]
    extra = sys.argv[5] if len(sys.argv) > 5 else None
    browser_page, html = web_test_start.reader_page(web_build)
    if browser_page is None:
        return html
    if mode == "accessibility" and (not extra or not os.path.exists(extra)):
        print("skipped: no axe-core at %s (make test installs it with npm ci)" % extra)
        return 77
    failures = []
    page = browser_page.Page("file://" + html)
    try:
        if mode == "touch":
            touch(page, tool, magazine, failures)
        elif mode == "phones":
            phones(page, tool, magazine, failures, extra if extra and os.path.isdir(extra) else None)
        elif mode == "focus":
            focus(page, tool, magazine, failures)
        elif mode == "addresses":
            addresses(page, tool, magazine, failures, html)
        elif mode == "early-keys":
            early_keys(page, tool, magazine, failures, html)
        elif mode == "site":
            site(page, tool, magazine, failures, extra, web_build)
        elif mode == "accessibility":
            accessibility(page, tool, magazine, failures, extra)
        errors = [line for line in page.console if line.startswith("exception")]
        if errors:
            failures.append("the page threw: %s" % errors)
    finally:
        page.close()
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the page's %s as the keys on the headless host" % mode)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
