// Run in the page by tavro-calculate when TAVRO_TEST_INJECT names this file (see e2e_objects.py).
// Loads a sheet with a picture whose right half is cropped away, the same picture turned 90°,
// and a shape with a gradient fill, then reports through the window title where each one's box
// lies, for the screenshot taken outside to check what WebKitGTK drew.
(async () => {
  const report = (title) => window.webkit.messageHandlers.tavro.postMessage(
    {command: "set_workbook_dirty", args: {dirty: false, title}});
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  for (let i = 0; i < 200 && document.documentElement.dataset.shell !== "ready"; i++) await pause(50);
  if (document.documentElement.dataset.shell !== "ready") return report("e2e:fail the shell did not start");
  // 200 × 100: the left half red, the right half blue.
  const canvas = document.createElement("canvas");
  canvas.width = 200;
  canvas.height = 100;
  const ctx = canvas.getContext("2d");
  ctx.fillStyle = "#dc1e1e";
  ctx.fillRect(0, 0, 100, 100);
  ctx.fillStyle = "#1e1edc";
  ctx.fillRect(100, 0, 100, 100);
  const src = canvas.toDataURL("image/png");
  const objects = [
    {id: "cropped", type: "image", src, anchor: {row: 2, col: 1, offsetX: 0, offsetY: 0}, width: 100, height: 100,
      crop: {left: 0, top: 0, right: 50, bottom: 0}},
    {id: "turned", type: "image", src, anchor: {row: 2, col: 4, offsetX: 0, offsetY: 0}, width: 200, height: 100, rotation: 90},
    {id: "gradient", type: "shape", shape: "rectangle", anchor: {row: 12, col: 1, offsetX: 0, offsetY: 0}, width: 200, height: 60,
      lineWidth: 0, fillType: "gradient", gradientAngle: 90, gradientStops: [{color: "#ff0000", offset: 0}, {color: "#0000ff", offset: 100}]},
  ];
  window.TavroSheetsApp.loadWorkbookData({sheets: [{id: "s1", name: "Sheet1", cells: [], objects}]});
  for (let i = 0; i < 100 && document.querySelectorAll(".sheet-object").length < 3; i++) await pause(50);
  await Promise.all([...document.querySelectorAll("img.sheet-object")].map((img) => img.decode().catch(() => null)));
  await pause(300);
  const grid = document.querySelector(".grid-cells").getBoundingClientRect();
  const numbers = [grid.left, grid.top, window.innerWidth, window.innerHeight, window.devicePixelRatio];
  report(`e2e:objects ${numbers.map((n) => Math.round(n * 100) / 100).join(" ")}`);
})().catch((error) => console.error("e2e-objects", error));
