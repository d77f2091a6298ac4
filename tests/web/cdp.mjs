// A small client of Chromium's DevTools protocol over --remote-debugging-pipe (no WebSocket, no
// download): starts the system's Chromium headless, opens pages in a phone-shaped viewport with touch,
// evaluates script in them and sends them real touch events.
//
// Chromium is found as $CHROMIUM, else `chromium` or `chromium-browser` on PATH.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

function executable(file) {
  try {
    fs.accessSync(file, fs.constants.X_OK);
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

export function findChromium() {
  if (process.env.CHROMIUM) return executable(process.env.CHROMIUM) ? process.env.CHROMIUM : null;
  for (const name of ["chromium", "chromium-browser"]) {
    const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

export class Browser {
  static async launch({ downloads } = {}) {
    const program = findChromium();
    if (!program) throw new Error("chromium not found: install the Debian package chromium (scripts/setup.sh does), or set CHROMIUM");
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tovanelle-chromium-"));
    const flags = [
      "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
      "--disable-quic", "--no-default-browser-check", "--disable-extensions", "--mute-audio",
      "--disable-features=Translate,MediaRouter,OptimizationHints",
      `--user-data-dir=${profile}`, "--remote-debugging-pipe", "about:blank",
    ];
    // Chromium's sandbox needs a user namespace that root does not get: only root goes without it.
    if (process.getuid && process.getuid() === 0) flags.unshift("--no-sandbox");
    const child = spawn(program, flags, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const started = new Promise((resolve, reject) => {
      child.once("spawn", resolve);
      child.once("error", error => reject(new Error(`cannot start ${program}: ${error.message}`)));
    });
    await started;
    const browser = new Browser(child, profile);
    let stderr = "";
    child.stderr.on("data", d => { stderr = (stderr + d).slice(-4000); });
    browser.stderr = () => stderr;
    await browser.send("Browser.getVersion");
    if (downloads) {
      fs.mkdirSync(downloads, { recursive: true });
      await browser.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
    }
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.closed = false;
    this.out = child.stdio[3];
    let buffer = Buffer.alloc(0);
    child.stdio[4].on("data", chunk => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    child.on("exit", code => {
      this.closed = true;
      for (const { reject } of this.pending.values()) reject(new Error(`chromium exited (${code}): ${this.stderr ? this.stderr() : ""}`));
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      this.pending.delete(message.id);
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(new Error("chromium is not running"));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.out.write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  on(listener) { this.listeners.push(listener); }

  // A new page in a phone's viewport (CSS pixels, device scale, touch) that collects its console.
  async newPage({ width = 390, height = 844, scale = 3, touch = true, mobile = true } = {}) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send("Runtime.enable");
    await page.send("Page.enable");
    await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: scale, mobile });
    if (touch) await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    return page;
  }

  async close() {
    if (!this.closed) {
      this.send("Browser.close").catch(() => {});
      await new Promise(resolve => {
        const timer = setTimeout(() => { this.child.kill("SIGKILL"); resolve(); }, 5000);
        this.child.once("exit", () => { clearTimeout(timer); resolve(); });
      });
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    this.errors = [];
    browser.on(message => {
      if (message.sessionId !== sessionId) return;
      if (message.method === "Runtime.consoleAPICalled")
        this.console.push(message.params.args.map(a => a.value !== undefined ? String(a.value) : a.description || "").join(" "));
      else if (message.method === "Runtime.exceptionThrown")
        this.errors.push(message.params.exceptionDetails.exception?.description || message.params.exceptionDetails.text);
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async goto(url) {
    const loaded = new Promise(resolve => {
      const listener = message => { if (message.sessionId === this.sessionId && message.method === "Page.loadEventFired") resolve(); };
      this.browser.on(listener);
    });
    await this.send("Page.navigate", { url });
    await loaded;
  }

  // The value of a script expression (awaited when it is a promise).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(`in the page: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    return result.value;
  }

  // Polls `expression` until it is truthy; its value. Throws `what` after `seconds`.
  async waitFor(expression, what, seconds = 60) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > until) throw new Error(`waited ${seconds} s for ${what}`);
      await new Promise(resolve => setTimeout(resolve, 100));
    }
  }

  // Touches at CSS pixels of the viewport, as a finger makes them (the protocol's touch events).
  touchStart(x, y, id = 1) { return this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id }] }); }
  touchMove(x, y, id = 1) { return this.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x, y, id }] }); }
  touchEnd() { return this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] }); }

  async screenshot(file) {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }
}
