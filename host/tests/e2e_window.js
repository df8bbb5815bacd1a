// Run in the page by tavro-calculate when TAVRO_TEST_INJECT names this file (see
// e2e_window.py). Reports progress through the window title, and to the console.
(async () => {
  const tavro = window.webkit.messageHandlers.tavro;
  const call = (command, args = {}) => tavro.postMessage({command, args});
  const report = (title, dirty = false) => {
    console.log(`e2e-step ${title}`);
    return call("set_workbook_dirty", {dirty, title});
  };
  const fail = (why) => report(`e2e:fail ${why}`).catch(() => {});
  const errorOf = async (command, args) => {
    try {
      await call(command, args);
      return "(no error)";
    } catch (error) {
      return error instanceof Error ? error.message : `not an Error: ${String(error)}`;
    }
  };

  try {
    if (location.href !== "tavro://app/editor/index-study.html" || !document.body) {
      return fail(`page not loaded: ${location.href}`);
    }

    // Page -> host -> page, with a result and with errors.
    const result = await report("e2e:loaded");
    if (result !== null) return fail(`set_workbook_dirty answered ${JSON.stringify(result)}`);
    const unknown = await errorOf("no_such_command", {});
    if (unknown !== "unknown command `no_such_command`") return fail(`unknown command: ${unknown}`);
    const missing = await errorOf("set_workbook_dirty", {title: "x"});
    if (missing !== "invalid args `dirty` for command `set_workbook_dirty`: missing required key `dirty`") {
      return fail(`argument error: ${missing}`);
    }

    // The policy arrives with the document, and inline scripts are refused.
    const policy = (await fetch(location.href)).headers.get("content-security-policy") || "";
    if (!policy.startsWith("default-src 'self';")) return fail(`policy header: ${policy}`);
    const violation = new Promise((resolve) => {
      document.addEventListener("securitypolicyviolation", (e) => resolve(e.violatedDirective),
                                {once: true});
      setTimeout(() => resolve("(no violation reported)"), 5000);
    });
    window.tavroInlineRan = false;
    const inline = document.createElement("script");
    inline.textContent = "window.tavroInlineRan = true;";
    document.head.appendChild(inline);
    const directive = await violation;
    if (window.tavroInlineRan) return fail("an inline script ran");
    if (!String(directive).startsWith("script-src")) return fail(`inline script: ${directive}`);

    // ...while WebAssembly may still compile (the smallest valid module).
    await WebAssembly.compile(new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]));

    // Preferences: nothing stored yet, then a round trip through settings.json.
    const none = await call("preferences_read");
    if (none !== null) return fail(`preferences_read at first: ${JSON.stringify(none)}`);
    const settings = {ui: {language: "hr", scale: 125}, user: {name: "Ana Horvat"}};
    const written = await call("preferences_write", {settings});
    if (written !== null) return fail(`preferences_write answered ${JSON.stringify(written)}`);
    const back = await call("preferences_read");
    // The host stores objects with sorted keys, so compare without regard to key order.
    const canonical = (value) => JSON.stringify(value, (key, x) =>
      x && typeof x === "object" && !Array.isArray(x) ? Object.fromEntries(Object.entries(x).sort()) : x);
    if (canonical(back) !== canonical(settings)) {
      return fail(`preferences_read gave ${JSON.stringify(back)}`);
    }
    const refused = await errorOf("preferences_write", {settings: [settings]});
    if (refused !== "Expected a JSON object for settings.") return fail(`a list: ${refused}`);

    // Close protocol: two close requests while dirty; the second is answered with finish_close.
    let closeRequests = 0;
    window.addEventListener("tavro-dirty-close", async (event) => {
      closeRequests += 1;
      console.log(`e2e-event tavro-dirty-close ${closeRequests} detail=${JSON.stringify(event.detail)}`);
      if (event.detail !== null) return fail(`event detail ${JSON.stringify(event.detail)}`);
      if (closeRequests === 1) return report("e2e:held-1", true);
      await report("e2e:held-2", true);
      console.log("e2e-step finish_close");
      await call("finish_close");
    });
    await report("e2e:ready", true);
  } catch (error) {
    await fail(`exception: ${error && error.message}`);
  }
})();
undefined;  // the completion value: a Promise cannot be handed back to the shell
