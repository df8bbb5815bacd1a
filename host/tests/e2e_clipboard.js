// Run in the page by tavro-calculate when TAVRO_TEST_INJECT names this file (see
// e2e_clipboard.py). Waits for the real keyboard to copy A1:A2 and paste it at C1, then reports
// what C1 and C2 hold through the window title.
(async () => {
  const report = (title) => window.webkit.messageHandlers.tavro.postMessage(
    {command: "set_workbook_dirty", args: {dirty: false, title}});
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  for (let i = 0; i < 200 && document.documentElement.dataset.shell !== "ready"; i++) await pause(50);
  if (document.documentElement.dataset.shell !== "ready") return report("e2e:fail the shell did not start");
  const app = window.TavroSheetsApp;
  const cellAt = (row, col) => {
    const doc = JSON.parse(app.workbookDocument());
    const sheet = doc.sheets.find((s) => s.id === app.selection().sheetId) ?? doc.sheets[0];
    const cells = sheet?.cells ?? [];
    if (!Array.isArray(cells)) return cells[`${row}:${col}`] ?? null;
    const found = cells.find((c) => c[0] === row && c[1] === col);
    return found ? found[2] : null;
  };
  report("e2e:clipboard ready");
  for (let i = 0; i < 300; i++) {
    await pause(100);
    const c2 = cellAt(1, 2);
    if (c2) {
      report(`e2e:clipboard ${JSON.stringify(cellAt(0, 2))} ${JSON.stringify(c2)}`);
      // Once the keyboard has moved to E1, the Paste button (shown, should the ribbon have
      // scrolled) is pressed with the real mouse and pastes the same cells there.
      for (let j = 0; j < 300 && !(app.selection().active.row === 0 && app.selection().active.col === 4); j++) await pause(50);
      const element = document.querySelector('[data-tavro-action="clipboard-paste"]');
      element.scrollIntoView({ block: "nearest", inline: "nearest" });
      await pause(100);
      const button = element.getBoundingClientRect();
      // The upper part of the button: GTK's overlay scroll bar of the ribbon covers its lower edge.
      const place = [button.left + button.width / 2, button.top + button.height / 4, window.innerWidth, window.innerHeight, window.devicePixelRatio];
      report(`e2e:clipboard-at ${place.map((n) => Math.round(n)).join(" ")}`);
      for (let j = 0; j < 300; j++) {
        await pause(100);
        const e2 = cellAt(1, 4);
        if (e2) return report(`e2e:clipboard-button ${JSON.stringify(e2)}`);
      }
      return report("e2e:fail the Paste button pasted nothing at E1:E2");
    }
  }
  report("e2e:fail nothing was pasted at C1:C2");
})().catch((error) => console.error("e2e-clipboard", error));
