#!/usr/bin/python3
"""qvl export's site and book against the outside checkers and the contents:
the site (with the web reader when make web has built it) exported twice and
the book made twice, byte for byte the same; every page of the site through
the Nu Html Checker with no error; and every link of every page of the site
and of the book arriving at a file that is there, every article of the
contents reached from the index and from the book's navigation.

    check_exports.py QVL MAGAZINE WEB_BUILD VNU_JAR

Prints a line per check; exit status 0 when all pass, 1 when one fails, 77
when Java or the checker's jar is missing."""

import html.parser
import json
import os
import posixpath
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import zipfile


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets = []

    def handle_starttag(self, tag, attributes):
        for name, value in attributes:
            if value is not None and (tag, name) in (("a", "href"), ("link", "href"), ("script", "src"),
                                                     ("img", "src")):
                self.targets.append(value)


def links_of(text):
    parser = Links()
    parser.feed(text)
    return parser.targets


def export(qvl, magazine, what, target, reader):
    environment = dict(os.environ, QVL_WEB_READER=reader)
    environment.pop("SOURCE_DATE_EPOCH", None)
    result = subprocess.run([qvl, "-C", magazine, "export", what, target, "--quiet"], capture_output=True, text=True,
                            env=environment)
    if result.returncode != 0:
        raise RuntimeError("qvl export %s: status %d: %s" % (what, result.returncode, result.stderr))
    return result.stderr


def contents(qvl, magazine):
    listing = json.loads(subprocess.run([qvl, "-C", magazine, "contents", "--json"], check=True,
                                        capture_output=True, text=True).stdout)
    return [(issue["issue"], entry["entry"]) for issue in listing for entry in issue["entries"]]


def files_of(folder):
    found = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            found[name] = f.read()
    return found


def check_site_links(site, articles, reader, faults):
    pages = sorted(name for name in os.listdir(site) if name.endswith(".html"))
    graph = {}
    for name in pages:
        with open(os.path.join(site, name), encoding="utf-8") as f:
            targets = links_of(f.read())
        graph[name] = []
        for value in targets:
            address = urllib.parse.urlsplit(value)
            if address.scheme or address.netloc or value.startswith("/"):
                faults.append("%s: a link out of the site: %s" % (name, value))
                continue
            target = urllib.parse.unquote(address.path) or name
            if not os.path.isfile(os.path.join(site, target)):
                faults.append("%s: a link to no file: %s" % (name, value))
            graph[name].append((target, address.fragment))
    # Every article of the contents is reached from the index, through the issues.
    reached, waiting = set(), ["index.html"]
    while waiting:
        page = waiting.pop()
        if page in reached or page not in graph:
            continue
        reached.add(page)
        waiting += [target for target, _ in graph[page]]
    for issue, entry in articles:
        page = "issue-%02d-%02d.html" % (issue, entry)
        if page not in reached:
            faults.append("the index does not lead to %s" % page)
        if reader:
            wanted = ("quirevale.html", "issue=%d&article=%d" % (issue, entry))
            if wanted not in graph.get(page, []):
                faults.append("%s does not link into the reader at its article" % page)
    if reader:
        for issue in sorted({issue for issue, _ in articles}):
            if ("quirevale.html", "issue=%d" % issue) not in graph.get("issue-%02d.html" % issue, []):
                faults.append("issue-%02d.html does not link into the reader at its menu" % issue)
        if ("index.html", "") not in graph.get("quirevale.html", []):
            faults.append("the reader's page has no link back to the site's index")
    missing = set(pages) - reached
    if missing:
        faults.append("pages nothing links to: %s" % sorted(missing))
    return len(pages)


def check_book_links(book, articles, faults):
    with zipfile.ZipFile(book) as archive:
        names = set(archive.namelist())
        documents = sorted(n for n in names if n.endswith(".xhtml"))
        navigation = []
        for name in documents:
            text = archive.read(name).decode("utf-8")
            folder = posixpath.dirname(name)
            for value in links_of(text):
                address = urllib.parse.urlsplit(value)
                if address.scheme or address.netloc:
                    faults.append("%s: a link out of the book: %s" % (name, value))
                    continue
                target = posixpath.normpath(posixpath.join(folder, urllib.parse.unquote(address.path))) \
                    if address.path else name
                if target not in names:
                    faults.append("%s: a link to no entry: %s" % (name, value))
                if name.endswith("nav.xhtml"):
                    navigation.append(posixpath.basename(target))
        for issue, entry in articles:
            if "issue-%02d-%02d.xhtml" % (issue, entry) not in navigation:
                faults.append("the book's navigation does not list issue %d's article %d" % (issue, entry))
    return len(documents)


def main():
    qvl, magazine, web_build, vnu = sys.argv[1:5]
    java = shutil.which("java")
    if java is None or not os.path.exists(vnu):
        print("skipped: %s (make test installs both)" % ("no java" if java is None else "no " + vnu))
        return 77
    reader = web_build if os.path.exists(os.path.join(web_build, "quirevale.html")) else ""
    failures = 0
    articles = contents(qvl, magazine)
    with tempfile.TemporaryDirectory() as scratch:
        sites = [os.path.join(scratch, "site-%d" % i) for i in (1, 2)]
        books = [os.path.join(scratch, "book-%d.epub" % i) for i in (1, 2)]
        for site, book in zip(sites, books):
            said = export(qvl, magazine, "html", site, reader)
            export(qvl, magazine, "epub", book, reader)
        faults = []
        if reader and said:
            faults.append("with the web reader the export said: %s" % said)
        first, second = files_of(sites[0]), files_of(sites[1])
        if first != second:
            faults.append("the two sites differ: %s" % sorted(n for n in set(first) | set(second)
                                                            if first.get(n) != second.get(n)))
        with open(books[0], "rb") as a, open(books[1], "rb") as b:
            if a.read() != b.read():
                faults.append("the two books differ")
        report("two exports of one copy are byte for byte the same (%d files and the book)" % len(first), faults)
        failures += bool(faults)

        faults = []
        checked = subprocess.run([java, "-jar", vnu, "--errors-only", "--skip-non-html", sites[0]],
                                 capture_output=True, text=True)
        if checked.returncode != 0:
            faults += [line for line in checked.stderr.splitlines() if line.strip()][:20]
        pages = len([n for n in first if n.endswith(".html")])
        report("the Nu Html Checker finds no error in the site's %d pages" % pages, faults)
        failures += bool(faults)

        faults = []
        count = check_site_links(sites[0], articles, bool(reader), faults)
        report("every link of the site's %d pages arrives, every article reached%s" % (
            count, ", each linked into the reader" if reader else " (no web reader built)"), faults)
        failures += bool(faults)

        faults = []
        count = check_book_links(books[0], articles, faults)
        report("every link of the book's %d documents arrives, every article in its navigation" % count, faults)
        failures += bool(faults)
    return 1 if failures else 0


def report(what, faults):
    print(("FAIL " if faults else "ok   ") + what)
    for fault in faults[:40]:
        print("    " + fault)


if __name__ == "__main__":
    sys.exit(main())
