#!/usr/bin/python3
"""The web reader against the headless platform, step by step: the same keys
and mouse events go to the page in headless Chromium, opened from file://,
and to the reader on the headless host; after every step the 80x25 cells
(character and attribute, blink bit too) and the page's text mirror of them
must be the same, and the beeps
must reach the page's Web Audio layer with the same tones and lengths.

    web_differential_test.py WEB_BUILD HEADLESS_STEPS MAGAZINE [own-files|own-folder]

With own-files, the issue files come from the page's file picker instead:
one issue file, named in lower case, and a file that is none; after the
program ends, "Start again" starts it afresh on the same files. With
own-folder, from the folder picker: a folder with issue files at its top and
in a folder inside it, of which only the top's count.

Exits 77 (skipped) when Chromium or python3-websocket is missing."""

import os
import re
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
# Its modules are imported from the source tree, which stays as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, here)
import web_test_start  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(here))


def cp437_glyphs():
    """The reader's own glyph of every code, read from its table."""
    with open(os.path.join(SOURCE, "platform", "charsets", "cp437.cpp"), encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("Cp437Glyphs = {"):]
    table = table[:table.index("};")]
    values = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{4})", re.sub(r"//.*", "", table))]
    assert len(values) == 256, len(values)
    return values


GLYPHS = cp437_glyphs()


def screen_text(cells):
    """The screen as the mirror should read it: lines, blocks and shades as spaces."""
    rows = []
    for row in range(25):
        line = ""
        for column in range(80):
            code = cells[(row * 80 + column) * 2]
            blank = code in (0, 0xFF) or 0xB0 <= code <= 0xDF
            line += " " if blank else chr(GLYPHS[code])
        rows.append(line.rstrip(" "))
    return rows


# CDP modifier bits.
CTRL = 2

# (what the step does, the page's input, the headless host's step). A key is
# (code, key, text, modifiers); the headless side names the character or the
# scan code the PC gives for it.
def key(code, name, text="", modifiers=0):
    return ("key", code, name, text, modifiers)

def move(column, row):
    return ("move", column, row)

def button(pressed, column, row):
    return ("press" if pressed else "release", column, row)

def wheel(up, column, row):
    return ("wheel-up" if up else "wheel-down", column, row)

STEPS = [
    ("title screen", None, None),
    ("Space opens the selection menu", key("Space", " ", " "), "c:32"),
    ("b opens issue 2's article menu", key("KeyB", "b", "b"), "c:98"),
    ("Enter opens the composite first entry", key("Enter", "Enter", "\r"), "c:13"),
    ("PgDn pages the composite entry", key("PageDown", "PageDown"), "x:81"),
    ("Esc goes back to the menu", key("Escape", "Escape"), "c:27"),
    ("Down", key("ArrowDown", "ArrowDown"), "x:80"),
    ("Down again", key("ArrowDown", "ArrowDown"), "x:80"),
    ("Enter opens an article", key("Enter", "Enter", "\r"), "c:13"),
    ("PgDn", key("PageDown", "PageDown"), "x:81"),
    ("PgDn again", key("PageDown", "PageDown"), "x:81"),
    ("PgUp", key("PageUp", "PageUp"), "x:73"),
    ("End", key("End", "End"), "x:79"),
    ("Home", key("Home", "Home"), "x:71"),
    ("Esc back to the menu", key("Escape", "Escape"), "c:27"),
    ("Up", key("ArrowUp", "ArrowUp"), "x:72"),
    ("Up", key("ArrowUp", "ArrowUp"), "x:72"),
    ("Up at the top beeps", key("ArrowUp", "ArrowUp"), "x:72"),
    ("Esc to the selection menu", key("Escape", "Escape"), "c:27"),
    ("N opens issue 14's pick list", key("KeyN", "N", "N", 8), "c:78"),
    ("the pointer comes in", move(40, 10), "m:40,10"),
    ("the pointer moves down", move(40, 13), "m:40,13"),
    ("and further", move(41, 16), "m:41,16"),
    ("a notch of the wheel down", wheel(False, 41, 16), "w:down"),
    ("and one up", wheel(True, 41, 16), "w:up"),
    ("the left button goes down", button(True, 41, 16), "p:0,41,16"),
    ("and up", button(False, 41, 16), "r:0,41,16"),
    ("Esc", key("Escape", "Escape"), "c:27"),
    ("Esc again", key("Escape", "Escape"), "c:27"),
    ("F7 chooses issue 1", key("F7", "F7"), "x:65"),
    ("Esc back", key("Escape", "Escape"), "c:27"),
] + [
    # Every issue of the magazine: its menu, its first entry's first and
    # last page, and back.
    step
    for number, letter in enumerate("abcdefghijklmn", 1)
    for step in (
        ("%s opens issue %d" % (letter, number), key("Key" + letter.upper(), letter, letter), "c:%d" % ord(letter)),
        ("issue %d: Enter opens its first entry" % number, key("Enter", "Enter", "\r"), "c:13"),
        ("issue %d: End, its last page" % number, key("End", "End"), "x:79"),
        ("issue %d: Esc back to its menu" % number, key("Escape", "Escape"), "c:27"),
        ("issue %d: Esc to the selection menu" % number, key("Escape", "Escape"), "c:27"),
    )
] + [
    ("Ctrl-C ends the program", key("KeyC", "c", "", CTRL), "b"),
]


# The user's own files: issue 2 only.
OWN_STEPS = [
    ("the title screen, on the chosen files", None, None),
    ("Space opens the selection menu", key("Space", " ", " "), "c:32"),
    ("b opens issue 2's menu", key("KeyB", "b", "b"), "c:98"),
    ("Enter shows its first entry, read from qvl-02.txt", key("Enter", "Enter", "\r"), "c:13"),
    ("Esc back to the menu", key("Escape", "Escape"), "c:27"),
    ("Esc back to the selection menu", key("Escape", "Escape"), "c:27"),
    ("c: issue 3 is not there, said for three seconds", key("KeyC", "c", "c"), "c:99"),
    ("Esc on the selection menu ends the program", key("Escape", "Escape"), "c:27"),
]


# A folder: issue 3 at its top, issue 4 only in a folder inside it, and an
# older issue 3 there too. Only the top counts, as the terminal reader reads
# a folder: issue 4 is missing.
FOLDER_STEPS = [
    ("the title screen, on the folder's files", None, None),
    ("Space opens the selection menu", key("Space", " ", " "), "c:32"),
    ("c opens issue 3's menu", key("KeyC", "c", "c"), "c:99"),
    ("Enter shows its first entry, from the folder's top", key("Enter", "Enter", "\r"), "c:13"),
    ("Esc back to the menu", key("Escape", "Escape"), "c:27"),
    ("Esc back to the selection menu", key("Escape", "Escape"), "c:27"),
    ("d: issue 4 is only in the folder inside, so it is missing", key("KeyD", "d", "d"), "c:100"),
    ("e: so is issue 5", key("KeyE", "e", "e"), "c:101"),
]


def own_folder(page, tool, magazine, failures):
    """The folder picker: the files of a folder and those inside it."""
    import tempfile
    with tempfile.TemporaryDirectory() as scratch:
        top = os.path.join(scratch, "Issues")
        inside = os.path.join(top, "older")
        expected_folder = os.path.join(scratch, "expected")
        for folder in (inside, expected_folder):
            os.makedirs(folder)
        for source, target in (("QVL-03.TXT", os.path.join(top, "qvl-03.TXT")),
                               ("QVL-02.TXT", os.path.join(inside, "QVL-03.TXT")),
                               ("QVL-04.TXT", os.path.join(inside, "QVL-04.TXT")),
                               ("QVL-05.TXT", os.path.join(inside, "qvl-05.txt")),
                               ("QVL-03.TXT", os.path.join(expected_folder, "QVL-03.TXT"))):
            shutil.copyfile(os.path.join(magazine, source), target)
        expected, _, _ = headless_run(tool, expected_folder, FOLDER_STEPS)
        page.wait_idle()
        document = page.call("DOM.getDocument")["root"]["nodeId"]
        picker = page.call("DOM.querySelector", nodeId=document, selector="#folder")["nodeId"]
        page.call("DOM.setFileInputFiles", nodeId=picker, files=[top])
        page.wait_for("document.getElementById('source').textContent.includes('Issues')")
        page.wait_idle()
        compare_steps(page, FOLDER_STEPS, expected, failures, last_ends=False)


def headless_run(tool, magazine, script=STEPS):
    steps = [s[2] for s in script if s[2]]
    output = subprocess.run([tool, magazine] + steps, check=True, capture_output=True, text=True).stdout
    cells, tones, code = [], [], None
    for line in output.splitlines():
        words = line.split()
        if words[0] == "cells":
            cells.append((list(bytes.fromhex(words[2])), [int(w) for w in words[3:9]]))
        elif words[0] == "tone":
            tones.append((int(words[1]), int(words[2])))
        elif words[0] == "exit":
            code = int(words[1])
    return cells, tones, code


def dump(cells):
    rows = []
    for row in range(25):
        rows.append("".join(chr(c) if 32 <= c < 127 else "." for c in cells[row * 160:(row + 1) * 160:2]))
    return "\n".join(rows)


def first_difference(a, b):
    for i in range(0, 4000, 2):
        if a[i] != b[i] or a[i + 1] != b[i + 1]:
            return "cell %d,%d: web %02x/%02x, headless %02x/%02x" % (
                i // 2 % 80 + 1, i // 2 // 80 + 1, a[i], a[i + 1], b[i], b[i + 1])
    return None


def send(page, action):
    kind = action[0]
    if kind == "key":
        _, code, name, text, modifiers = action
        page.key(code, name, text, modifiers)
        return
    x, y = page.cell_centre(action[1], action[2])
    if kind == "move":
        page.mouse("mouseMoved", x, y)
    elif kind.startswith("wheel"):
        page.call("Input.dispatchMouseEvent", type="mouseWheel", x=x, y=y, deltaX=0,
                  deltaY=-100 if kind == "wheel-up" else 100)
    else:
        page.mouse("mousePressed" if kind == "press" else "mouseReleased", x, y, "left",
                   1 if kind == "press" else 0)


def compare_steps(page, script, expected, failures, last_ends=True):
    """Sends each step and compares the page's cells with the headless host's."""
    for index, (what, action, _) in enumerate(script):
        if action is not None:
            send(page, action)
            if last_ends and index == len(script) - 1:
                page.wait_for("quirevale.ended() !== null")
            else:
                page.wait_idle()
        cells = page.cells()
        wanted_cells, wanted_cursor = expected[index]
        difference = first_difference(cells, wanted_cells)
        if difference:
            failures.append("step %d (%s): %s\nweb:\n%s\nheadless:\n%s" % (
                index, what, difference, dump(cells), dump(wanted_cells)))
            return False
        mirror = page.evaluate("quirevale.mirror()")
        if mirror != screen_text(wanted_cells):
            failures.append("step %d (%s): the text mirror %s, the screen's text %s" % (
                index, what, mirror, screen_text(wanted_cells)))
            return False
        shown = page.evaluate("quirevale.cursor()")
        cursor = [shown[k] for k in ("mode", "column", "row", "startLine", "endLine")] + [1 if shown["hidden"] else 0]
        if cursor != wanted_cursor:
            failures.append("step %d (%s): the page's cursor (mode, column, row, lines, hidden) %s, "
                            "the headless host's %s" % (index, what, cursor, wanted_cursor))
            return False
    return True


def own_files(page, tool, magazine, failures):
    """The file picker's issue files, then Start again on the same ones."""
    import tempfile
    with tempfile.TemporaryDirectory() as scratch:
        with open(os.path.join(magazine, "QVL-02.TXT"), "rb") as f:
            issue = f.read()
        with open(os.path.join(scratch, "qvl-02.txt"), "wb") as f:
            f.write(issue)
        with open(os.path.join(scratch, "notes.txt"), "w") as f:
            f.write("not an issue\n")
        expected, _, expected_code = headless_run(tool, scratch, OWN_STEPS)
        page.wait_idle()
        document = page.call("DOM.getDocument")["root"]["nodeId"]
        picker = page.call("DOM.querySelector", nodeId=document, selector="#files")["nodeId"]
        page.call("DOM.setFileInputFiles", nodeId=picker,
                  files=[os.path.join(scratch, "qvl-02.txt"), os.path.join(scratch, "notes.txt")])
        page.wait_for("document.getElementById('source').textContent.includes('chosen files')")
        page.wait_idle()
        if not compare_steps(page, OWN_STEPS, expected, failures):
            return
        ended = page.evaluate("quirevale.ended()")
        if ended is None or ended["code"] != expected_code:
            failures.append("the page ended with %s; the headless host with %s" % (ended, expected_code))
        if not page.evaluate("!document.getElementById('ended').hidden"):
            failures.append("no page says that the program has ended")
        page.evaluate("document.getElementById('again').click()")
        page.wait_idle()
        difference = first_difference(page.cells(), expected[0][0])
        if difference:
            failures.append("after Start again: %s" % difference)
        if page.evaluate("quirevale.ended()") is not None:
            failures.append("Start again left the program ended")


def main():
    web_build, tool, magazine = sys.argv[1:4]
    mode = sys.argv[4] if len(sys.argv) > 4 else "steps"
    browser_page, html = web_test_start.reader_page(web_build)
    if browser_page is None:
        return html

    failures = []
    page = browser_page.Page("file://" + html)
    try:
        if mode == "own-files":
            own_files(page, tool, magazine, failures)
        elif mode == "own-folder":
            own_folder(page, tool, magazine, failures)
        else:
            steps(page, tool, magazine, failures)
        if page.requests and any(not u.startswith(("file:", "data:")) for u in page.requests):
            failures.append("the page made network requests: %s" % page.requests)
        errors = [line for line in page.console if line.startswith("exception")]
        if errors:
            failures.append("the page threw: %s" % errors)
    finally:
        page.close()
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the page and the headless host alike at every step (%s)" % mode)
    return 1 if failures else 0


def steps(page, tool, magazine, failures):
    expected, expected_tones, expected_code = headless_run(tool, magazine)
    page.wait_idle()
    if compare_steps(page, STEPS, expected, failures):
        ended = page.evaluate("quirevale.ended()")
        if not failures and (ended is None or ended["code"] != expected_code or ended["message"] != "^C\n"):
            failures.append("the page ended with %s; the headless host with %s" % (ended, expected_code))
        tones = [(t["hertz"], t["durationMs"]) for t in page.evaluate("quirevale.tones()")]
        heard = [hertz for hertz, _ in tones]
        wanted = [hertz for hertz, _ in expected_tones]
        if not wanted:
            failures.append("the script rang no beep on the headless host")
        if heard != wanted:
            failures.append("tones: the page sounded %s, the headless host %s" % (heard, wanted))
        else:
            # The page's clock is real: a tone lasts at least as long as the
            # program waits, and late timers add a little.
            for (hertz, length), (_, wanted_length) in zip(tones, expected_tones):
                if not (wanted_length - 2 <= length <= wanted_length + 250):
                    failures.append("the %d Hz tone lasted %.0f ms; the program's wait is %d ms" % (
                        hertz, length, wanted_length))


if __name__ == "__main__":
    sys.exit(main())
