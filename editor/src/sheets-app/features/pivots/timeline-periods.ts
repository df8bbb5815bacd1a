// The periods a timeline offers at its level: each a run of calendar days cut to the span of
// the field's dates, so that choosing one never reaches outside what the field holds.
export type TimelineLevel = 'days' | 'months' | 'quarters' | 'years';

export interface Period {
  label: string;
  start: string;
  end: string;
}

// More periods than this are not drawn as buttons; the date inputs still choose any range.
export const MAX_PERIODS = 240;

const iso = (y: number, m: number, d: number): string => `${String(y).padStart(4, '0')}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`;
const parts = (date: string): [number, number, number] | null => {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : null;
};
const lastDay = (y: number, m: number): number => new Date(Date.UTC(y, m, 0)).getUTCDate();

export function timelinePeriods(first: string, last: string, level: TimelineLevel): Period[] {
  const a = parts(first);
  const b = parts(last);
  if (!a || !b || first > last) return [];
  const out: Period[] = [];
  const clamp = (start: string, end: string): Period | null => {
    const s = start < first ? first : start;
    const e = end > last ? last : end;
    return s <= e ? { label: '', start: s, end: e } : null;
  };
  if (level === 'days') {
    const t = Date.UTC(a[0], a[1] - 1, a[2]);
    const u = Date.UTC(b[0], b[1] - 1, b[2]);
    for (let day = t; day <= u && out.length <= MAX_PERIODS; day += 86400000) {
      const d = new Date(day);
      const text = iso(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate());
      out.push({ label: text, start: text, end: text });
    }
    return out.length > MAX_PERIODS ? [] : out;
  }
  const step = level === 'years' ? 12 : level === 'quarters' ? 3 : 1;
  let y = a[0];
  let m = Math.floor((a[1] - 1) / step) * step + 1;
  if (level === 'years') m = 1;
  while (iso(y, m, 1) <= last && out.length <= MAX_PERIODS) {
    const endMonth = m + step - 1;
    const period = clamp(iso(y, m, 1), iso(y, endMonth, lastDay(y, endMonth)));
    if (period) {
      period.label = level === 'years' ? String(y) : level === 'quarters' ? `Q${(m - 1) / 3 + 1} ${y}` : `${iso(y, m, 1).slice(0, 7)}`;
      out.push(period);
    }
    m += step;
    if (m > 12) {
      m -= 12;
      y += 1;
    }
  }
  return out.length > MAX_PERIODS ? [] : out;
}

// A click on a period: that period alone, or with Shift the run from the current start to it.
export function chosenRange(current: { start: string; end: string }, period: Period, extend: boolean): { start: string; end: string } {
  if (!extend || !current.start) return { start: period.start, end: period.end };
  return period.start < current.start ? { start: period.start, end: current.end || period.end } : { start: current.start, end: period.end };
}
