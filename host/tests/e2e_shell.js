// Run in the page by tavro-calculate when TAVRO_TEST_INJECT names this file (see e2e_shell.py).
// Drives the editor shell once it is ready; the shell itself reports its title and dirty state
// to the window through set_workbook_dirty, which the script outside watches.
(async () => {
  const fail = (why) => window.webkit.messageHandlers.tavro.postMessage(
    {command: "set_workbook_dirty", args: {dirty: false, title: `e2e:fail ${why}`}});
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  for (let i = 0; i < 200 && document.documentElement.dataset.shell !== "ready"; i++) await pause(50);
  if (document.documentElement.dataset.shell !== "ready") return fail("the shell did not start");
  const app = window.TavroSheetsApp;
  const disabled = (command) => document.querySelector(`button[data-tavro-command="${command}"]`).disabled;
  // The desktop adapter offers opening and saving.
  if (disabled("open") || disabled("save") || disabled("save-as")) return fail("file buttons are unavailable");
  if (window.tavroSheets?.platform !== "native") return fail("the desktop adapter is not installed");
  // The host refuses to hand anything but web and e-mail addresses to the system.
  if ((await window.tavroSheets.openExternal("file:///etc/passwd")) !== false) return fail("a file address was opened");
  if (window.TavroPlatform?.mode !== "desktop" || window.TavroOfficePlatform?.VERSION !== "1.4.0") return fail("the platform objects are missing");
  const sheet = app.currentSheet().id;
  if (!app.dispatch({type: "setCells", sheet, row: 0, col: 0, rows: [["42"]]}).ok) return fail("edit refused");
  await pause(1500);
  if (!app.undo()) return fail("nothing to undo");
})().catch((error) => console.error("e2e-shell", error));
