/*
 * Supplies a self-contained HTML page, fixed at compile time, for ResourceStore to serve while the
 * start document is absent.
 */
#include "tavro/host/resource_store.hpp"

namespace tavro::host {

// No script: the page has to load under the same policy as the editor.
std::string_view editorNotBuiltPage() {
  // The styles can stay inline because the content security policy allows 'unsafe-inline' for
  // style-src. The view refers to a string literal, so it remains valid for the whole run.
  return R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Tavro Calculate</title>
<style>
  body { font: 16px/1.5 system-ui, sans-serif; margin: 0; display: grid; place-items: center;
         min-height: 100vh; background: #f4f5f7; color: #1f2933; }
  main { max-width: 36em; padding: 2em; background: #fff; border-radius: 8px;
         box-shadow: 0 1px 4px rgba(0, 0, 0, 0.15); }
  code { background: #eef0f3; padding: 0 0.25em; border-radius: 3px; }
</style>
</head>
<body>
<main id="tavro-editor-not-built">
<h1>Tavro Calculate</h1>
<p>The editor was not built into this program, so there is nothing to show yet.</p>
<p>Build the editor site (into <code>build/site</code>) and then rebuild the program.</p>
</main>
</body>
</html>
)";
}

}  // namespace tavro::host
