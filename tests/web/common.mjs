// What the browser tests share: their arguments, the missing-prerequisite rule, the served page and
// the browser, and reading the game's files out of the page.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Browser, findChromium } from "./cdp.mjs";
import { startServer } from "../../host/web/serve.mjs";
import { missing as missingPrerequisite } from "../harness/prerequisites.mjs";

export function args() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith("--")) throw new Error(`unexpected argument ${argv[i]}`);
    out[argv[i].slice(2)] = argv[i + 1];
  }
  return out;
}

// A prerequisite that is not there: a skip on a developer's machine, a failure in CI (which installs
// everything, so a missing piece there is a broken set-up).
export function missing(what) {
  missingPrerequisite(what);
}

export function checkPrerequisites(site) {
  if (!findChromium()) missing("chromium not found: install the Debian package chromium, or set CHROMIUM");
  if (!site || !fs.existsSync(path.join(site, "index.html")) || !fs.readdirSync(site).some(n => /^tovanelle\.[0-9a-f]{12}\.wasm$/.test(n)))
    missing(`the browser build is not in ${site}: scripts/build-web.sh makes it (it needs the Debian package emscripten)`);
}

export function tempFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `tovanelle-${name}-`));
}

// The page served from `site` and a browser with one phone-shaped page, for `body(page, url)`.
export async function withPage(site, options, body) {
  const { server, url } = await startServer(site, 0);
  const browser = await Browser.launch({ downloads: options.downloads });
  try {
    const page = await browser.newPage(options.viewport || {});
    return await body(page, url, browser);
  } catch (error) {
    if (options.shotOnFailure) {
      try { await (await browser.newPage()).screenshot(options.shotOnFailure); } catch {}
    }
    throw error;
  } finally {
    await browser.close();
    server.close();
  }
}

// A file of the game's file system in the page, as bytes.
export async function readPageFile(page, file) {
  const b64 = await page.evaluate(`(() => {
    const b = Module.FS.readFile(${JSON.stringify(file)});
    let s = "";
    for (let i = 0; i < b.length; i += 32768) s += String.fromCharCode.apply(null, b.subarray(i, i + 32768));
    return btoa(s);
  })()`);
  return Buffer.from(b64, "base64");
}

export function probe(page) { return page.evaluate("Module.tovanelleHost.probe()"); }

export function comparePictures(kind, desktop, browser, diff) {
  const run = spawnSync("/usr/bin/python3", [path.join(path.dirname(new URL(import.meta.url).pathname), "compare_pictures.py"),
                                             kind, desktop, browser, diff], { encoding: "utf8" });
  process.stdout.write(run.stdout + run.stderr);
  return run.status === 0;
}

// Runs `body` and reports like a test: "N passed, N failed" at the end.
// (ONLY=TEXT in the environment: only the checks whose names hold TEXT.)
export async function runChecks(checks) {
  if (process.env.ONLY) checks = checks.filter(([name]) => name.includes(process.env.ONLY));
  let passed = 0, failed = 0;
  for (const [name, check] of checks) {
    const started = Date.now();
    try {
      await check();
      passed++;
      console.log(`ok: ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      failed++;
      console.log(`FAILED: ${name}: ${error && error.stack || error}`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
