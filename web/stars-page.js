// STARS.COM in the browser: the emulator of the npm package "emulators" runs
// it in a worker, its frames go onto a plain 2D canvas, and each rate report
// is read off the frame the way a person reads the screen.
//
// The reading and bookkeeping functions are exported and touch no page, so
// that they also run under node.

export const PLACEHOLDER = "?????????? fps";
export const RATE = /^ *([0-9]+\.[0-9]{2}|[0-9]+) fps$/;

const CELLS = 14;
// The characters a rate text may hold; '?' tells the placeholder.
const CANDIDATES = " 0123456789.fps?";
// A click that comes this many frames after a report read as a change of
// text belongs to that report.
const CLICK_SAME_REPORT_FRAMES = 35;
// A click whose report has not changed the text within this many frames
// repeated the figure before it.
const REPEAT_FRAMES = 4;
// The report click is a 70 Hz square wave; between clicks the speaker holds
// a constant level.
const CLICK_SWING = 0.05;

// The glyphs of the candidate characters in an 8x8 font (2048 bytes, eight
// row bytes a character, bit 7 leftmost), keyed by their row bytes.
export function glyphTable(font) {
  if (!font || font.length !== 2048) {
    throw new Error(`a BIOS 8x8 font has 2048 bytes, not ${font ? font.length : 0}`);
  }
  const table = new Map();
  for (const c of CANDIDATES) {
    const code = c.charCodeAt(0);
    const key = Array.from(font.subarray(code * 8, code * 8 + 8)).join(",");
    if (table.has(key)) throw new Error(`the font draws '${table.get(key)}' and '${c}' alike`);
    table.set(key, c);
  }
  return table;
}

// The text of the 14 cells at the top-left of a 320x200 RGB frame (3 bytes a
// pixel), or null unless they hold exactly two colours, the brighter drawn
// on the darker, and every cell is a candidate glyph.
export function readCells(rgb, width, height, glyphs) {
  if (width !== 320 || height !== 200 || !glyphs) return null;
  const colours = new Map();
  for (let y = 0; y < 8; y++) {
    for (let x = 0; x < CELLS * 8; x++) {
      const at = (y * width + x) * 3;
      const key = (rgb[at] << 16) | (rgb[at + 1] << 8) | rgb[at + 2];
      if (!colours.has(key)) {
        if (colours.size === 2) return null;
        colours.set(key, rgb[at] + rgb[at + 1] + rgb[at + 2]);
      }
    }
  }
  if (colours.size !== 2) return null;
  const [a, b] = [...colours.entries()];
  const fg = a[1] > b[1] ? a[0] : b[0];
  let text = "";
  for (let cell = 0; cell < CELLS; cell++) {
    const rows = [];
    for (let y = 0; y < 8; y++) {
      let bits = 0;
      for (let p = 0; p < 8; p++) {
        const at = (y * width + cell * 8 + p) * 3;
        const key = (rgb[at] << 16) | (rgb[at + 1] << 8) | rgb[at + 2];
        if (key === fg) bits |= 0x80 >> p;
      }
      rows.push(bits);
    }
    const c = glyphs.get(rows.join(","));
    if (c === undefined) return null;
    text += c;
  }
  return text;
}

// The reports of one run, from the texts read frame by frame and the clicks
// heard. Times are milliseconds; report times are seconds from the first
// frame that showed the placeholder.
export function createReportTracker() {
  return {
    measuring: false, start: 0, last: null, reports: [],
    framesSinceReport: Infinity, framesSinceClick: null, clickTime: 0,
  };
}

function addReport(tracker, text, time) {
  const report = {
    n: tracker.reports.length + 1, text: text.trim(),
    rate: parseFloat(text), time: (time - tracker.start) / 1000,
  };
  tracker.reports.push(report);
  tracker.framesSinceReport = 0;
  tracker.framesSinceClick = null;
  return report;
}

// One frame's text (null when the cells hold none); gives the report it
// completes, or null.
export function trackFrame(tracker, text, time) {
  tracker.framesSinceReport++;
  if (text === PLACEHOLDER) {
    if (!tracker.measuring) {
      tracker.measuring = true;
      tracker.start = time;
    }
    tracker.last = text;
    return null;
  }
  if (!tracker.measuring || text === null || !RATE.test(text)) return null;
  let report = null;
  if (text !== tracker.last) {
    report = addReport(tracker, text, time);
  } else if (tracker.framesSinceClick !== null && ++tracker.framesSinceClick >= REPEAT_FRAMES) {
    report = addReport(tracker, text, tracker.clickTime);
  }
  tracker.last = text;
  return report;
}

// A click heard at `time`: the meter has just made a report. A report that
// repeats the figure is dated by its click.
export function trackClick(tracker, time) {
  if (!tracker.measuring || tracker.framesSinceReport < CLICK_SAME_REPORT_FRAMES) return;
  tracker.framesSinceClick = 0;
  tracker.clickTime = time;
}

// Tells click onsets in the emulator's sound: a block with a swing after at
// least half a second of a constant level.
export function createClickDetector() {
  return { quietSamples: Infinity };
}

export function clickStarts(detector, samples, sampleRate) {
  let lo = Infinity;
  let hi = -Infinity;
  for (const v of samples) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  const loud = hi - lo > CLICK_SWING;
  const starts = loud && detector.quietSamples >= sampleRate / 2;
  detector.quietSamples = loud ? 0 : detector.quietSamples + samples.length;
  return starts;
}

// The start-up batch: the BIOS font saved for the reader, the program, then
// its errorlevel as text (a chain of gotos, since DOS tests "at least").
export function startupBatch() {
  const lines = [
    "@echo off",
    "FONTDUMP.COM",
    "if errorlevel 1 echo FONTDUMP.COM could not save the BIOS font: no rate can be read.",
    "STARS.COM",
  ];
  for (let n = 255; n >= 1; n--) lines.push(`if errorlevel ${n} goto e${n}`);
  lines.push("goto e0");
  for (let n = 0; n <= 255; n++) lines.push(`:e${n}`, `echo STARS.COM exit code ${n}`, "goto end");
  lines.push(":end");
  return lines.join("\r\n") + "\r\n";
}

export const EXIT_LINE = /STARS\.COM exit code (\d+)/;
export const PROMPT = /[A-Z]:\\>/;

// The emulator's set-up: the machine, processor and sound of the DOSBox
// checks, our cycles, and the batch on C:.
export function dosboxConf(cycles) {
  const speed = cycles === "max" ? "max" : `fixed ${Number(cycles)}`;
  return [
    "[sdl]", "autolock=false", "output=surface",
    "[dosbox]", "machine=svga_s3", "memsize=16",
    "[cpu]", "core=normal", "cputype=386", `cycles=${speed}`,
    "[render]", "frameskip=0", "aspect=false",
    "[mixer]", "nosound=false", "rate=44100",
    "[speaker]", "pcspeaker=true", "tandy=off", "disney=false",
    "[sblaster]", "sbtype=none",
    "[gus]", "gus=false",
    "[midi]", "mpu401=none", "mididevice=none",
    "[joystick]", "joysticktype=none",
    "[serial]", "serial1=disabled", "serial2=disabled",
    "[dos]", "keyboardlayout=none",
    "[autoexec]", "mount c .", "c:", "RUN.BAT",
  ].join("\n") + "\n";
}

// Browser key codes to the emulator's key numbers (the GLFW numbering:
// printable keys by their ASCII capital, the others from 256 up).
export function keyNumber(code) {
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1].charCodeAt(0);
  m = /^Digit([0-9])$/.exec(code);
  if (m) return m[1].charCodeAt(0);
  m = /^F([0-9]{1,2})$/.exec(code);
  if (m && m[1] >= 1 && m[1] <= 12) return 289 + Number(m[1]);
  return KEYS[code];
}

// Keys the browser keeps whoever has the focus: Tab and Shift+Tab leave the
// screen, and reload, full screen, copying a selection, the address bar and
// closing the tab are never sent to DOS.
export function isBrowserKey(event, hasSelection) {
  const { code } = event;
  if (code === "Tab" || code === "F5" || code === "F11") return true;
  if (!event.ctrlKey && !event.metaKey) return false;
  return code === "KeyR" || code === "KeyL" || code === "KeyW" || (code === "KeyC" && hasSelection);
}

const KEYS = {
  Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47,
  Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93,
  Backquote: 96, Escape: 256, Enter: 257, Tab: 258, Backspace: 259,
  Insert: 260, Delete: 261, ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264,
  ArrowUp: 265, PageUp: 266, PageDown: 267, Home: 268, End: 269,
  NumpadEnter: 335, ShiftLeft: 340, ControlLeft: 341, AltLeft: 342,
  ShiftRight: 344, ControlRight: 345, AltRight: 346,
};

// The size of a frame as the emulator gives it: its width and height now
// (ci.width(), ci.height()) and the pixel data, 3 bytes a pixel in rgb or 4
// in rgba. Null when the data does not fill that size, as before the first
// mode is known.
export function frameGeometry(width, height, rgb, rgba) {
  const data = rgb || rgba;
  const step = rgb ? 3 : 4;
  if (!data || !(width > 0) || !(height > 0) || data.length < width * height * step) return null;
  return { width, height, step, data };
}

// ---- The page -------------------------------------------------------------

const CONSOLE_CHARS = 2000;

function byId(id) {
  return document.getElementById(id);
}

async function fetchBytes(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

// Emulator sound, played as it comes in, a little ahead of the clock.
function createSpeaker() {
  const context = new AudioContext();
  let next = 0;
  return {
    context,
    play(samples, rate) {
      if (!byId("sound").checked || rate <= 0) return;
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

// One run of the emulator; a new run replaces it.
let run = null;
let runs = 0;
let speaker = null;

function setPhase(phase, message) {
  document.body.dataset.phase = phase;
  byId("status").textContent = message;
}

function fail(what, error) {
  document.body.dataset.error = "1";
  setPhase("failed", `${what}: ${error && error.message ? error.message : error}`);
  console.error(what, error);
}

const SVG = "http://www.w3.org/2000/svg";

function svg(name, attributes, text) {
  const element = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attributes)) element.setAttribute(k, v);
  if (text !== undefined) element.textContent = text;
  return element;
}

// The smallest round number (1, 1.5, 2, 3, 4, 5, 6 or 8 times a power of ten) of at least v.
function niceCeil(v) {
  const p = 10 ** Math.floor(Math.log10(v));
  return [1, 1.5, 2, 3, 4, 5, 6, 8, 10].find((m) => m * p >= v) * p;
}

// Rates against time, the rate axis from 0 so that the spread shows as it is.
function drawPlot(reports) {
  const plot = byId("plot");
  plot.replaceChildren();
  const left = 50, right = 350, top = 10, bottom = 150;
  const maxTime = niceCeil(Math.max(10, ...reports.map((r) => r.time)));
  const maxRate = niceCeil(Math.max(1, ...reports.map((r) => r.rate)) * 1.1);
  const x = (t) => left + (t / maxTime) * (right - left);
  const y = (v) => bottom - (v / maxRate) * (bottom - top);
  plot.append(svg("path", { class: "axis", d: `M${left},${top}V${bottom}H${right}` }));
  for (const v of [0, maxRate / 2, maxRate]) {
    plot.append(svg("text", { class: "tick", x: left - 4, y: y(v) + 4, "text-anchor": "end" },
      v.toFixed(0)));
  }
  for (const t of [0, maxTime / 2, maxTime]) {
    plot.append(svg("text", { class: "tick", x: x(t), y: bottom + 14, "text-anchor": "middle" },
      `${+t.toFixed(1)} s`));
  }
  plot.append(svg("text", { class: "tick", x: right, y: top + 4, "text-anchor": "end" }, "fps"));
  if (reports.length > 1) {
    plot.append(svg("polyline", {
      class: "line", points: reports.map((r) => `${x(r.time)},${y(r.rate)}`).join(" "),
    }));
  }
  for (const r of reports) {
    const dot = svg("circle", {
      class: "report", cx: x(r.time), cy: y(r.rate), r: 3,
      "data-rate": r.text, "data-time": r.time.toFixed(2),
    });
    dot.append(svg("title", {}, `report ${r.n} at ${r.time.toFixed(2)} s: ${r.text}`));
    plot.append(dot);
  }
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
  byId("report-list").append(row);
  drawPlot(reports);
}

function resetReports(cycles) {
  byId("report-list").replaceChildren();
  drawPlot([]);
  byId("run-cycles").textContent = cycles === "max" ? "(cycles max)" : `(fixed ${cycles} cycles)`;
  byId("exit").hidden = true;
  byId("exit-code").textContent = "";
  byId("rate-text").textContent = "";
  byId("console").textContent = "";
}

// An emulator that has not answered its exit by then is ended by force, so
// that no second one runs on behind a new run.
const EXIT_WAIT_MS = 2000;
// No frame this long after the click: the status line says so.
const NO_PICTURE_MS = 10000;

// Ends an emulator for good. The package ends its worker only once the
// worker answers the exit; a worker that is busy or stuck would run on, so
// it is then ended through the package's transport.
async function endEmulator(ci) {
  const late = new Promise((resolve) => setTimeout(() => resolve(false), EXIT_WAIT_MS));
  const exited = await Promise.race([ci.exit().then(() => true, () => false), late]);
  if (!exited && ci.transport && typeof ci.transport.exit === "function") ci.transport.exit();
}

async function stopRun() {
  const old = run;
  run = null;
  if (!old) return;
  clearTimeout(old.watchdog);
  if (old.ci) await endEmulator(old.ci);
}

async function startRun() {
  setPhase("loading", "Stopping the last run…");
  await stopRun();
  const cycles = byId("cycles").value;
  const clicked = performance.now();
  const me = { id: ++runs, ci: null, glyphs: null, fontAsked: false, frames: 0, watchdog: 0 };
  run = me;
  const current = () => run === me;
  resetReports(cycles);
  delete document.body.dataset.error;
  byId("key").disabled = true;
  setPhase("loading", "Loading the emulator…");
  me.watchdog = setTimeout(() => {
    if (!current() || me.frames > 0) return;
    setPhase("no-picture", `No picture from the emulator ${NO_PICTURE_MS / 1000} s after the click ` +
      "(the computer may be busy). Wait a little longer, or press Restart.");
  }, NO_PICTURE_MS);

  let ci;
  try {
    if (typeof emulators === "undefined") throw new Error("emulators/emulators.js did not load");
    const [stars, fontdump] = await Promise.all([fetchBytes("STARS.COM"), fetchBytes("FONTDUMP.COM")]);
    emulators.pathPrefix = "emulators/";
    ci = await emulators.dosboxWorker([
      { dosboxConf: dosboxConf(cycles), jsdosConf: { version: emulators.version } },
      { path: "STARS.COM", contents: stars },
      { path: "FONTDUMP.COM", contents: fontdump },
      { path: "RUN.BAT", contents: new TextEncoder().encode(startupBatch()) },
    ]);
  } catch (error) {
    if (current()) {
      clearTimeout(me.watchdog);
      fail("The emulator did not start", error);
    }
    return;
  }
  if (!current()) {
    endEmulator(ci);
    return;
  }
  me.ci = ci;
  byId("key").disabled = false;
  if (document.body.dataset.phase === "loading") setPhase("starting", "DOS is starting…");

  const canvas = byId("screen");
  const context = canvas.getContext("2d");
  const tracker = createReportTracker();
  const clicks = createClickDetector();
  let image = null;
  let consoleText = "";
  let ended = false;

  // The emulator may have sent its frame sizes before these handlers were
  // registered, and it never sends a size twice: each frame is drawn at the
  // size the emulator has now, whatever came before.
  ci.events().onFrame((rgb, rgba) => {
    if (!current()) return;
    const frame = frameGeometry(ci.width(), ci.height(), rgb, rgba);
    if (!frame) return;
    if (!image || image.width !== frame.width || image.height !== frame.height) {
      canvas.width = frame.width;
      canvas.height = frame.height;
      image = context.createImageData(frame.width, frame.height);
    }
    const pixels = image.data;
    const source = frame.data;
    for (let i = 0, j = 0; i < pixels.length; i += 4, j += frame.step) {
      pixels[i] = source[j];
      pixels[i + 1] = source[j + 1];
      pixels[i + 2] = source[j + 2];
      pixels[i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    if (++me.frames === 1) {
      clearTimeout(me.watchdog);
      byId("first-frame-ms").textContent = (performance.now() - clicked).toFixed(0);
      if (document.body.dataset.phase === "no-picture") setPhase("starting", "DOS is starting…");
    }
    if (frame.width === 320 && frame.height === 200 && rgb && !ended) {
      onGraphicsFrame(rgb);
    } else {
      byId("rate-text").textContent = "";
    }
  });

  function onGraphicsFrame(rgb) {
    if (!me.fontAsked) {
      // FONTDUMP.COM has run by the time the program is in mode 13h.
      // Reading a file that is not there would never answer: look first.
      me.fontAsked = true;
      ci.fsTree().then((tree) => {
        const saved = (tree.nodes || []).some((n) => n.name === "FONT.BIN" && n.size === 2048);
        if (!saved) throw new Error("FONTDUMP.COM left no 2048-byte FONT.BIN on C:");
        return ci.fsReadFile("FONT.BIN");
      }).then((font) => {
        if (current()) me.glyphs = glyphTable(font);
      }).catch((error) => current() && fail("The rate cannot be read off the screen", error));
    }
    if (document.body.dataset.phase === "starting") {
      setPhase("paced", "Paced run: one frame per vertical retrace. Press a key (e.g. Space) to start the measured run.");
    }
    if (!me.glyphs) return;
    const text = readCells(rgb, 320, 200, me.glyphs);
    byId("rate-text").textContent = text === null ? "" : text;
    const wasMeasuring = tracker.measuring;
    const report = trackFrame(tracker, text, performance.now());
    if (tracker.measuring && !wasMeasuring) {
      setPhase("measured", "Measured run: unpaced, a report every 56 ticks. Press a key (e.g. Enter) to end the program.");
    }
    if (report) showReport(report, tracker.reports);
  }

  ci.events().onSoundPush((samples) => {
    if (!current()) return;
    if (clickStarts(clicks, samples, ci.soundFrequency() || 44100)) trackClick(tracker, performance.now());
    if (speaker) speaker.play(samples, ci.soundFrequency());
  });

  ci.events().onStdout((message) => {
    if (!current()) return;
    // The shell's banner colours itself with ANSI sequences.
    consoleText = (consoleText + message.replace(/\x1b\[[0-9;]*[A-Za-z]/g, "")).slice(-CONSOLE_CHARS);
    const pane = byId("console");
    pane.textContent = consoleText;
    pane.scrollTop = pane.scrollHeight;
    const exit = EXIT_LINE.exec(consoleText);
    if (exit && !ended) {
      ended = true;
      byId("exit-code").textContent = exit[1];
      byId("exit").hidden = false;
      setPhase("ended", `STARS.COM ended with exit code ${exit[1]}.`);
    }
    if (ended && document.body.dataset.phase === "ended" &&
        PROMPT.test(consoleText.slice(exit ? exit.index : 0))) {
      setPhase("prompt", `STARS.COM ended with exit code ${byId("exit-code").textContent}. DOS prompt: the keys go to DOS.`);
    }
  });

  ci.events().onMessage((type, ...args) => {
    const text = args.join(" ");
    if (current() && type === "error" && text.startsWith("[panic]")) fail("The emulator stopped", text);
  });

  ci.events().onExit(() => {
    if (current()) {
      byId("key").disabled = true;
      setPhase("stopped", "The emulator has stopped. Press Start to run again.");
    }
  });
  canvas.focus();
}

function sendKey(code, pressed) {
  if (run && run.ci) run.ci.sendKeyEvent(code, pressed);
}

// Keys held down on the screen, let go when the focus leaves it, so that DOS
// is not left with a key held.
const held = new Set();

// Keys go to DOS only while the screen has the focus.
function onKey(event, pressed) {
  if (!run || !run.ci || document.activeElement !== byId("screen")) return;
  const selection = document.getSelection();
  if (isBrowserKey(event, Boolean(selection && !selection.isCollapsed))) return;
  const code = keyNumber(event.code);
  if (code === undefined) return;
  event.preventDefault();
  if (pressed) held.add(code);
  else held.delete(code);
  sendKey(code, pressed);
}

function onScreenBlur() {
  for (const code of held) sendKey(code, false);
  held.clear();
}

function main() {
  byId("emulator-version").textContent =
    typeof emulators === "undefined" ? "(not loaded)" : emulators.version;
  drawPlot([]);
  byId("start").addEventListener("click", () => {
    // Sound may start only inside the click.
    if (!speaker) speaker = createSpeaker();
    speaker.context.resume();
    document.querySelector(".timing").hidden = false;
    byId("start").textContent = "Restart";
    startRun();
  });
  byId("cycles").addEventListener("change", () => {
    if (run) startRun();
  });
  byId("key").addEventListener("click", () => {
    sendKey(32, true);
    setTimeout(() => sendKey(32, false), 60);
    byId("screen").focus();
  });
  const screen = byId("screen");
  screen.addEventListener("keydown", (event) => onKey(event, true));
  screen.addEventListener("keyup", (event) => onKey(event, false));
  screen.addEventListener("blur", onScreenBlur);
  screen.addEventListener("mousedown", () => screen.focus());
}

if (typeof document !== "undefined") main();
