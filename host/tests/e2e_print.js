// Run in the page by tavro-calculate when TAVRO_TEST_INJECT names this file (see e2e_print.py).
// Loads a sheet with a footer, reports through the window title, waits for the print preview
// the real Ctrl+P opens, then presses its Print button; the print dialog is checked from outside.
(async () => {
  const report = (title) => window.webkit.messageHandlers.tavro.postMessage(
    {command: "set_workbook_dirty", args: {dirty: false, title}});
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  for (let i = 0; i < 200 && document.documentElement.dataset.shell !== "ready"; i++) await pause(50);
  if (document.documentElement.dataset.shell !== "ready") return report("e2e:fail the shell did not start");
  const cells = [[0, 0, {v: "Name"}]];
  for (let r = 1; r < 60; r++) cells.push([r, 0, {v: `Student ${r}`}]);
  window.TavroSheetsApp.loadWorkbookData({sheets: [{id: "s1", name: "Marks", cells,
    pageLayout: {footer: {left: "", center: "&P of &N", right: ""}}}]});
  report("e2e:print ready");
  let summary = null;
  for (let i = 0; i < 300 && !summary; i++) {
    await pause(50);
    summary = document.querySelector(".tavro-print-summary")?.textContent || null;
  }
  if (!summary) return report("e2e:fail no preview after Ctrl+P");
  report(`e2e:preview ${summary}`);
  await pause(300);
  document.querySelector(".tavro-print-print").click();
  report("e2e:printing");
})().catch((error) => console.error("e2e-print", error));
