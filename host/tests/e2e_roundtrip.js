// Run in the page by tavro-calculate when TAVRO_TEST_INJECT names this file (see
// e2e_roundtrip.py). The window was started with an XLSX workbook on its command line; the
// script edits it, saves it as .tcalc, reopens that package, and saves it as ODS and XLSX,
// answering the page's own questions as a person would. The file dialogs are answered by the
// host's test responder. The outcome goes to the window title.
(async () => {
  const post = (title) => window.webkit.messageHandlers.tavro.postMessage(
    {command: "set_workbook_dirty", args: {dirty: false, title}});
  const fail = (why) => post(`e2e:fail ${why}`);
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const waitFor = async (test, what, ms = 20000) => {
    for (let waited = 0; waited < ms; waited += 50) {
      const found = test();
      if (found) return found;
      await pause(50);
    }
    throw new Error(`timed out waiting for ${what}`);
  };
  const click = async (selector) => (await waitFor(() => document.querySelector(selector), selector)).click();
  const chooseFormat = async (format) => {
    const select = await waitFor(() => document.querySelector(".tavro-format-dialog select"), "the format dialog");
    select.value = format;
    document.querySelector('.tavro-format-dialog button[data-action="next"]').click();
  };
  const step = (name) => console.log(`e2e-step ${name}`);
  // The desktop's own drop-down list: a press opens it inside the dialog; a row chooses.
  const chooseFromList = async (format) => {
    const select = await waitFor(() => document.querySelector(".tavro-format-dialog select"), "the format dialog");
    select.dispatchEvent(new MouseEvent("mousedown", {bubbles: true, cancelable: true, button: 0}));
    const list = await waitFor(() => document.querySelector(".tavro-format-dialog #tavro-native-select-popup"), "the drop-down list");
    const index = [...select.options].findIndex((option) => option.value === format);
    list.querySelector(`#tavro-native-option-${index}`).click();
    if (select.value !== format || document.getElementById("tavro-native-select-popup")) throw new Error("the drop-down list did not choose");
    document.querySelector('.tavro-format-dialog button[data-action="next"]').click();
  };

  await waitFor(() => document.documentElement.dataset.shell === "ready", "the shell");
  const app = window.TavroSheetsApp;
  const adapter = window.tavroSheets;
  await waitFor(() => document.title.startsWith("Marks.xlsx"), "the launch workbook");
  step("opened Marks.xlsx");
  if (document.querySelector('button[data-tavro-command="save"]').disabled) return fail("save is unavailable");

  // Edit: Ivo's mark becomes 3, so the total below becomes 7.
  const sheet = app.currentSheet().id;
  if (!app.dispatch({type: "setCells", sheet, row: 2, col: 1, rows: [["3"]]}).ok) return fail("edit refused");
  await waitFor(() => document.title.includes(" * "), "the dirty title");

  // Save as .tcalc: format choice, then the student's name, then the (test) save dialog.
  let saving = app.saveWorkbook(true);
  await chooseFromList("tcalc");
  const prompt = await waitFor(() => document.querySelector(".tavro-owner-prompt form"), "the name prompt");
  prompt.querySelector('input[name="firstName"]').value = "Ana";
  prompt.querySelector('input[name="lastName"]').value = "Horvat";
  prompt.querySelector('input[name="agree"]').checked = true;
  prompt.querySelector('button[data-action="sign"]').click();
  if (!(await saving)) return fail("saving as .tcalc failed");
  if (app.workbookIsDirty()) return fail("dirty after saving the package");
  if (window.TavroSheetsExport.lastRunner() !== "worker") return fail("the package was built on the page, not in the export worker");
  if (window.TavroPlatform?.mode !== "desktop") return fail("the platform facade is missing");
  step("saved Marks.tcalc");
  // Saved again in place: the package just made is handed back to the worker for the chain.
  if (!(await app.saveWorkbook(false))) return fail("saving the package again failed");
  step("saved Marks.tcalc again");

  // Reopen the package: its evidence must verify.
  if (!(await app.openWorkbook())) return fail("reopening the package failed");
  const evidence = adapter.getCurrentEvidence();
  if (!evidence.available || evidence.verification.status !== "verified") {
    return fail(`evidence not verified: ${JSON.stringify(evidence.verification)}`);
  }
  if (evidence.authorship.studentOwner.fullName !== "Ana Horvat") return fail("the owner was not kept");
  const types = evidence.authorship.events.map((event) => event.type).join(",");
  if (types !== "student-owner-locked,create-and-save,save") return fail(`the evidence events are ${types}`);
  await waitFor(() => document.title.startsWith("Marks.tcalc"), "the package title");
  step(`reopened Marks.tcalc, evidence ${evidence.verification.status}`);

  // The host's recent list now names the package; the menu beside Open shows it.
  const recentButton = document.querySelector("[data-tavro-recent]");
  if (!recentButton) return fail("the recent-files menu is missing");
  recentButton.click();
  const entry = await waitFor(() => [...document.querySelectorAll(".tavro-recent-menu [role=\"menuitem\"]")]
    .find((item) => item.textContent === "Marks.tcalc"), "the recent entry");
  if (!entry.title.endsWith("/Marks.tcalc")) return fail(`the recent entry's path is ${entry.title}`);
  recentButton.click();
  step("recent files list Marks.tcalc");

  // Save as ODS: the evidence question, then the export in the worker.
  saving = app.saveWorkbook(true);
  await chooseFormat("ods");
  await click('.tavro-confirm-dialog button[data-action="ok"]');
  for (;;) {
    // The ODS writer may list what it cannot keep; accept it.
    const settled = await Promise.race([saving.then(() => true), pause(200).then(() => false)]);
    if (settled) break;
    document.querySelector('.tavro-confirm-dialog button[data-action="ok"]')?.click();
  }
  if (!(await saving)) return fail("saving as ODS failed");
  const runner = window.TavroSheetsExport.lastRunner();
  if (runner !== "worker") return fail(`the ODS was written on the page (${runner}), not in the export worker`);
  step("saved Marks-copy.ods");

  saving = app.saveWorkbook(true);
  await chooseFormat("xlsx");
  for (;;) {
    const settled = await Promise.race([saving.then(() => true), pause(200).then(() => false)]);
    if (settled) break;
    document.querySelector('.tavro-confirm-dialog button[data-action="ok"]')?.click();
  }
  if (!(await saving)) return fail("saving as XLSX failed");
  if (window.TavroSheetsExport.lastRunner() !== "worker") return fail("the XLSX text was made on the page, not in the export worker");
  step("saved Marks-copy.xlsx");
  // Close with unsaved changes: the host holds the close back and asks the page; repeated close
  // requests while the question is open show one question; "Don't Save" lets the window close.
  if (!app.dispatch({type: "setCells", sheet: app.currentSheet().id, row: 5, col: 0, rows: [["late"]]}).ok) {
    return fail("edit refused");
  }
  await waitFor(() => document.title.includes(" * "), "the dirty title");
  await pause(300);
  // Still dirty for the host; the title only tells the test that the page is ready.
  window.webkit.messageHandlers.tavro.postMessage({command: "set_workbook_dirty", args: {dirty: true, title: "e2e:pass"}});
  await waitFor(() => document.querySelector(".tavro-unsaved-dialog"), "the unsaved-changes question", 60000);
  await pause(1500);
  step(`questions shown: ${document.querySelectorAll(".tavro-unsaved-dialog").length}`);
  document.querySelector('.tavro-unsaved-dialog button[data-action="discard"]').click();
})().catch((error) => window.webkit.messageHandlers.tavro.postMessage(
  {command: "set_workbook_dirty", args: {dirty: false, title: `e2e:fail ${error && error.message}`}}));
