// STARS.COM in the browser: the page around a run (stars-run.js): its
// controls, the keys that go to DOS only while the screen has the focus,
// the touch keys, the reports and their plot, the results of the visit.
import {
  keyNumber, isBrowserKey, typedKeys, cyclesFromQuery, rateLayout, SHIFT_KEY, FIRST_REPORT_NOTE,
} from "./stars-logic.js";
import { startRun } from "./stars-run.js";
import { drawPlot } from "./stars-plot.js";
import { createScreen } from "./stars-screen.js";
import { createResults, saveFile } from "./stars-results.js";

const ui = Object.fromEntries([
  "start", "stop", "cycles", "sound", "crt", "fullscreen", "png", "screen", "screen-box", "status",
  "progress", "first-frame-ms", "rate-text", "latest", "console", "report-list", "plot", "run-cycles",
  "exit", "exit-code", "history", "copy", "json", "csv", "link", "results-status", "type-form",
  "type-line", "emulator-version", "first-note", "screen-sign",
].map((id) => [id.replace(/-(.)/g, (_, c) => c.toUpperCase()), document.getElementById(id)]));

let run = null;
let runs = 0;
let record = null;
let speaker = null;
// Where the program shows its rate: the harness's facts, served beside the page.
const layout = fetch("stars-screen.json").then((r) => {
  if (!r.ok) throw new Error(`stars-screen.json: ${r.status} ${r.statusText}`);
  return r.json();
}).then(rateLayout);

function emulatorVersion() {
  return typeof emulators === "undefined" ? "(not loaded)" : emulators.version;
}

function setPhase(phase, message) {
  document.body.dataset.phase = phase;
  ui.status.textContent = message;
  ui.stop.disabled = !run || phase === "stopped" || phase === "failed";
  ui.progress.hidden = phase !== "loading";
}

function fail(what, error) {
  document.body.dataset.error = "1";
  setPhase("failed", `${what}: ${error && error.message ? error.message : error}`);
  console.error(what, error);
}

// Emulator sound, played as it comes in, a little ahead of the clock.
function createSpeaker() {
  const context = new AudioContext();
  let next = 0;
  return {
    context,
    play(samples, rate) {
      if (!ui.sound.checked || rate <= 0) return;
      const buffer = context.createBuffer(1, samples.length, rate);
      buffer.copyToChannel(samples, 0);
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      const now = context.currentTime;
      // Late, or queued too far ahead: start again just ahead of now.
      if (next < now + 0.01 || next > now + 0.3) next = now + 0.05;
      source.start(next);
      next += buffer.duration;
    },
  };
}

function showReport(report, reports) {
  const row = document.createElement("tr");
  row.dataset.rate = report.text;
  row.dataset.time = report.time.toFixed(2);
  for (const cell of [String(report.n), `${report.time.toFixed(2)} s`, report.text]) {
    const td = document.createElement("td");
    td.textContent = cell;
    row.append(td);
  }
  ui.reportList.append(row);
  ui.latest.textContent = `report ${report.n}: ${report.text}`;
  drawPlot(ui.plot, reports);
  record.reports = reports.slice();
  results.changed();
}

function clearRun(cycles) {
  ui.reportList.replaceChildren();
  drawPlot(ui.plot, []);
  ui.runCycles.textContent = cycles === "max" ? "(cycles max)" : `(fixed ${cycles} cycles)`;
  ui.exit.hidden = true;
  ui.exitCode.textContent = "";
  ui.rateText.textContent = "";
  ui.latest.textContent = "none yet";
  ui.console.textContent = "";
  delete document.body.dataset.error;
}

async function stopRun() {
  const old = run;
  run = null;
  if (old) await old.stop();
}

async function begin() {
  ui.start.textContent = "Restart";
  setPhase("loading", "Stopping the last run…");
  await stopRun();
  const cycles = ui.cycles.value;
  let rate;
  try {
    rate = await layout;
  } catch (error) {
    fail("The page cannot read the rate text", error);
    return;
  }
  const n = ++runs;
  clearRun(cycles);
  results.linkTo(cycles);
  record = results.add(n, cycles);
  const mine = record;
  const current = () => record === mine;
  run = startRun({
    cycles,
    canvas: ui.screen,
    layout: rate,
    on: {
      phase: (phase, message) => current() && setPhase(phase, message),
      fail: (what, error) => current() && fail(what, error),
      firstFrame: (ms) => { if (current()) ui.firstFrameMs.textContent = ms.toFixed(0); },
      rateText: (text) => { if (current()) ui.rateText.textContent = text; },
      report: (report, reports) => current() && showReport(report, reports),
      exit: (code) => {
        if (!current()) return;
        mine.exitCode = code;
        results.changed();
        ui.exitCode.textContent = String(code);
        ui.exit.hidden = false;
      },
      console: (text) => {
        if (!current()) return;
        ui.console.textContent = text;
        ui.console.scrollTop = ui.console.scrollHeight;
      },
      sound: (samples, rate) => { if (speaker) speaker.play(samples, rate); },
    },
  });
  ui.screen.focus();
}

async function end() {
  await stopRun();
  setPhase("stopped", "Stopped: the emulator has ended. Press Start to run again.");
  ui.start.textContent = "Start";
}

// Keys held down on the screen, let go when the focus leaves it, so that DOS
// is not left with a key held.
const held = new Set();

function sendKey(code, pressed) {
  if (!run) return;
  if (pressed) held.add(code);
  else held.delete(code);
  run.sendKey(code, pressed);
}

// Keys go to DOS only while the screen has the focus.
function onKey(event, pressed) {
  if (!run) return;
  const selection = document.getSelection();
  if (isBrowserKey(event, Boolean(selection && !selection.isCollapsed))) return;
  const code = keyNumber(event.code);
  if (code === undefined) return;
  event.preventDefault();
  sendKey(code, pressed);
}

function letGo() {
  for (const code of [...held]) sendKey(code, false);
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A key pressed and let go, long enough apart for DOS to see both.
async function tap(code, shift = false) {
  if (shift) sendKey(SHIFT_KEY, true);
  sendKey(code, true);
  await pause(40);
  sendKey(code, false);
  if (shift) sendKey(SHIFT_KEY, false);
  await pause(40);
}

async function typeLine(text) {
  const keys = typedKeys(text);
  if (keys === null) {
    ui.status.textContent = "That line holds a character the page cannot type: letters, digits, spaces and . , - / \\ : ; = only.";
    return;
  }
  for (const k of keys) await tap(k.code, k.shift);
  await tap(257);
}

function trackDownload() {
  // The emulator's files come through XMLHttpRequest: its progress is the
  // download's.
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    if (/emulators\//.test(String(url))) {
      this.addEventListener("progress", (e) => {
        if (e.lengthComputable) {
          ui.progress.max = e.total;
          ui.progress.value = e.loaded;
        }
      });
    }
    return open.call(this, method, url, ...rest);
  };
}

const results = createResults({
  list: ui.history, copyButton: ui.copy, jsonButton: ui.json, csvButton: ui.csv, link: ui.link,
  status: ui.resultsStatus, version: emulatorVersion,
});

function main() {
  ui.emulatorVersion.textContent = emulatorVersion();
  ui.firstNote.textContent = FIRST_REPORT_NOTE;
  const script = document.querySelector("script[src$='emulators.js']");
  if (typeof emulators !== "undefined" && script) emulators.pathPrefix = script.src.replace(/[^/]*$/, "");
  const offered = [...ui.cycles.options].map((o) => o.value);
  const asked = cyclesFromQuery(window.location.search, offered);
  if (asked) ui.cycles.value = asked;
  results.linkTo(ui.cycles.value);
  drawPlot(ui.plot, []);
  trackDownload();
  const screen = createScreen({ box: ui.screenBox, canvas: ui.screen, crt: ui.crt, fullButton: ui.fullscreen });

  const startClick = () => {
    // Sound may start only inside the click.
    if (!speaker) speaker = createSpeaker();
    speaker.context.resume();
    document.querySelector(".timing").hidden = false;
    begin();
  };
  ui.start.addEventListener("click", startClick);
  ui.screenSign.addEventListener("click", startClick);
  ui.stop.addEventListener("click", end);
  ui.cycles.addEventListener("change", () => {
    results.linkTo(ui.cycles.value);
    if (run) begin();
  });
  ui.png.addEventListener("click", async () => saveFile("stars-screen.png", await screen.png()));
  ui.screen.addEventListener("keydown", (event) => onKey(event, true));
  ui.screen.addEventListener("keyup", (event) => onKey(event, false));
  ui.screen.addEventListener("blur", letGo);
  // A click or a tap gives the screen the focus; on the blank screen it starts.
  ui.screen.addEventListener("pointerdown", () => {
    ui.screen.focus();
    if (!run && runs === 0) startClick();
  });
  for (const button of document.querySelectorAll("[data-key]")) {
    button.addEventListener("click", () => {
      tap(Number(button.dataset.key));
      ui.screen.focus();
    });
  }
  ui.typeForm.addEventListener("submit", (event) => {
    event.preventDefault();
    const line = ui.typeLine.value;
    ui.typeLine.value = "";
    typeLine(line);
  });
}

main();
