// Run in the page by tavro-calculate when TAVRO_TEST_INJECT names this file (see
// e2e_package.py): builds a workbook package signed by the host's identity, inspects it, and
// checks that a changed byte is caught. Reports through the window title.
(async () => {
  const tavro = window.webkit.messageHandlers.tavro;
  const report = (title) => {
    console.log(`e2e-step ${title}`);
    return tavro.postMessage({command: "set_workbook_dirty", args: {dirty: false, title}});
  };
  const fail = (why) => report(`e2e:fail ${why}`).catch(() => {});
  const rejection = async (promise) => {
    try {
      await promise;
      return "(no error)";
    } catch (error) {
      return error instanceof Error ? error.message : String(error);
    }
  };

  try {
    for (let i = 0; i < 200 && !window.TavroStudyPackageBrowser; i += 1) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    const browser = window.TavroStudyPackageBrowser;
    const core = window.TavroPackageCore;
    if (!browser || !core) return fail("package services not published");
    const options = browser.WORKBOOK_OPTIONS;
    const workbook = {title: "Marks", sheets: [{name: "Sheet1", cells: [[0, 0, {v: 41}]]}]};

    const built = await browser.build(workbook, {
      ...options, studentOwnerMode: "required",
      studentOwner: {firstName: "Ana", lastName: "Kovač"}, eventType: "create-and-save"});
    if (built.verification.status !== "verified") {
      return fail(`built package is ${built.verification.status}`);
    }
    const identity = await tavro.postMessage({command: "evidence_identity", args: {}});
    if (built.authorship.integrity.signerId !== identity.signerId) {
      return fail("the package is not signed by the host identity");
    }
    const inspected = await browser.inspect(built.buffer, options);
    if (inspected.verification.status !== "verified") {
      return fail(`inspected package is ${inspected.verification.status}`);
    }

    // A saved-over version continues the same record and still verifies.
    const saved = await browser.build({...workbook, sheets: [{name: "Sheet1", cells: [[0, 0, {v: 42}]]}]},
                                      {...options, previousBytes: built.buffer, eventType: "save"});
    if (saved.verification.status !== "verified") return fail(`saved package is ${saved.verification.status}`);

    // One changed byte of the workbook entry (stored uncompressed) fails its checksum.
    const bytes = new Uint8Array(saved.buffer);
    const text = new TextDecoder("latin1").decode(bytes);
    const at = text.indexOf('"v": 42');
    if (at < 0) return fail("workbook entry not found in the package");
    const tampered = bytes.slice();
    tampered[at + 6] = "3".charCodeAt(0);
    const message = await rejection(browser.inspect(tampered, options));
    if (message !== "Damaged ZIP entry (checksum mismatch): workbook.json") {
      return fail(`tampered workbook: ${message}`);
    }
    // The same change written with a fresh checksum fails the content check.
    const session = await core.open(saved.buffer);
    const rebuilt = core.buildHybrid(session.list().map((name) => name === "workbook.json"
      ? {name, data: session.textSync(name).replace('"v": 42', '"v": 43')}
      : session.compressedEntry(name)));
    const content = await rejection(browser.inspect(rebuilt, options));
    if (content !== "Tavro Calculate content integrity check failed.") {
      return fail(`rewritten workbook: ${content}`);
    }

    // One changed character of a signed event makes the record "modified".
    const record = JSON.parse(JSON.stringify(saved.authorship));
    record.events[0].label = record.events[0].label.replace(/.$/, "?");
    const verdict = await browser.verify(record);
    if (verdict.status !== "modified") return fail(`tampered record is ${verdict.status}`);

    await report("e2e:pass");
  } catch (error) {
    await fail(`exception: ${error && error.message}`);
  }
})();
undefined;  // the completion value: a Promise cannot be handed back to the shell
