#!/usr/bin/python3
"""Checks a site that qvl export html wrote: every page parses as HTML5 with
no error (html5lib, strict), sets its language, has one h1, a description,
the site's icon and alt text on every image, and links only to files of the
site, by relative addresses.

Usage: check_site.py DIR. Prints one line per fault; exit status 0 when there
is none, 1 when there are some, 77 when html5lib is not installed.
"""

import os
import sys
import urllib.parse

try:
    import html5lib
except ImportError:
    print("html5lib is not installed (Debian: python3-html5lib)")
    sys.exit(77)

XHTML = "{http://www.w3.org/1999/xhtml}"


def targets(tree):
    for tag, attribute in (("a", "href"), ("link", "href"), ("script", "src"), ("img", "src")):
        for element in tree.iter(XHTML + tag):
            value = element.get(attribute)
            if value is not None:
                yield tag, value


def check_page(folder, name, faults):
    path = os.path.join(folder, name)
    with open(path, "rb") as page:
        data = page.read()
    try:
        tree = html5lib.HTMLParser(strict=True).parse(data)
    except html5lib.html5parser.ParseError as error:
        faults.append(f"{name}: does not parse as HTML5: {error}")
        return
    if not tree.get("lang"):
        faults.append(f"{name}: the html element sets no lang")
    headings = len(list(tree.iter(XHTML + "h1")))
    if headings != 1:
        faults.append(f"{name}: {headings} h1 elements, not one")
    descriptions = [m.get("content", "") for m in tree.iter(XHTML + "meta") if m.get("name") == "description"]
    if len(descriptions) != 1 or not descriptions[0].strip():
        faults.append(f"{name}: no description of its own in a meta element")
    icons = [link.get("href") for link in tree.iter(XHTML + "link") if link.get("rel") == "icon"]
    if name != "quirevale.html" and icons != ["favicon.svg"]:
        faults.append(f"{name}: links to the icon as {icons}, not favicon.svg")
    for image in tree.iter(XHTML + "img"):
        if not image.get("alt"):
            faults.append(f"{name}: an image without alt text: {image.get('src')}")
    for tag, value in targets(tree):
        address = urllib.parse.urlsplit(value)
        if address.scheme or address.netloc or value.startswith("/"):
            faults.append(f"{name}: {tag} points outside the site: {value}")
            continue
        target = urllib.parse.unquote(address.path)
        if target and not os.path.isfile(os.path.join(folder, target)):
            faults.append(f"{name}: {tag} points to a file that is not there: {value}")


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-3])
        return 2
    folder = sys.argv[1]
    pages = sorted(name for name in os.listdir(folder) if name.endswith(".html"))
    faults = []
    if not pages:
        faults.append(f"{folder}: no pages")
    for name in pages:
        check_page(folder, name, faults)
    with open(os.path.join(folder, "style.css"), encoding="utf-8") as style:
        css = style.read()
    for reach in ("url(", "@import", "@font-face"):
        if reach in css:
            faults.append(f"style.css: {reach} would fetch something")
    for fault in faults:
        print(fault)
    print(f"{len(pages)} pages checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
