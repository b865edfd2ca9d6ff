// The screen on the page: as big as the window allows at a whole-number
// scale, crisp, square pixels or 4:3 as a CRT showed them; full screen; a
// PNG of what it shows.
import { screenScale } from "./stars-logic.js";

// Room kept below the screen for the focus hint, the status line and the
// latest report, so that all are in view together.
const BELOW = 150;

export function createScreen({ box, canvas, crt, fullButton }) {
  function fit() {
    const full = document.fullscreenElement === box;
    const width = full ? window.innerWidth : box.parentElement.clientWidth;
    const top = full ? 0 : box.getBoundingClientRect().top + window.scrollY;
    const height = full ? window.innerHeight : Math.max(200, window.innerHeight - top - BELOW);
    const scale = screenScale(width, height, window.devicePixelRatio, crt.checked);
    canvas.style.width = `${scale.width}px`;
    canvas.style.height = `${scale.height}px`;
    canvas.dataset.scaleX = String(scale.x);
    canvas.dataset.scaleY = String(scale.y);
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (box.requestFullscreen) box.requestFullscreen().catch(() => {});
  }

  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", () => {
    fullButton.textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
    fit();
    canvas.focus();
  });
  crt.addEventListener("change", fit);
  fullButton.addEventListener("click", toggleFullScreen);
  canvas.addEventListener("dblclick", toggleFullScreen);
  new ResizeObserver(fit).observe(box.parentElement);
  fit();

  return {
    fit,
    // The screen as it is now, at its own 320x200 (or text-mode) size.
    png() {
      return new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
    },
  };
}
