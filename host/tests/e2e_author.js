// Run in the page by tavro-calculate when TAVRO_TEST_INJECT names this file (see e2e_author.py).
// Opens the activity author in the real window, captures a value, adds a sound to the media
// library (the window's own IndexedDB), adds a step, and checks that the portable definition
// embeds the stored bytes; the outcome goes to the window title.
(async () => {
  const report = (title) => window.webkit.messageHandlers.tavro.postMessage(
    {command: "set_workbook_dirty", args: {dirty: false, title}});
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  for (let i = 0; i < 200 && document.documentElement.dataset.shell !== "ready"; i++) await pause(50);
  if (document.documentElement.dataset.shell !== "ready") return report("e2e:fail the shell did not start");
  report("e2e:author starting");
  const controller = window.TavroCalculateActivityAuthorController;
  if (!controller) return report("e2e:fail no author controller");
  await controller.open();
  const author = window.TavroCalculateActivityAuthor;
  if (!author) return report(`e2e:fail the author did not start: ${document.getElementById("tavroActivityAuthor")?.textContent ?? ""}`);
  const app = window.TavroSheetsApp;
  const sheet = app.currentSheet().id;
  if (!app.dispatch({type: "setCells", sheet, row: 1, col: 1, rows: [["10"]]}).ok) return report("e2e:fail edit refused");
  window.TavroCalculateActivityBridge.selectCell(null, 1, 1);
  const condition = author.capture("value");
  if (!condition || condition.equals !== 10) return report(`e2e:fail capture gave ${JSON.stringify(condition)}`);
  const tone = new Uint8Array(44 + 800);
  tone.set([82, 73, 70, 70], 0);
  const added = await author.addMediaFiles([new File([tone], "ton.wav", {type: "audio/wav"})]);
  if (added !== 1) return report(`e2e:fail media not added: ${author.status}`);
  if (/nije dostupna/.test(author.status)) return report(`e2e:fail the media store is not available here: ${author.status}`);
  if (!author.addStep()) return report(`e2e:fail step not added: ${author.status}`);
  const portable = await author.portableConfig();
  if (!/^data:audio\/wav;base64,UklGR/.test(portable.media[0]?.dataUrl ?? "")) return report("e2e:fail the exported medium has no bytes");
  await author.save();
  if (!/Skica je spremljena/.test(author.status)) return report(`e2e:fail draft: ${author.status}`);
  // Said a few times: the shell's own title for the edit may land after the first.
  for (let i = 0; i < 10; i++) {
    report(`e2e:author ok ${author.validate().length}`);
    await pause(300);
  }
})().catch((error) => window.webkit.messageHandlers.tavro.postMessage(
  {command: "set_workbook_dirty", args: {dirty: false, title: `e2e:fail ${error}`}}));
