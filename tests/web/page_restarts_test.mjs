// Twenty starts in a row in one browser: the first Start, then Restart and
// changes of cycles from each phase of a run (paced, measured, at the DOS
// prompt). Some starts are held back until the emulator is already in mode
// 13h before the page may listen to it, so that its one frame-size message
// has gone by (the race a loaded machine loses at random); some run with
// the page's CPU throttled. Every start must reach the paced run with the
// star field drawn, one emulator worker at a time, and the memory of the
// browser must stay flat; a few go on to reports within 2 % of native
// DOSBox at the same cycles.
//
//   node page_restarts_test.mjs --page DIR --serve serve.py --python PYTHON
//     --playwright DIR --out DIR --reference 20000=FILE --reference 10000=FILE
//
// Exits 77 when no chromium is on PATH or a reference is missing.
import fs from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";
import {
  findChromium, readReferences, withPage, createRecorder, waitPhase,
  measuredRun, pacedScreen, reportRows, HANG_MS,
} from "./page_driver.mjs";

const { values: opts } = parseArgs({
  options: {
    page: { type: "string" }, serve: { type: "string" }, python: { type: "string" },
    playwright: { type: "string" }, out: { type: "string" },
    reference: { type: "string", multiple: true },
  },
});

const chromiumPath = findChromium();
const native = Object.fromEntries(readReferences(opts.reference).map((r) => [r.cycles, r.native]));
const recorder = createRecorder(opts.out);
const { check, shot } = recorder;

// How each start is made, whether the emulator is held back until it is in
// mode 13h (hold), the page's CPU slowed down (throttle), whether the run
// goes on to two reports, and the phase it is left in for the next start.
const plan = [
  { how: "start", cycles: "20000", hold: true, then: "paced" },
  { how: "restart", hold: false, then: "paced" },
  { how: "restart", hold: true, then: "measured" },
  { how: "restart", hold: false, then: "prompt" },
  { how: "restart", hold: true, then: "prompt" },
  { how: "cycles", cycles: "10000", hold: true, reports: true, then: "measured" },
  { how: "cycles", cycles: "20000", hold: false, then: "paced" },
  { how: "cycles", cycles: "10000", hold: true, then: "paced" },
  { how: "cycles", cycles: "20000", hold: true, then: "measured" },
  { how: "cycles", cycles: "10000", hold: false, then: "prompt" },
  { how: "cycles", cycles: "20000", hold: true, reports: true, then: "prompt" },
  { how: "restart", hold: true, throttle: 6, then: "paced" },
  { how: "restart", hold: false, throttle: 6, then: "measured" },
  { how: "cycles", cycles: "10000", hold: false, throttle: 6, then: "paced" },
  { how: "cycles", cycles: "20000", hold: true, throttle: 6, then: "measured" },
  { how: "restart", hold: true, throttle: 6, reports: true, then: "prompt" },
  { how: "cycles", cycles: "10000", hold: false, throttle: 6, then: "prompt" },
  { how: "restart", hold: false, then: "measured" },
  { how: "cycles", cycles: "20000", hold: true, then: "paced" },
  { how: "restart", hold: true, then: "prompt" },
];

// Resident memory of a process and all below it (here: this test, its
// server and the browser with its renderers and workers), in MB.
function browserMemoryMb(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  let kb = 0;
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    try {
      const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${p}/status`, "utf8"));
      if (m) kb += Number(m[1]);
    } catch {
      // gone meanwhile
    }
    todo.push(...(children.get(p) || []));
  }
  return kb / 1024;
}

// The page's own JavaScript heap after a collection, in MB.
async function pageHeapMb(cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  return usedSize / 1048576;
}

// Holds the emulator's start back, for at most 30 s: with "mode13" until
// its screen is 320x200, so that its handlers come after the mode switch's
// frame size; with "no-picture" until the page has said that no frame came.
async function holdStarts(page) {
  await page.evaluate(() => {
    const start = emulators.dosboxWorker.bind(emulators);
    window.holdStart = "";
    emulators.dosboxWorker = async (...args) => {
      const ci = await start(...args);
      const held = {
        mode13: () => ci.width() === 320 && ci.height() === 200,
        "no-picture": () => document.body.dataset.phase === "no-picture",
      }[window.holdStart];
      const since = performance.now();
      while (held && !held() && performance.now() - since < 30000) {
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      window.heldTo = `${ci.width()}x${ci.height()} ${document.body.dataset.phase}`;
      window.heldStatus = document.getElementById("status").textContent;
      return ci;
    };
  });
}

async function leaveIn(page, phase, label) {
  if (phase === "paced") return;
  if (await page.evaluate(() => document.body.dataset.phase) === "paced") {
    await page.focus("#screen");
    await page.keyboard.press("Space");
    await waitPhase(page, recorder, ["measured"], HANG_MS);
  }
  if (phase === "prompt") {
    await page.focus("#screen");
    await page.keyboard.press("Enter");
    await waitPhase(page, recorder, ["prompt"], HANG_MS);
    check(await page.textContent("#exit-code") === "0", `${label}: exit code shown is not 0`);
  }
}

const memory = [];
await withPage(opts, chromiumPath, recorder, async ({ page, context, address }) => {
  const cdp = await context.newCDPSession(page);
  await page.goto(address, { waitUntil: "load" });
  await holdStarts(page);

  for (const [i, start] of plan.entries()) {
    const n = i + 1;
    const label = `start ${n} (${start.how}${start.cycles ? ` ${start.cycles}` : ""}` +
      `${start.hold ? ", held" : ""}${start.throttle ? `, CPU / ${start.throttle}` : ""})`;
    const before = n === 1 ? "idle" : await page.evaluate(() => document.body.dataset.phase);
    console.log(`step: ${label} from ${before}`);
    await page.evaluate((hold) => { window.holdStart = hold ? "mode13" : ""; window.heldTo = ""; }, start.hold);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: start.throttle || 1 });
    if (start.how === "start") {
      await page.selectOption("#cycles", start.cycles);
      await page.click("#start");
    } else if (start.how === "restart") {
      await page.click("#start");
    } else {
      await page.selectOption("#cycles", start.cycles);
    }
    const cycles = await page.inputValue("#cycles");
    await waitPhase(page, recorder, ["paced"], HANG_MS);
    if (start.hold) {
      check((await page.evaluate(() => window.heldTo)).startsWith("320x200"),
        `${label}: the start was not held until mode 13h (${await page.evaluate(() => window.heldTo)})`);
    }
    await pacedScreen(page, recorder, label);
    check((await reportRows(page)).length === 0, `${label}: the reports of the last run are still listed`);
    check((await page.textContent("#run-cycles")).includes(cycles), `${label}: the report heading does not name ${cycles}`);
    // A worker ended by the page leaves the list a moment later.
    const since = Date.now();
    while (page.workers().length !== 1 && Date.now() - since < HANG_MS) await page.waitForTimeout(50);
    const one = page.workers().length;
    check(one === 1, `${label}: ${one} emulator workers run, not 1`);
    if (start.reports) {
      const { line } = await measuredRun(page, recorder, cycles, native[cycles], `start-${n}`);
      console.log(`  ${line}`);
    } else if (n % 5 === 1) {
      await shot(page, `start-${n}-paced`);
    }
    await leaveIn(page, start.then, label);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    if (n === 2 || n === plan.length) {
      memory.push({ n, heap: await pageHeapMb(cdp), browser: browserMemoryMb(process.pid) });
    }
  }

  console.log("step: a start that shows no picture for a while: the status says so, then the run goes on");
  await page.evaluate(() => { window.holdStart = "no-picture"; });
  await page.click("#start");
  await waitPhase(page, recorder, ["paced"], HANG_MS);
  const said = await page.evaluate(() => window.heldStatus);
  check(/^No picture from the emulator/.test(said) && /Restart/.test(said), `no picture: the status said "${said}"`);
  await pacedScreen(page, recorder, "after no picture");
  check(page.workers().length === 1, `after no picture: ${page.workers().length} emulator workers run, not 1`);
});

if (memory.length === 2) {
  const [a, b] = memory;
  console.log(`memory after start ${a.n}: page heap ${a.heap.toFixed(1)} MB, browser ${a.browser.toFixed(0)} MB; ` +
    `after start ${b.n}: ${b.heap.toFixed(1)} MB, ${b.browser.toFixed(0)} MB`);
  // A run left behind keeps its worker's emulator, some tens of MB.
  check(b.heap - a.heap < 16, `the page heap grew by ${(b.heap - a.heap).toFixed(1)} MB over the restarts`);
  check(b.browser - a.browser < 200, `the browser grew by ${(b.browser - a.browser).toFixed(0)} MB over the restarts`);
}
fs.writeFileSync(path.join(opts.out, "memory.json"), JSON.stringify(memory, null, 1) + "\n");
recorder.finish();
