#!/usr/bin/python3
"""The sample magazine for the page, compressed: a script that defines
QuirevaleSample, the issue files' names and sizes and their bytes one after
the other as one gzip stream in base64, which the page unpacks with the
browser's own decompression.

    pack_sample.py MAGAZINE_FOLDER OUTPUT_JS"""

import base64
import gzip
import json
import os
import sys


def main():
    folder, output = sys.argv[1], sys.argv[2]
    names = sorted(name for name in os.listdir(folder) if os.path.isfile(os.path.join(folder, name)))
    files, data = [], b""
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            content = f.read()
        files.append([name, len(content)])
        data += content
    packed = base64.b64encode(gzip.compress(data, 9, mtime=0)).decode("ascii")
    with open(output, "w", encoding="ascii") as f:
        f.write("// The sample magazine: its files' names and sizes, and their bytes gzipped.\n")
        f.write("var QuirevaleSample = {\"files\": %s,\n\"gzip\": \"%s\"};\n" % (json.dumps(files), packed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
