#!/usr/bin/python3
"""How the web reader draws, read back from its canvas in headless Chromium:
idle, nothing is drawn again (the blink is an animation of the blinking
cells' backgrounds laid over them, each in its place and colour);
blinking cells lose their foreground in the blink's off phase and keep their
background; box-drawing lines reach the edges of their cells on the sides
they go to, and only there, so that neighbours join; the cells are in the
VGA's colours. At two window sizes, for the scaled cell.

    web_drawing_test.py WEB_BUILD"""

import os
import sys
import time

# Its modules are imported from the source tree, which stays as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test_start  # noqa: E402

# The VGA palette (platform/pc/vga_palette.h), by attribute nibble.
PALETTE = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
           (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]

# Arms up, right, down, left of the box-drawing characters on the screens
# looked at: single and double lines, corners and tees.
ARMS = {0xB3: (1, 0, 1, 0), 0xBA: (1, 0, 1, 0), 0xC4: (0, 1, 0, 1), 0xCD: (0, 1, 0, 1),
        0xC9: (0, 1, 1, 0), 0xBB: (0, 0, 1, 1), 0xC8: (1, 1, 0, 0), 0xBC: (1, 0, 0, 1),
        0xDA: (0, 1, 1, 0), 0xBF: (0, 0, 1, 1), 0xC0: (1, 1, 0, 0), 0xD9: (1, 0, 0, 1),
        0xC2: (0, 1, 1, 1), 0xC1: (1, 1, 0, 1), 0xC3: (1, 1, 1, 0), 0xB4: (1, 0, 1, 1),
        0xCB: (0, 1, 1, 1), 0xCA: (1, 1, 0, 1), 0xCC: (1, 1, 1, 0), 0xB9: (1, 0, 1, 1)}

# A cell's pixels, as [[r, g, b], ...] rows, read from the canvas.
CELL_PIXELS = """((column, row) => {
  const canvas = document.getElementById('canvas');
  const w = canvas.width / 80, h = canvas.height / 25;
  const data = canvas.getContext('2d').getImageData(column * w, row * h, w, h).data;
  const rows = [];
  for (let y = 0; y < h; ++y) {
    const line = [];
    for (let x = 0; x < w; ++x) { const i = (y * w + x) * 4; line.push([data[i], data[i + 1], data[i + 2]]); }
    rows.push(line);
  }
  return rows;
})(%d, %d)"""


def check_screen(page, failures, where):
    cells = page.cells()
    blinking = boxes = 0
    for index in range(2000):
        code, attribute = cells[2 * index], cells[2 * index + 1]
        column, row = index % 80, index // 80
        fore, back = PALETTE[attribute & 0x0F], PALETTE[(attribute >> 4) & 0x07]
        if attribute & 0x80 and code not in (0x00, 0x20, 0xFF) and fore != back and blinking < 3:
            blinking += 1
            page.evaluate("quirevale.holdBlink(false)")
            off = page.evaluate(CELL_PIXELS % (column, row))
            page.evaluate("quirevale.holdBlink(true)")
            on = page.evaluate(CELL_PIXELS % (column, row))
            if any(tuple(p) != back for line in off for p in line):
                failures.append("%s: cell %d,%d shows more than its background in the blink's off phase"
                                % (where, column + 1, row + 1))
            # A glyph from the font is smoothed: any ink will do.
            if all(tuple(p) == back for line in on for p in line):
                failures.append("%s: cell %d,%d shows nothing in the blink's on phase" % (where, column + 1, row + 1))
        arms = ARMS.get(code)
        if arms is None or fore == back or boxes >= 40:
            continue
        boxes += 1
        pixels = page.evaluate(CELL_PIXELS % (column, row))
        edges = (pixels[0], [line[-1] for line in pixels], pixels[-1], [line[0] for line in pixels])
        for side, (arm, edge) in enumerate(zip(arms, edges)):
            inked = any(tuple(p) == fore for p in edge)
            if inked != bool(arm):
                failures.append("%s: character %02X at %d,%d %s its %s edge" % (
                    where, code, column + 1, row + 1, "does not reach" if arm else "reaches",
                    ("top", "right", "bottom", "left")[side]))
    return blinking, boxes


# Counts the cells the page fills from now on: whole-cell rectangles.
COUNT_CELL_FILLS = """(() => {
  const proto = CanvasRenderingContext2D.prototype, fill = proto.fillRect;
  const canvas = document.getElementById('canvas'), w = canvas.width / 80, h = canvas.height / 25;
  window.cellFills = 0;
  window.fillsSince = performance.now();
  proto.fillRect = function (x, y, width, height) {
    if (width === w && height === h) ++window.cellFills;
    return fill.apply(this, arguments);
  };
})()"""

def check_idle_drawing(page, failures, where):
    """Idle, with the cursor hidden, the page draws nothing: its blinking
    cells' off phase is their backgrounds laid over them by an animation,
    each box on its cell and in its background's colour."""
    cells = page.evaluate("quirevale.cells()")
    blinking = [i // 2 for i in range(1, len(cells), 2) if cells[i] & 0x80]
    page.evaluate(COUNT_CELL_FILLS)
    time.sleep(1.0)
    fills = page.evaluate("window.cellFills")
    if fills:
        failures.append("%s: %d cells drawn again in a second of idling" % (where, fills))
    size = page.evaluate("[document.getElementById('canvas').width / 80, document.getElementById('canvas').height / 25]")
    boxes = page.evaluate("quirevale.blinkBoxes()")
    if len(boxes) != len(blinking):
        failures.append("%s: %d blink boxes for %d blinking cells" % (where, len(boxes), len(blinking)))
    for cell, box in zip(blinking, boxes):
        want = (cell % 80 * size[0], cell // 80 * size[1], size[0], size[1])
        got = (box["x"], box["y"], box["width"], box["height"])
        back = PALETTE[(cells[2 * cell + 1] >> 4) & 7]
        if any(abs(a - b) > 0.5 for a, b in zip(got, want)) or box["background"] != "rgb(%d, %d, %d)" % back:
            failures.append("%s: the blink box of cell %d,%d is %s in %s, not %s in rgb%s"
                            % (where, cell % 80 + 1, cell // 80 + 1, got, box["background"], want, back))


def main():
    web_build = sys.argv[1]
    browser_page, html = web_test_start.reader_page(web_build)
    if browser_page is None:
        return html
    failures = []
    seen_blink = seen_boxes = 0
    for width, height in ((1000, 640), (1500, 980)):
        page = browser_page.Page("file://" + html, width, height)
        try:
            page.wait_idle()
            where = "%dx%d title" % (width, height)
            check_idle_drawing(page, failures, where)
            blinking, boxes = check_screen(page, failures, where)
            seen_blink += blinking
            for code, key, text in (("Space", " ", " "), ("KeyB", "b", "b")):
                page.key(code, key, text)
                page.wait_idle()
            page.evaluate("quirevale.holdBlink(true)")
            blinking, more = check_screen(page, failures, "%dx%d article menu" % (width, height))
            seen_boxes += boxes + more
        finally:
            page.close()
    if seen_blink == 0:
        failures.append("no blinking cell was looked at")
    if seen_boxes == 0:
        failures.append("no box-drawing cell was looked at")
    for failure in failures[:30]:
        print("FAIL:", failure)
    if not failures:
        print("%d blinking cells and %d box-drawing cells drawn as they should be" % (seen_blink, seen_boxes))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
