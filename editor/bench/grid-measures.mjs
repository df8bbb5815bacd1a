// @ts-check
// Measures the grid benchmarks share: frame times while scrolling, and the time from typing into
// A1 until the grid has repainted what the edit changes.

/** @param {number[]} times */
export function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (/** @type {number} */ q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
  const fix = (/** @type {number} */ x) => Number(x.toFixed(2));
  return { n: times.length, median: fix(at(0.5)), p95: fix(at(0.95)), max: fix(at(1)), mean: fix(times.reduce((a, b) => a + b, 0) / Math.max(1, times.length)) };
}

// A steady fling: 9 rows a frame, about 540 rows a second, so new tiles keep coming in (a tile is
// 32 rows); every 50th frame jumps far down the sheet like a dragged thumb (wrapping to the top
// when `wrap` is set and the jump passes the end).
/** @param {import('playwright-core').Page} page @param {number} frames @param {boolean} wrap */
export function scrollFrames(page, frames, wrap) {
  return page.evaluate(
    async ([count, wrapAround]) => {
      const w = /** @type {any} */ (window);
      const scroller = /** @type {HTMLElement} */ (document.querySelector('.grid-scroll'));
      const grid = w.TavroGrid;
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      await nextFrame();
      const reads0 = grid.paintStats().tileReads;
      /** @type {number[]} */
      const paint = [];
      /** @type {number[]} */
      const intervals = [];
      let last = performance.now();
      for (let i = 0; i < Number(count); i++) {
        if (i % 50 === 49) {
          const next = scroller.scrollTop + 22 * 2000;
          scroller.scrollTop = wrapAround ? next % Math.max(1, scroller.scrollHeight - 2000) : Math.min(scroller.scrollHeight, next);
        } else scroller.scrollTop += 22 * 9;
        const before = grid.paintStats().frames;
        await nextFrame();
        // The scroll event comes in the frame's own steps, so its paint is in this frame; if not, the next.
        if (grid.paintStats().frames === before) await nextFrame();
        const stats = grid.paintStats();
        if (stats.frames > before) paint.push(stats.last);
        const now = performance.now();
        intervals.push(now - last);
        last = now;
      }
      return { paint, intervals, top: scroller.scrollTop, reads: grid.paintStats().tileReads - reads0 };
    },
    [frames, wrap],
  );
}

// Types values into A1 one edit at a time; each edit is timed until a repaint in which the cell
// at `probe` shows `shows(value)`.
/** @param {import('playwright-core').Page} page @param {number} edits @param {{ values: string[], probe: [number, number], shows: string[] }} plan */
export function typeIntoA1(page, edits, plan) {
  return page.evaluate(
    async ([count, p]) => {
      const w = /** @type {any} */ (window);
      const grid = w.TavroGrid;
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      await nextFrame();
      const focus = /** @type {HTMLElement} */ (document.querySelector('.grid-focus'));
      /** @type {number[]} */
      const reaction = [];
      /** @type {string[]} */
      const shown = [];
      for (let i = 0; i < Number(count); i++) {
        w.TavroCalculateActivityBridge.selectCell(null, 0, 0);
        focus.focus();
        await nextFrame();
        const value = p.values[i % p.values.length] ?? '1';
        const expected = p.shows[i % p.shows.length] ?? value;
        const started = performance.now();
        const framesBefore = grid.paintStats().frames;
        focus.dispatchEvent(new KeyboardEvent('keydown', { key: value.slice(0, 1), bubbles: true, cancelable: true }));
        const field = /** @type {HTMLTextAreaElement} */ (document.querySelector('.cell-editor textarea'));
        field.value = value;
        field.dispatchEvent(new Event('input', { bubbles: true }));
        field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
        while (grid.paintStats().frames === framesBefore || grid.displayText(p.probe[0], p.probe[1]) !== expected) {
          await nextFrame();
          if (performance.now() - started > 5000) break;
        }
        reaction.push(grid.paintStats().endedAt - started);
        shown.push(grid.displayText(p.probe[0], p.probe[1]));
      }
      return { reaction, lastShown: shown.at(-1) };
    },
    /** @type {[number, { values: string[], probe: [number, number], shows: string[] }]} */ ([edits, plan]),
  );
}
