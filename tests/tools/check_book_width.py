#!/usr/bin/python3
"""The book's article text on a narrow e-reader's page, in headless
Chromium: no line runs off the right edge. Where container units are known
the 80 columns shrink to the page's width and no line wraps; without them
(the style's @supports rule taken out) a long line wraps, its rest indented
under its start.

    check_book_width.py QVL MAGAZINE

Exits 77 when Chromium or python3-websocket is missing."""

import os
import re
import subprocess
import sys
import tempfile
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
# The modules are imported from the source tree, which stays as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(here), "web"))

MEASURE = """(() => {
  const width = document.documentElement.clientWidth;
  const lines = Array.from(document.querySelectorAll('pre.article .line'));
  const height = parseFloat(getComputedStyle(lines[0]).lineHeight);
  let past = 0, wrapped = 0, hanging = 0;
  for (const line of lines) {
    const box = line.getBoundingClientRect();
    if (box.right > width + 0.5) ++past;
    const range = document.createRange();
    range.selectNodeContents(line);
    const rects = Array.from(range.getClientRects()).filter((r) => r.width > 0);
    if (rects.length > 1 && box.height > height * 1.5) {
      ++wrapped;
      if (rects.slice(1).every((r) => r.left > rects[0].left + 1)) ++hanging;
    }
  }
  return {width: width, scroll: document.documentElement.scrollWidth, past: past, wrapped: wrapped,
          hanging: hanging, lines: lines.length};
})()"""


def main():
    qvl, magazine = sys.argv[1:3]
    try:
        import browser_page
    except ImportError:
        print("skipped: python3-websocket is not installed")
        return 77
    if browser_page.find_chromium() is None:
        print("skipped: chromium is not installed")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        book = os.path.join(scratch, "book.epub")
        subprocess.run([qvl, "-C", magazine, "export", "epub", book, "--quiet"], check=True)
        with zipfile.ZipFile(book) as archive:
            archive.extractall(scratch)
        folder = os.path.join(scratch, "EPUB")
        # The article with the longest line.
        longest, chosen = 0, None
        for name in sorted(os.listdir(folder)):
            if re.match(r"issue-\d\d-\d\d\.xhtml$", name):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    text = re.sub(r"<[^>]+>", "", f.read().split('<pre class="article">')[1].split("</pre>")[0])
                width = max(len(line) for line in text.split("\n"))
                if width > longest:
                    longest, chosen = width, name
        with open(os.path.join(folder, "style.css"), encoding="utf-8") as f:
            style = f.read()
        with open(os.path.join(folder, "plain.css"), "w", encoding="utf-8") as f:
            f.write(re.sub(r"@supports[^{]*\{[^}]*\}\s*\}", "", style))
        with open(os.path.join(folder, chosen), encoding="utf-8") as f:
            page = f.read()
        with open(os.path.join(folder, "plain-" + chosen), "w", encoding="utf-8") as f:
            f.write(page.replace('href="style.css"', 'href="plain.css"'))
        page = browser_page.Page("file://" + os.path.join(folder, chosen), width=360, height=640)
        try:
            for what, name, fits in (("with container units", chosen, True),
                                     ("without them", "plain-" + chosen, False)):
                page.load("file://" + os.path.join(folder, name))
                page.wait_for("document.readyState === 'complete' && document.querySelector('pre.article .line') !== null")
                seen = page.evaluate(MEASURE)
                print("%s: %s (the longest line %d columns)" % (what, seen, longest))
                if seen["past"] or seen["scroll"] > seen["width"] + 1:
                    failures.append("%s: %d lines run off the right edge" % (what, seen["past"]))
                if fits and seen["wrapped"]:
                    failures.append("%s: %d lines wrap, though the columns could shrink" % (what, seen["wrapped"]))
                if not fits and (seen["wrapped"] == 0 or seen["hanging"] != seen["wrapped"]):
                    failures.append("%s: of %d wrapped lines %d hang under their start" % (
                        what, seen["wrapped"], seen["hanging"]))
        finally:
            page.close()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
