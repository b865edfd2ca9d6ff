// The results of this visit: every run's reports, kept across Restart and
// changes of cycles until the page is reloaded; copied, downloaded as JSON
// or CSV, and a link that opens the page with the same cycles; saveFile, the
// page's one way to hand the browser a file.
import { meanAfterFirst, runResult, resultsCsv } from "./stars-logic.js";

// Hands `blob` to the browser as a download named `name`.
export function saveFile(name, blob) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export function createResults({ list, copyButton, jsonButton, csvButton, link, status, version }) {
  const runs = [];

  function results() {
    return runs.map((r) => runResult(r, version()));
  }

  function describe(r) {
    const mean = meanAfterFirst(r.reports);
    const parts = [
      `run ${r.n}`,
      /^[0-9]+$/.test(r.cycles) ? `fixed ${r.cycles} cycles` : `cycles ${r.cycles}`,
      `${r.reports.length} report${r.reports.length === 1 ? "" : "s"}`,
      mean === null ? "no mean yet (it needs a second report)" : `mean after the first ${mean.toFixed(2)} fps`,
    ];
    if (r.exitCode !== undefined) parts.push(`exit code ${r.exitCode}`);
    return parts.join(" · ");
  }

  function render() {
    list.replaceChildren(...runs.map((r) => {
      const item = document.createElement("li");
      item.dataset.run = String(r.n);
      item.textContent = describe(r);
      return item;
    }));
    for (const button of [copyButton, jsonButton, csvButton]) button.disabled = runs.length === 0;
  }

  const json = () => JSON.stringify(results(), null, 2) + "\n";
  copyButton.addEventListener("click", () => {
    navigator.clipboard.writeText(json()).then(
      () => { status.textContent = "The results are on the clipboard, as JSON."; },
      () => { status.textContent = "The browser did not allow the clipboard: use Download JSON."; });
  });
  const save = (name, text, type) => saveFile(name, new Blob([text], { type }));
  jsonButton.addEventListener("click", () => save("stars-results.json", json(), "application/json"));
  csvButton.addEventListener("click", () => save("stars-results.csv", resultsCsv(results()), "text/csv"));
  render();

  return {
    // A new run; the object is the run's own record, updated as it goes.
    add(n, cycles) {
      const r = { n, cycles, reports: [], exitCode: undefined };
      runs.push(r);
      render();
      return r;
    },
    changed: render,
    // The link that opens the page with these cycles chosen.
    linkTo(cycles) {
      const url = new URL(window.location.href);
      url.search = new URLSearchParams({ cycles }).toString();
      url.hash = "";
      link.href = url.href;
      link.textContent = `Link to this page with ${/^[0-9]+$/.test(cycles) ? `fixed ${cycles}` : cycles} cycles`;
    },
  };
}
