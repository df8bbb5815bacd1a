// One axis of the sheet (rows or columns): cumulative offsets in sheet units. Most lines have the
// default size, so only the exceptions (stored sizes, hidden and filtered lines) are kept, sorted,
// with the running sum of their differences from the default; an offset is then one binary
// search over the exceptions, and rebuilding costs the number of exceptions, not the sheet size.

export class Axis {
  readonly count: number;
  readonly defaultSize: number;
  // Sorted indices of lines whose size differs from the default, and their sizes.
  readonly #index: Int32Array;
  readonly #size: Float64Array;
  // #before[k] = sum over j < k of (#size[j] - defaultSize).
  readonly #before: Float64Array;
  readonly total: number;

  // sizes: stored sizes by index; hidden: indices drawn with size 0.
  constructor(count: number, defaultSize: number, sizes: Iterable<readonly [number, number]> = [], hidden: Iterable<number> = []) {
    this.count = count;
    this.defaultSize = defaultSize;
    const merged = new Map<number, number>();
    for (const [index, size] of sizes) {
      if (Number.isInteger(index) && index >= 0 && index < count && Number.isFinite(size) && size >= 0) merged.set(index, size);
    }
    for (const index of hidden) if (Number.isInteger(index) && index >= 0 && index < count) merged.set(index, 0);
    const keys = [...merged.keys()].filter((k) => merged.get(k) !== defaultSize).sort((a, b) => a - b);
    this.#index = Int32Array.from(keys);
    this.#size = Float64Array.from(keys, (k) => merged.get(k) ?? defaultSize);
    this.#before = new Float64Array(keys.length + 1);
    for (let k = 0; k < keys.length; k++) this.#before[k + 1] = (this.#before[k] ?? 0) + (this.#size[k] ?? 0) - defaultSize;
    this.total = count * defaultSize + (this.#before[keys.length] ?? 0);
  }

  // Number of exceptions with index < i.
  #rank(i: number): number {
    let lo = 0;
    let hi = this.#index.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if ((this.#index[mid] ?? 0) < i) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  // Left (top) edge of line i; offset(count) is the total.
  offset(i: number): number {
    const at = Math.max(0, Math.min(this.count, Math.floor(i)));
    return at * this.defaultSize + (this.#before[this.#rank(at)] ?? 0);
  }

  size(i: number): number {
    if (i < 0 || i >= this.count) return 0;
    const k = this.#rank(i);
    return this.#index[k] === i ? (this.#size[k] ?? this.defaultSize) : this.defaultSize;
  }

  hidden(i: number): boolean {
    return this.size(i) === 0;
  }

  // The line whose span contains the value, clamped to 0..count-1. Zero-size lines never
  // contain a value: at a shared edge the visible line after it wins.
  indexAt(value: number): number {
    if (!(value > 0)) return this.#firstVisibleFrom(0);
    if (value >= this.total) return this.count - 1;
    let lo = 0;
    let hi = this.count - 1;
    // Largest i with offset(i) <= value.
    while (lo < hi) {
      const mid = Math.ceil((lo + hi) / 2);
      if (this.offset(mid) <= value) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  #firstVisibleFrom(i: number): number {
    let at = i;
    while (at < this.count - 1 && this.size(at) === 0) at++;
    return at;
  }

  // The next visible line after i (or i itself when none follows).
  nextVisible(i: number, step = 1): number {
    let at = i;
    let moved = 0;
    let last = i;
    while (moved < step && at < this.count - 1) {
      at++;
      if (this.size(at) > 0) {
        moved++;
        last = at;
      }
    }
    return last;
  }

  previousVisible(i: number, step = 1): number {
    let at = i;
    let moved = 0;
    let last = i;
    while (moved < step && at > 0) {
      at--;
      if (this.size(at) > 0) {
        moved++;
        last = at;
      }
    }
    return last;
  }
}
