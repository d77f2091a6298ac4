// The WebGL context lost and restored, as a browser does it to a page in a background tab or after a
// GPU reset (WEBGL_lose_context), in the main menu and in the cake selection: the scene looks the same
// after the context comes back, and the game goes on (play still leads to the cake selection).
//
//   node tests/web/context_loss.mjs --site build-web/site [--shots DIR]
import { spawnSync } from "node:child_process";
import path from "node:path";
import { args, checkPrerequisites, probe, runChecks, tempFolder, withPage } from "./common.mjs";

const options = args();
checkPrerequisites(options.site);
const shots = options.shots || tempFolder("context-loss");

async function until(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    last = await probe(page);
    if (test(last)) return last;
    if (Date.now() > end) throw new Error(`waited ${seconds} s for ${what}; the page shows ${JSON.stringify(last)}`);
    await new Promise(r => setTimeout(r, 50));
  }
}

const idle = n => n && n.visible && n.busy <= 1;
const pause = ms => new Promise(r => setTimeout(r, ms));

async function tap(page, node, id) {
  await page.touchStart(node.x, node.y, id);
  await pause(60);
  await page.touchEnd();
}

// Waits until the game has drawn `count` more frames with a live context (the screen then shows
// what the game draws now, however slowly a loaded machine runs the page).
async function framesDrawn(page, what, count) {
  const from = (await probe(page)).frames;
  return until(page, what, s => !s.graphicsLost && s.frames >= from + count, 30);
}

// Loses the context, holds it lost a while, restores it; the frames before and after are compared.
// The game's clock is held still meanwhile, so that only the loss can make them differ (the menu's
// sparkles and the pulsing play button would otherwise be elsewhere in their cycle).
async function loseAndRestore(page, scene) {
  const before = path.join(shots, `${scene}-before.png`), after = path.join(shots, `${scene}-after.png`);
  await page.evaluate("Module._tovanelleHoldTime(1)");
  await framesDrawn(page, `${scene}: frames before the loss`, 10);
  await page.screenshot(before);
  const lost = await page.evaluate(`(() => {
    const gl = document.getElementById("canvas").getContext("webgl");
    window.loseContextForTest = gl && gl.getExtension("WEBGL_lose_context");
    if (!window.loseContextForTest) return "no WEBGL_lose_context";
    window.loseContextForTest.loseContext();
    return gl.isContextLost() ? "lost" : "not lost";
  })()`);
  if (lost !== "lost") throw new Error(`${scene}: the context could not be lost (${lost})`);
  await pause(500);
  await page.evaluate(`window.loseContextForTest.restoreContext()`);
  await page.waitFor(`!document.getElementById("canvas").getContext("webgl").isContextLost()`, "the context to come back", 10);
  await framesDrawn(page, `${scene}: frames drawn after the context came back`, 30);
  await page.screenshot(after);
  await page.evaluate("Module._tovanelleHoldTime(0)");
  const run = spawnSync("/usr/bin/python3", [path.join(path.dirname(new URL(import.meta.url).pathname), "compare_frames.py"),
                                             before, after], { encoding: "utf8" });
  process.stdout.write(`${scene}: ${run.stdout}${run.stderr}`);
  if (run.status !== 0) throw new Error(`${scene} does not look the same after the context came back (frames in ${shots})`);
}

await runChecks([["the WebGL context lost and restored in the main menu and the cake selection", async () => {
  await withPage(options.site, {}, async (page, base) => {
    await page.goto(base);
    let seen = await until(page, "the main menu's play button", s => s.stage === "main menu" && s.inputOn && idle(s.nodes.play), 60);
    await pause(1000);
    await loseAndRestore(page, "main-menu");

    seen = await probe(page);
    await tap(page, seen.nodes.play, 21);
    seen = await until(page, "the cake selection", s => s.stage === "cake selection" && s.inputOn && idle(s.nodes.cake1), 30);
    await pause(1500);
    await loseAndRestore(page, "cake-selection");
    if (page.errors.length) throw new Error(`the page threw: ${page.errors.join("\n")}`);
  });
}]]);
