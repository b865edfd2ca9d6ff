// The browser page end to end: Debian's chromium, headless, driven by
// playwright-core against the page's own server on 127.0.0.1. Every step
// saves a screenshot in --out; any request that leaves 127.0.0.1 fails the
// test. The rates the page reads must lie within 2 % of native DOSBox's
// second report at the same cycles (--reference CYCLES=FILE).
//
//   node page_test.mjs --page DIR --serve serve.py --python PYTHON
//     --playwright DIR --version-from package.json --out DIR
//     --reference 20000=FILE [--reference 10000=FILE]
//
// The first reference's cycles run the whole session; each further one is
// chosen on the page afterwards, which restarts the program. Exits 77 when
// no chromium is on PATH or a reference is missing.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";
import { pathToFileURL } from "node:url";

const RATE = /^ *[0-9]+(\.[0-9]{2})? fps$/;
const PLACEHOLDER = "?????????? fps";
const TOLERANCE = 0.02;

const { values: opts } = parseArgs({
  options: {
    page: { type: "string" }, serve: { type: "string" }, python: { type: "string" },
    playwright: { type: "string" }, "version-from": { type: "string" },
    out: { type: "string" }, reference: { type: "string", multiple: true },
  },
});

function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(77);
}

function onPath(names) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of names) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  return null;
}

const chromiumPath = process.env.STARS_CHROMIUM || onPath(["chromium", "chromium-browser"]);
if (!chromiumPath) skip("no chromium on PATH (Debian package chromium; tools/setup.sh installs it)");
const references = (opts.reference || []).map((r) => {
  const [cycles, file] = r.split("=");
  if (!fs.existsSync(file)) skip(`no native DOSBox rate in ${file} (DOSBox missing?)`);
  return { cycles, native: fs.readFileSync(file, "utf8").trim() };
});
if (references.length === 0) throw new Error("page_test: --reference CYCLES=FILE is required");

const out = opts.out;
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });
const consoleLog = fs.createWriteStream(path.join(out, "console.log"));
const summary = [];
const failures = [];

function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

function isLocal(url) {
  let u = new URL(url);
  if (u.protocol === "data:") return true;
  if (u.protocol === "blob:") u = new URL(u.pathname);
  return (u.protocol === "http:" || u.protocol === "ws:") && u.hostname === "127.0.0.1";
}

// The page's own server, on a port the system picks.
function startServer() {
  const server = spawn(opts.python, [opts.serve, opts.page, "--port", "0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolve, reject) => {
    let seen = "";
    const timer = setTimeout(() => reject(new Error("the server printed no address in 10 s")), 10000);
    server.stdout.on("data", (chunk) => {
      seen += chunk;
      const m = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve({ server, address: m[1] });
      }
    });
    server.on("exit", (code) => reject(new Error(`the server ended with ${code}: ${seen}`)));
  });
}

// Colour counts of the whole canvas and of the 14 cells at the top-left.
function screenStats(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const all = {};
    const cells = {};
    for (let i = 0, p = 0; i < data.length; i += 4, p++) {
      const key = `${data[i]},${data[i + 1]},${data[i + 2]}`;
      all[key] = (all[key] || 0) + 1;
      if (p % canvas.width < 112 && p < canvas.width * 8) cells[key] = (cells[key] || 0) + 1;
    }
    let hash = 0;
    for (let i = 0; i < data.length; i++) hash = (Math.imul(hash, 31) + data[i]) | 0;
    return { width: canvas.width, height: canvas.height, all, cells, hash };
  });
}

const isGreen = (key) => {
  const [r, g, b] = key.split(",").map(Number);
  return r === 0 && b === 0 && g > 0;
};
const isBlack = (key) => key === "0,0,0";

async function reportRows(page) {
  return page.$$eval("#report-list tr", (rows) => rows.map((r) => ({ text: r.dataset.rate, time: Number(r.dataset.time) })));
}

async function waitPhase(page, phases, timeout) {
  const reached = await page.waitForFunction(
    (list) => list.includes(document.body.dataset.phase) || document.body.dataset.phase === "failed",
    phases, { timeout }).then(() => true, () => false);
  const phase = await page.evaluate(() => document.body.dataset.phase);
  const status = await page.textContent("#status");
  if (phase === "failed") throw new Error(`the page failed: ${status}`);
  if (!reached) {
    await shot(page, "stuck");
    throw new Error(`no ${phases.join(" or ")} phase in ${timeout / 1000} s; still ${phase}: ${status}`);
  }
}

function within(rate, native) {
  const a = parseFloat(rate);
  const b = parseFloat(native);
  return { ok: Math.abs(a - b) <= TOLERANCE * b, off: ((a - b) / b) * 100 };
}

let step = 0;
async function shot(page, name) {
  step++;
  const file = path.join(out, `${String(step).padStart(2, "0")}-${name}.png`);
  await page.screenshot({ path: file, fullPage: true });
  console.log(`  screenshot ${file}`);
}

// A measured run from the paced run: the key, the placeholder, two reports.
async function measuredRun(page, cycles, native, label) {
  await page.focus("#screen");
  await page.keyboard.press("Space");
  await waitPhase(page, ["measured"], 20000);
  check(await page.textContent("#rate-text") === PLACEHOLDER,
    `${label}: the placeholder is not what the page read at the start of the measured run`);
  const stats = await screenStats(page);
  check(Object.keys(stats.cells).length === 2 && Object.keys(stats.cells).some((k) => !isBlack(k) && !isGreen(k)),
    `${label}: the placeholder cells are not text on black: ${JSON.stringify(stats.cells)}`);
  await shot(page, `${label}-placeholder`);

  await page.waitForFunction(() => document.querySelectorAll("#report-list tr").length >= 2, null, { timeout: 30000 });
  const rows = await reportRows(page);
  for (const row of rows) check(RATE.test(row.text), `${label}: report "${row.text}" is not a rate`);
  check(rows.every((r, i) => i === 0 || r.time > rows[i - 1].time), `${label}: report times do not rise: ${JSON.stringify(rows)}`);
  const second = rows[1].text;
  const near = within(second, native);
  check(near.ok, `${label}: second report ${second} is ${near.off.toFixed(2)} % off native DOSBox's ${native}`);
  console.log(`  fixed ${cycles}: reports ${rows.map((r) => `${r.text} at ${r.time.toFixed(2)} s`).join(", ")}; ` +
    `native DOSBox ${native}; second report ${near.off >= 0 ? "+" : ""}${near.off.toFixed(2)} %`);
  summary.push(`fixed ${cycles} cycles: page ${rows.map((r) => r.text).join(", ")} (native DOSBox second report ${native}, ${near.off.toFixed(2)} %)`);

  const dots = await page.$$eval("#plot circle.report", (cs) => cs.map((c) => c.dataset.rate));
  const listed = (await reportRows(page)).map((r) => r.text);
  check(dots.length >= 2 && JSON.stringify(dots) === JSON.stringify(listed.slice(0, dots.length)) && dots.length === listed.length,
    `${label}: plot points ${JSON.stringify(dots)} are not the listed reports ${JSON.stringify(listed)}`);
  await shot(page, `${label}-reports`);
  return rows;
}

const { chromium } = await import(pathToFileURL(path.join(opts.playwright, "index.mjs")).href);
const { server, address } = await startServer();
console.log(`page served at ${address}; chromium ${chromiumPath}`);
const outside = [];
let browser;
try {
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-default-apps", "--disable-domain-reliability", "--no-first-run", "--no-pings",
      "--disable-gpu", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    ],
  });
  const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (isLocal(url)) return route.continue();
    outside.push(url);
    return route.abort();
  });
  context.on("request", (request) => {
    if (!isLocal(request.url())) outside.push(request.url());
  });
  const page = await context.newPage();
  const pageErrors = [];
  page.on("console", (m) => consoleLog.write(`${m.type()}: ${m.text()}\n`));
  page.on("pageerror", (e) => pageErrors.push(String(e)));

  const [first, ...others] = references;

  console.log("step: the page loads from its server alone");
  await page.goto(address, { waitUntil: "load" });
  const pinned = JSON.parse(fs.readFileSync(opts["version-from"], "utf8")).dependencies.emulators;
  check((await page.textContent("#emulator-version")).split(" ")[0] === pinned,
    `the page shows emulator version "${await page.textContent("#emulator-version")}", pinned is ${pinned}`);
  const licence = await page.evaluate(async () => {
    const link = [...document.querySelectorAll("footer a")].find((a) => /licence/.test(a.textContent));
    return link ? (await fetch(link.href)).text() : "";
  });
  check(/GNU GENERAL PUBLIC LICENSE\s+Version 2/.test(licence), "the licence link does not give the GPL version 2");
  check(await page.$$eval("footer a", (as) => as.some((a) => /github\.com\/js-dos\/emulators/.test(a.href))),
    "the page does not tell where the emulator's source is");
  await page.selectOption("#cycles", first.cycles);
  await shot(page, "loaded");

  console.log("step: a click starts the paced run");
  await page.click("#start");
  await waitPhase(page, ["paced"], 60000);
  const firstFrameMs = Number(await page.textContent("#first-frame-ms"));
  summary.push(`first frame ${firstFrameMs} ms after the click`);
  console.log(`  first frame ${firstFrameMs} ms after the click`);
  await page.waitForTimeout(1500);
  const a = await screenStats(page);
  await page.waitForTimeout(300);
  const b = await screenStats(page);
  const greens = Object.keys(b.all).filter(isGreen);
  const greenPixels = greens.reduce((n, k) => n + b.all[k], 0);
  check(b.width === 320 && b.height === 200, `paced run: frame ${b.width}x${b.height}, not 320x200`);
  check(greens.length === 3 && greenPixels >= 300,
    `paced run: ${greenPixels} green pixels in ${greens.length} shades, not hundreds in 3`);
  check(Object.keys(b.all).every((k) => isBlack(k) || isGreen(k)),
    `paced run: colours other than black and green: ${Object.keys(b.all).filter((k) => !isBlack(k) && !isGreen(k))}`);
  check(Object.keys(b.cells).every((k) => isBlack(k) || isGreen(k)), "paced run: something besides stars in the top-left cells");
  check(await page.textContent("#rate-text") === "", "paced run: the page read a text in the top-left cells");
  check(a.hash !== b.hash, "paced run: the screen did not change in 300 ms");
  await shot(page, "paced");

  console.log(`step: a key starts the measured run (fixed ${first.cycles})`);
  const rows = await measuredRun(page, first.cycles, first.native, `fixed-${first.cycles}`);

  console.log("step: the second key ends the program; exit code and prompt");
  await page.keyboard.press("Enter");
  await waitPhase(page, ["prompt"], 20000);
  check(await page.textContent("#exit-code") === "0", `exit code shown: "${await page.textContent("#exit-code")}"`);
  await page.waitForFunction(() => document.getElementById("screen").width !== 320, null, { timeout: 10000 })
    .catch(() => check(false, "after the exit the screen is still in mode 13h"));
  await page.focus("#screen");
  await page.keyboard.type("ver");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => /C:\\>ver\s*\r?\n[^\n]*\S/i.test(document.getElementById("console").textContent),
    null, { timeout: 10000 }).catch(() => check(false, "typing VER at the DOS prompt showed nothing"));
  const dos = await page.textContent("#console");
  check(/STARS\.COM exit code 0\s{1,8}C:\\>/.test(dos),
    `the DOS console shows no prompt after the exit line: ${JSON.stringify(dos.slice(-300))}`);
  const kept = await reportRows(page);
  check(kept.length >= rows.length, "the report list lost reports at the end of the program");
  await shot(page, "exit-and-prompt");

  for (const other of others) {
    console.log(`step: cycles changed to fixed ${other.cycles}: the program starts again`);
    await page.selectOption("#cycles", other.cycles);
    await waitPhase(page, ["paced"], 60000);
    check((await reportRows(page)).length === 0, "the reports of the last run are still listed after the restart");
    check((await page.textContent("#run-cycles")).includes(other.cycles), "the report heading does not name the new cycles");
    await measuredRun(page, other.cycles, other.native, `fixed-${other.cycles}`);
    await page.keyboard.press("Enter");
    await waitPhase(page, ["prompt"], 20000);
    check(await page.textContent("#exit-code") === "0", `fixed ${other.cycles}: exit code shown is not 0`);
  }

  check(pageErrors.length === 0, `errors on the page: ${pageErrors.join("; ")}`);
} catch (error) {
  failures.push(`stopped: ${error.message}`);
} finally {
  if (browser) await browser.close();
  server.kill();
  consoleLog.end();
}

check(outside.length === 0, `requests that left 127.0.0.1: ${[...new Set(outside)].join(", ")}`);
const files = [];
(function walk(dir) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p);
    else files.push(fs.statSync(p).size);
  }
})(opts.page);
summary.push(`page: ${files.length} files, ${files.reduce((s, n) => s + n, 0)} bytes`);
fs.writeFileSync(path.join(out, "summary.txt"), summary.join("\n") + "\n");
console.log(summary.join("\n"));
if (failures.length) {
  for (const f of failures) console.log(`FAIL: ${f}`);
  console.log(`${failures.length} check(s) failed; screenshots and console.log in ${out}`);
  process.exit(1);
}
console.log(`all checks passed; screenshots in ${out}`);
