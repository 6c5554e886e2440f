"""The web reader's page in headless Chromium, driven over the DevTools
protocol: keys and mouse events in as a user's would arrive, the page's
cells, tones and pictures out. A scratch profile for each run, no network."""

import base64
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import websocket


class BrowserError(Exception):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Page:
    def __init__(self, url, width=1000, height=640):
        self.profile = tempfile.mkdtemp(prefix="quirevale-web-")
        command = [find_chromium() or "chromium", "--headless=new", "--remote-debugging-port=0",
                   "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--disable-gpu", "--hide-scrollbars", "--mute-audio", "--force-device-scale-factor=1",
                   "--window-size=%d,%d" % (width, height), "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        # A session of its own, so that the browser's helper processes end with it.
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                        start_new_session=True)
        self.socket = None
        self.next_id = 0
        self.console = []
        try:
            self._connect()
            self.call("Page.enable")
            self.call("Runtime.enable")
            self.call("Network.enable")
            # The window's size is the viewport's, whatever the browser's frame takes.
            self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                      mobile=False)
            self.requests = []
            self.load(url)
        except Exception:
            self.close()
            raise

    def _connect(self):
        deadline = time.monotonic() + 20
        address = None
        while time.monotonic() < deadline and address is None:
            line = self.process.stderr.readline()
            if not line:
                if self.process.poll() is not None:
                    raise BrowserError("chromium ended at start-up")
                continue
            found = re.search(r"DevTools listening on (ws://\S+)", line)
            if found:
                address = found.group(1)
        if address is None:
            raise BrowserError("chromium gave no DevTools address")
        # The browser's own target; the page's is found from it.
        browser = websocket.create_connection(address, timeout=20, suppress_origin=True)
        browser.send(json.dumps({"id": 1, "method": "Target.getTargets"}))
        while True:
            reply = json.loads(browser.recv())
            if reply.get("id") == 1:
                break
        browser.close()
        pages = [t for t in reply["result"]["targetInfos"] if t["type"] == "page"]
        host = address.split("/devtools/")[0]
        self.socket = websocket.create_connection(host + "/devtools/page/" + pages[0]["targetId"], timeout=20,
                                                   suppress_origin=True)

    def _event(self, message):
        method = message.get("method", "")
        if method == "Runtime.consoleAPICalled":
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in message["params"]["args"]))
        elif method == "Runtime.exceptionThrown":
            self.console.append("exception: " + json.dumps(message["params"]["exceptionDetails"])[:500])
        elif method == "Network.requestWillBeSent":
            self.requests.append(message["params"]["request"]["url"])

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.socket.send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == wanted:
                if "error" in message:
                    raise BrowserError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._event(message)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def load(self, url):
        self.call("Page.navigate", url=url)

    def wait_for(self, expression, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                if self.evaluate(expression):
                    return
            except BrowserError as error:
                # A page that is still going to another (a followed link)
                # has no document to ask yet: ask again.
                if "navigated or closed" not in str(error) and "Cannot find context" not in str(error):
                    raise
            time.sleep(0.01)
        raise BrowserError("gave up waiting for %s; console: %s" % (expression, self.console[-5:]))

    def wait_idle(self, seconds=20):
        """Until the program waits for input with every event taken."""
        self.wait_for("window.quirevale && quirevale.idle()", seconds)

    def key(self, code, key, text="", modifiers=0, key_code=0):
        common = {"code": code, "key": key, "modifiers": modifiers, "windowsVirtualKeyCode": key_code}
        self.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", text=text, **common)
        self.call("Input.dispatchKeyEvent", type="keyUp", **common)

    def mouse(self, kind, x, y, button="none", buttons=0):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, buttons=buttons, clickCount=1)

    def cell_centre(self, column, row):
        """The page's point at the middle of a 1-based cell."""
        box = self.evaluate("(() => { const b = document.getElementById('canvas').getBoundingClientRect();"
                            " return [b.left, b.top, b.width, b.height]; })()")
        return (box[0] + (column - 0.5) * box[2] / 80, box[1] + (row - 0.5) * box[3] / 25)

    def cells(self):
        return self.evaluate("quirevale.cells()")

    def screenshot(self, path, clip=None):
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(clip, scale=1)
        data = self.call("Page.captureScreenshot", **params)["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def close(self):
        try:
            if self.socket:
                try:
                    # Asked to close, the browser ends its helpers and writes its profile out first.
                    self.call("Browser.close")
                except Exception:
                    pass
                self.socket.close()
        finally:
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(self.process.pid, signal.SIGKILL) # whatever of the browser is left
            except ProcessLookupError:
                pass
            self.process.wait()
            # A helper still writing into the profile would bring it back.
            for _ in range(50):
                shutil.rmtree(self.profile, ignore_errors=True)
                if not os.path.exists(self.profile):
                    break
                time.sleep(0.1)
