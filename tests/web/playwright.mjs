// Debian's Chromium driven through playwright-core (the npm package of package.json, installed by
// scripts/setup.sh; it downloads no browser of its own), for the web app's tests and benchmarks.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { findChromium } from "./cdp.mjs";
import { missing } from "../harness/prerequisites.mjs";

export const CHROMIUM_ARGS = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
                              "--disable-background-networking", "--disable-component-update", "--no-first-run",
                              "--disable-quic", "--disable-features=Translate,MediaRouter,OptimizationHints",
                              ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])];
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

export async function playwright() {
  const require = createRequire(import.meta.url);
  try { require.resolve("playwright-core"); } catch {
    missing("the node package playwright-core (scripts/setup.sh installs it: npm ci)");
  }
  return (await import("playwright-core")).chromium;
}

// A browser profile of its own (the HTTP cache and the service worker kept between its pages), as a
// phone unless `context` says otherwise. Closed and removed by `close()`.
export async function phoneBrowser(context = {}) {
  const chromium = await playwright();
  const executablePath = findChromium();
  if (!executablePath) missing("chromium not found: install the Debian package chromium, or set CHROMIUM");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tovanelle-profile-"));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath, headless: true, args: CHROMIUM_ARGS, ...PHONE, ...context });
  browser.profile = profile;
  const close = browser.close.bind(browser);
  browser.close = async () => { try { await close(); } finally { fs.rmSync(profile, { recursive: true, force: true }); } };
  return browser;
}

// The game as the tests see it (host/web/PageProbe.cpp); "loading" before it runs.
export function probe(page) {
  return page.evaluate(() => (window.Module && Module.tovanelleHost ? Module.tovanelleHost.probe() : { stage: "loading", nodes: {} }));
}

export async function untilStage(page, stage, seconds = 60, withInput = true) {
  await page.waitForFunction(([want, input]) => {
    const host = window.Module && Module.tovanelleHost;
    if (!host || !host.running) return false;
    const seen = host.probe();
    return seen.stage === want && (!input || seen.inputOn);
  }, [stage, withInput], { timeout: seconds * 1000, polling: 50 });
  return probe(page);
}

// A touch on the page at CSS pixel (x, y) of the canvas (the canvas need not start at the page's corner).
export async function tapCanvas(page, x, y) {
  const box = await page.evaluate(() => { const r = document.getElementById("canvas").getBoundingClientRect(); return { x: r.left, y: r.top }; });
  const cdp = await page.context().newCDPSession(page);
  const point = [{ x: box.x + x, y: box.y + y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point });
  await page.waitForTimeout(60);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}
