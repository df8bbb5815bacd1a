// Run in the page by tavro-calculate when TAVRO_TEST_INJECT names this file (see e2e_grid.py).
// Reports where the cell canvas lies in the page through the window title, then leaves the
// typing to the real keyboard driven from outside; the shell's own title follows afterwards.
(async () => {
  const report = (title) => window.webkit.messageHandlers.tavro.postMessage(
    {command: "set_workbook_dirty", args: {dirty: false, title}});
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  for (let i = 0; i < 200 && document.documentElement.dataset.shell !== "ready"; i++) await pause(50);
  if (document.documentElement.dataset.shell !== "ready") return report("e2e:fail the shell did not start");
  const canvas = document.querySelector(".grid-cells");
  if (!canvas) return report("e2e:fail no grid");
  const box = canvas.getBoundingClientRect();
  const numbers = [box.left, box.top, window.innerWidth, window.innerHeight, window.devicePixelRatio];
  report(`e2e:grid ${numbers.map((n) => Math.round(n * 100) / 100).join(" ")}`);
})().catch((error) => console.error("e2e-grid", error));
