"""Headless Chromium driven over its DevTools pipe: a page opened at a
window size and expressions evaluated in it (the page's own policy, which
allows no script, does not bind what the test evaluates)."""
import json
import os
import select
import subprocess
import tempfile
import time

# Chromium shows about:blank before the page named on its command line: the
# page is there once it is the document and has loaded.
SHOWN = "location.href !== 'about:blank' && document.readyState === 'complete'"
# A navigation between a command and its answer ends the context it ran in.
NAVIGATING = ("Execution context was destroyed", "Cannot find context")
LOADED = ("new Promise(done => { const ready = () => document.fonts.ready.then(() => done(true));"
          " if (document.readyState === 'complete') ready(); else addEventListener('load', ready); })")


class Browser:
    def __init__(self, url, width, height, timeout=60):
        self.profile = tempfile.mkdtemp()
        command = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--hide-scrollbars", "--force-device-scale-factor=1", f"--window-size={width},{height}",
                   f"--user-data-dir={self.profile}", "--remote-debugging-pipe", url]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        to_chromium_read, self.to_chromium = os.pipe()
        self.from_chromium, from_chromium_write = os.pipe()
        # Chromium reads its commands on descriptor 3 and answers on 4.
        shell = f'exec "$@" 3<&{to_chromium_read} 4>&{from_chromium_write}'
        self.process = subprocess.Popen(["bash", "-c", shell, "bash", *command], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        pass_fds=(to_chromium_read, from_chromium_write))
        os.close(to_chromium_read)
        os.close(from_chromium_write)
        self.timeout, self.next_id, self.pending = timeout, 0, b""
        pages = [t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
        if not pages:
            raise AssertionError("chromium opened no page")
        self.session = self.call("Target.attachToTarget", targetId=pages[0]["targetId"], flatten=True)["sessionId"]
        self.wait_shown()
        self.evaluate(LOADED)

    def wait_shown(self):
        deadline = time.monotonic() + self.timeout
        while True:
            try:
                if self.evaluate(SHOWN):
                    return
            except AssertionError as error:
                if not any(text in str(error) for text in NAVIGATING):
                    raise
            if time.monotonic() > deadline:
                raise AssertionError(f"chromium did not show the page in {self.timeout} s")
            time.sleep(0.05)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_chromium, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.pending:
                if not select.select([self.from_chromium], [], [], self.timeout)[0]:
                    raise AssertionError(f"chromium did not answer {method} in {self.timeout} s")
                chunk = os.read(self.from_chromium, 65536)
                if not chunk:
                    raise AssertionError(f"chromium ended before answering {method}")
                self.pending += chunk
            answer, self.pending = self.pending.split(b"\0", 1)
            reply = json.loads(answer)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise AssertionError(f"{method}: {reply['error']}")
                return reply["result"]

    def evaluate(self, expression):
        """The value of a JavaScript expression (a promise is waited for)."""
        result = self.call("Runtime.evaluate", session=self.session, expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise AssertionError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close")
        except (AssertionError, OSError):
            pass
        try:
            self.process.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_chromium)
        os.close(self.from_chromium)
        subprocess.run(["rm", "-rf", self.profile], check=False)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
