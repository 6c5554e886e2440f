#!/usr/bin/python3
"""The page's one script: the WebAssembly in base64, as QuirevaleWasm, ahead
of the script emscripten wrote (the sample magazine and the page's own code
come first in it), so that the page can start compiling the WebAssembly as
soon as the script runs, and the page also works opened from a file.

    pack_wasm.py GLUE_JS WASM OUTPUT_JS"""

import base64
import sys


def main():
    glue, wasm, output = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(wasm, "rb") as f:
        packed = base64.b64encode(f.read()).decode("ascii")
    with open(glue, encoding="utf-8") as f:
        script = f.read()
    with open(output, "w", encoding="utf-8") as f:
        f.write("// The reader's WebAssembly, which the page compiles while the rest starts.\n")
        f.write("var QuirevaleWasm = \"%s\";\n" % packed)
        f.write(script)
    return 0


if __name__ == "__main__":
    sys.exit(main())
