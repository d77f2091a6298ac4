// The game on a phone-shaped page played by real touches: the protocol's touch events (what a finger
// on a touch screen gives the page) tap the main menu's play button and the first cake, then, in the
// kitchen, turn the gas on and drag the pan onto the stove, which is the kitchen's next step. Where to
// touch comes from the running scene (PageProbe); whether it worked, from the nodes' step tags and the
// stage that shows. The first touch also lets the page make sound: the menu's music starts through
// Web Audio.
//
//   node tests/web/touch.mjs --site build-web/site [--shots DIR]
import path from "node:path";
import { args, checkPrerequisites, probe, runChecks, withPage } from "./common.mjs";

const options = args();
checkPrerequisites(options.site);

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

const still = n => n && n.visible && n.busy === 0;
const idle = n => n && n.visible && n.busy <= 1; // a button's endless idle animation is its only action

async function tap(page, node, id) {
  await page.touchStart(node.x, node.y, id);
  await new Promise(r => setTimeout(r, 60));
  await page.touchEnd();
}

await runChecks([["play, a cake, the gas and the pan by touch", async () => {
  await withPage(options.site, {}, async (page, base) => {
    await page.goto(base);
    let seen = await until(page, "the main menu's play button", s => s.stage === "main menu" && s.inputOn && idle(s.nodes.play), 60);
    if (options.shots) await page.screenshot(path.join(options.shots, "main-menu.png"));
    const before = await page.evaluate("Module.tovanelleAudio.log");
    if (before.some(e => e.kind === "music-started")) throw new Error("music started before the page was touched");
    if (!before.some(e => e.kind === "music" && /Level Screen|Music/.test(e.file))) throw new Error("the main menu asked for no music");

    await tap(page, seen.nodes.play, 11);
    seen = await until(page, "the cake selection", s => s.stage === "cake selection" && s.inputOn && idle(s.nodes.cake1), 30);
    const audio = await page.evaluate("Module.tovanelleAudio.log");
    if (!audio.some(e => e.kind === "unlocked") || !audio.some(e => e.kind === "music-started"))
      throw new Error(`the first touch did not start the sound: ${JSON.stringify(audio.slice(-6))}`);

    await tap(page, seen.nodes.cake1, 12);
    seen = await until(page, "the kitchen's gas knob", s => s.stage === "batter kitchen" && s.inputOn && s.nodes.stoveKnob &&
                                                      !s.kitchen.gasOn && still(s.nodes.stoveKnob), 30);
    await tap(page, seen.nodes.stoveKnob, 13);
    seen = await until(page, "the gas to be on and the pan to come up",
                       s => s.kitchen && s.kitchen.gasOn && still(s.nodes.fryPan), 30);
    if (seen.kitchen.pan === "placed") throw new Error("the pan was on the stove before it was dragged");

    // The drag: down on the pan, a finger's path to the stove, up there.
    const from = seen.nodes.fryPan, to = seen.nodes.panTarget;
    await page.touchStart(from.x, from.y, 14);
    for (let i = 1; i <= 12; i++) {
      await page.touchMove(from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12, 14);
      await new Promise(r => setTimeout(r, 20));
    }
    await page.touchEnd();
    seen = await until(page, "the pan to sit on the stove", s => s.kitchen && s.kitchen.pan === "placed", 10);
    if (options.shots) {
      await new Promise(r => setTimeout(r, 1500));
      await page.screenshot(path.join(options.shots, "kitchen.png"));
    }
    const effects = (await page.evaluate("Module.tovanelleAudio.log")).filter(e => e.kind === "effect" && e.heard);
    if (!effects.length) throw new Error("no effect was heard after the first touch");
    if (page.errors.length) throw new Error(`the page threw: ${page.errors.join("\n")}`);
  });
}]]);
