// What the browser page knows of STARS.COM and DOS, touching no page so that
// it also runs under node: reading the rate text off a frame, the reports of
// a run, the clicks, the start-up batch and DOSBox set-up, keys, the results
// kept over a visit and the screen's scale.

// Where and how STARS.COM shows its rate, from the harness's facts
// (stars_screen.json, served as stars-screen.json): the cells, their
// characters, the placeholder and the form of a report.
export function rateLayout(facts) {
  const t = facts.rate_text;
  const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const characters = [...new Set(t.characters + t.placeholder)].join("");
  return {
    row: t.row, column: t.column, cells: t.cells, cellWidth: t.cell_width, cellHeight: t.cell_height,
    characters, placeholder: t.placeholder,
    rate: new RegExp(`^ *([0-9]+\\.[0-9]{2}|[0-9]+)${escape(t.suffix)}$`),
  };
}

// A click that comes this many frames after a report read as a change of
// text belongs to that report.
const CLICK_SAME_REPORT_FRAMES = 35;
// A click whose report has not changed the text within this many frames
// repeated the figure before it.
const REPEAT_FRAMES = 4;
// The report click is a 70 Hz square wave; between clicks the speaker holds
// a constant level.
const CLICK_SWING = 0.05;

// The glyphs of the characters a rate text may hold in an 8x8 font (2048
// bytes, eight row bytes a character, bit 7 leftmost), keyed by their row
// bytes.
export function glyphTable(font, layout) {
  if (!font || font.length !== 2048) {
    throw new Error(`a BIOS 8x8 font has 2048 bytes, not ${font ? font.length : 0}`);
  }
  const table = new Map();
  for (const c of layout.characters) {
    const code = c.charCodeAt(0);
    const key = Array.from(font.subarray(code * 8, code * 8 + 8)).join(",");
    if (table.has(key)) throw new Error(`the font draws '${table.get(key)}' and '${c}' alike`);
    table.set(key, c);
  }
  return table;
}

// The text of the rate's cells in a 320x200 RGB frame (3 bytes a pixel), or
// null unless they hold exactly two colours, the brighter drawn on the
// darker, and every cell is a glyph of the table.
export function readCells(rgb, width, height, glyphs, layout) {
  if (width !== 320 || height !== 200 || !glyphs) return null;
  const { cells, cellWidth: w, cellHeight: h } = layout;
  const x0 = layout.column * w;
  const y0 = layout.row * h;
  const key = (x, y) => {
    const at = ((y0 + y) * width + x0 + x) * 3;
    return (rgb[at] << 16) | (rgb[at + 1] << 8) | rgb[at + 2];
  };
  const colours = new Map();
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < cells * w; x++) {
      const k = key(x, y);
      if (!colours.has(k)) {
        if (colours.size === 2) return null;
        colours.set(k, ((k >> 16) & 255) + ((k >> 8) & 255) + (k & 255));
      }
    }
  }
  if (colours.size !== 2) return null;
  const [a, b] = [...colours.entries()];
  const fg = a[1] > b[1] ? a[0] : b[0];
  let text = "";
  for (let cell = 0; cell < cells; cell++) {
    const rows = [];
    for (let y = 0; y < h; y++) {
      let bits = 0;
      for (let p = 0; p < w; p++) if (key(cell * w + p, y) === fg) bits |= 0x80 >> p;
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
export function createReportTracker(layout) {
  return {
    layout,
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
  if (text === tracker.layout.placeholder) {
    if (!tracker.measuring) {
      tracker.measuring = true;
      tracker.start = time;
    }
    tracker.last = text;
    return null;
  }
  if (!tracker.measuring || text === null || !tracker.layout.rate.test(text)) return null;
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


// Characters a command line typed from the page may hold, as the key numbers
// to press (shifted where the US layout needs Shift).
const SHIFTED = { ":": 59, "*": 56, "?": 47, "_": 45, "+": 61, ">": 46, "<": 44, "|": 92, "\"": 39 };
const PLAIN = { " ": 32, ".": 46, ",": 44, "-": 45, "/": 47, "\\": 92, ";": 59, "=": 61, "'": 39, "[": 91, "]": 93 };
export const SHIFT_KEY = 340;

// The keys that type `text` at the DOS prompt: [{ code, shift }], or null
// when a character cannot be typed.
export function typedKeys(text) {
  const keys = [];
  for (const c of text) {
    const upper = c.toUpperCase();
    if (/^[A-Z0-9]$/.test(upper)) keys.push({ code: upper.charCodeAt(0), shift: false });
    else if (c in PLAIN) keys.push({ code: PLAIN[c], shift: false });
    else if (c in SHIFTED) keys.push({ code: SHIFTED[c], shift: true });
    else return null;
  }
  return keys;
}

// The mean of the reports after the first, or null with fewer than two:
// the first is low by design.
export function meanAfterFirst(reports) {
  if (reports.length < 2) return null;
  const later = reports.slice(1);
  return later.reduce((sum, r) => sum + r.rate, 0) / later.length;
}

export const FIRST_REPORT_NOTE = "The first report is low by design: its 56 tick periods start when " +
  "the meter is installed, part way into a tick, and also pay for the clear of the screen, the key " +
  "flush and the new rows; compare the reports after it.";

// A run as the headless run's result.json gives it, with the cycles and the
// emulator's version: what the page cannot know is null.
export function runResult(run, emulatorVersion) {
  const mean = meanAfterFirst(run.reports);
  const fixed = /^[0-9]+$/.test(String(run.cycles));
  return {
    run: run.n,
    program: "STARS.COM",
    cycles: fixed ? `fixed ${run.cycles}` : String(run.cycles),
    emulator: `emulators ${emulatorVersion}`,
    cpu_hz: fixed ? Number(run.cycles) * 1000 : null,
    instructions_per_measured_frame: null,
    reports: run.reports.map((r) => ({ at_seconds: Number(r.time.toFixed(2)), text: r.text, fps: r.rate })),
    mean_fps_after_first: mean === null ? null : Number(mean.toFixed(2)),
    exit_code: run.exitCode === undefined ? null : run.exitCode,
    stray_accesses: null,
  };
}

// Every report of every run, one a line.
export function resultsCsv(results) {
  const lines = ["run,cycles,emulator,report,at_seconds,fps,text,mean_fps_after_first,exit_code"];
  for (const r of results) {
    const tail = [r.mean_fps_after_first ?? "", r.exit_code ?? ""];
    const rows = r.reports.length ? r.reports : [null];
    rows.forEach((report, i) => {
      const cells = report ? [i + 1, report.at_seconds.toFixed(2), report.fps, report.text] : ["", "", "", ""];
      lines.push([r.run, r.cycles, r.emulator, ...cells, ...tail].map(csvCell).join(","));
    });
  }
  return lines.join("\r\n") + "\r\n";
}

function csvCell(v) {
  const text = String(v);
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

// The cycles a link asks for (?cycles=N), when it is one the page offers.
export function cyclesFromQuery(search, offered) {
  const asked = new URLSearchParams(search).get("cycles");
  return asked !== null && offered.includes(asked) ? asked : null;
}

// The largest whole-number scale of the 320x200 screen that fits in a box
// of `width` x `height` CSS pixels, counted in device pixels so that every
// emulated pixel covers the same number of them. As on a CRT (4:3), the
// rows are the whole number nearest to 1.2 times the columns' scale. Gives
// the CSS size and the scales in device pixels.
export function screenScale(width, height, pixelRatio, crt) {
  const ratio = pixelRatio > 0 ? pixelRatio : 1;
  const rows = (x) => (crt ? Math.max(1, Math.round(x * 1.2)) : x);
  let x = Math.max(1, Math.floor((width * ratio) / 320));
  while (x > 1 && rows(x) * 200 > height * ratio) x--;
  return { x, y: rows(x), width: (320 * x) / ratio, height: (200 * rows(x)) / ratio };
}
