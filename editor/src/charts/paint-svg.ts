// The vector form of a scene, built from DOM nodes: every text is a text node, so names from a
// workbook are never read as markup.
import { AREA_OPACITY, DASHES, LIGHT_COLORS, POINT_RADIUS, RADAR_OPACITY, type PaintColors } from './paint-canvas';
import type { AxisScene, Point, Scene, TextItem } from './types';

const NS = 'http://www.w3.org/2000/svg';

export interface SvgOptions {
  label: string;
  description: string;
  colors?: PaintColors;
  preserveAspectRatio?: string;
}

function n(value: number): string {
  return String(Math.round(value * 100) / 100);
}

function points(list: readonly Point[]): string {
  return list.map((p) => `${n(p.x)},${n(p.y)}`).join(' ');
}

export function renderSceneSvg(doc: Document, scene: Scene, options: SvgOptions): SVGSVGElement {
  const colors = options.colors ?? LIGHT_COLORS;
  const el = <K extends keyof SVGElementTagNameMap>(name: K, attrs: Record<string, string | number>, parent: Element): SVGElementTagNameMap[K] => {
    const node = doc.createElementNS(NS, name);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, typeof v === 'number' ? n(v) : v);
    parent.append(node);
    return node;
  };
  const w = Math.max(80, scene.width);
  const h = Math.max(60, scene.height);
  const svg = doc.createElementNS(NS, 'svg');
  svg.setAttribute('xmlns', NS);
  svg.setAttribute('width', n(w));
  svg.setAttribute('height', n(h));
  svg.setAttribute('viewBox', `0 0 ${n(w)} ${n(h)}`);
  svg.setAttribute('preserveAspectRatio', options.preserveAspectRatio ?? 'xMidYMid meet');
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', options.label);
  const title = el('title', {}, svg);
  title.textContent = options.label;
  const desc = el('desc', {}, svg);
  desc.textContent = options.description;
  const text = (item: TextItem, parent: Element, color = item.font.color, bold = item.font.bold): void => {
    if (item.visible === false || !item.text) return;
    const attrs: Record<string, string | number> = {
      x: item.x,
      y: item.y,
      'text-anchor': item.anchor,
      'dominant-baseline': 'central',
      fill: color,
      'font-family': item.font.family,
      'font-size': item.font.size,
      'font-weight': bold ? 700 : 400,
    };
    if (item.font.italic) attrs['font-style'] = 'italic';
    if (item.rotate) attrs['transform'] = `rotate(${item.rotate} ${n(item.x)} ${n(item.y)})`;
    if (item.font.underline) attrs['text-decoration'] = 'underline';
    el('text', attrs, parent).textContent = item.text;
  };
  const bw = scene.borderWidth;
  el(
    'rect',
    {
      x: bw / 2,
      y: bw / 2,
      width: Math.max(0, w - bw),
      height: Math.max(0, h - bw),
      rx: scene.borderRadius,
      fill: scene.background === 'transparent' ? 'none' : scene.background,
      stroke: bw > 0 ? scene.borderColor : 'none',
      'stroke-width': bw,
    },
    svg,
  );
  if (scene.title) text(scene.title, svg);
  const plot = scene.plot;
  const axis = (a: AxisScene): void => {
    const g = el('g', { class: `axis axis-${a.side}` }, svg);
    const horizontal = a.orientation === 'horizontal';
    if (a.grid) {
      const d = a.ticks.map((t) => (horizontal ? `M${n(t.at)} ${n(plot.y)}V${n(plot.y + plot.h)}` : `M${n(plot.x)} ${n(t.at)}H${n(plot.x + plot.w)}`)).join('');
      if (d) el('path', { d, stroke: colors.grid, 'stroke-width': 1, fill: 'none' }, g);
    }
    const out = a.side === 'left' || a.side === 'top' ? -1 : 1;
    const tick = (at: number, length: number): string => {
      if (length === 0) return '';
      const from = a.cross ? a.edge - length * out : a.edge;
      const to = a.edge + length * out;
      return horizontal ? `M${n(at)} ${n(from)}V${n(to)}` : `M${n(from)} ${n(at)}H${n(to)}`;
    };
    const major = a.ticks.map((t) => tick(t.at, a.tickLength)).join('');
    if (major) el('path', { d: major, stroke: colors.axis, 'stroke-width': 1, fill: 'none' }, g);
    const minor = a.minor.map((at) => tick(at, a.tickLength / 2)).join('');
    if (minor) el('path', { d: minor, stroke: colors.axis, 'stroke-width': 0.7, fill: 'none' }, g);
    for (const t of a.ticks) if (t.label) text(t.label, g);
  };
  scene.axes.forEach(axis);
  if (scene.pie) {
    const { cx, cy, r, inner } = scene.pie;
    const g = el('g', { class: 'slices' }, svg);
    const at = (radius: number, angle: number): string => `${n(cx + radius * Math.sin(angle))} ${n(cy - radius * Math.cos(angle))}`;
    for (const slice of scene.pie.slices) {
      const large = slice.end - slice.start > Math.PI ? 1 : 0;
      const full = slice.end - slice.start >= Math.PI * 2 - 1e-9;
      const d = full
        ? `M${n(cx)} ${n(cy - r)}A${n(r)} ${n(r)} 0 1 1 ${n(cx - 0.01)} ${n(cy - r)}Z`
        : `M${n(cx)} ${n(cy)}L${at(r, slice.start)}A${n(r)} ${n(r)} 0 ${large} 1 ${at(r, slice.end)}Z`;
      el('path', { d, fill: slice.color, stroke: scene.background === 'transparent' ? 'none' : scene.background, 'stroke-width': 1 }, g);
    }
    if (inner > 0) el('circle', { cx, cy, r: inner, fill: scene.background === 'transparent' ? '#ffffff' : scene.background }, g);
  }
  if (scene.radar) {
    const { cx, cy, spokes } = scene.radar;
    const g = el('g', { class: 'radar' }, svg);
    const count = spokes.length;
    for (const ring of scene.radar.rings) {
      const ringPoints: Point[] = [];
      for (let i = 0; i < count; i++) {
        const a = (i / count) * Math.PI * 2;
        ringPoints.push({ x: cx + ring.r * Math.sin(a), y: cy - ring.r * Math.cos(a) });
      }
      el('polygon', { points: points(ringPoints), fill: 'none', stroke: colors.grid, 'stroke-width': 1 }, g);
    }
    el('path', { d: spokes.map((s) => `M${n(cx)} ${n(cy)}L${n(s.to.x)} ${n(s.to.y)}`).join(''), stroke: colors.grid, 'stroke-width': 1, fill: 'none' }, g);
    for (const ring of scene.radar.rings) text(ring.label, g);
    for (const s of spokes) text(s.label, g, colors.muted);
    for (const p of scene.radar.polygons) {
      if (p.points.length === 0) continue;
      el('polygon', { points: points(p.points), fill: p.color, 'fill-opacity': RADAR_OPACITY, stroke: p.color, 'stroke-width': 2, 'stroke-linejoin': 'round' }, g);
    }
  }
  if (scene.axes.length > 0 && scene.type !== 'scatter') {
    const valueAxis = scene.axes[0] as AxisScene;
    const categoryLine = scene.type === 'bar' || scene.categories.length > 0;
    let d = '';
    if (scene.type === 'bar' ? categoryLine : valueAxis.showLine) d += `M${n(plot.x)} ${n(plot.y)}V${n(plot.y + plot.h)}`;
    if (scene.type === 'bar' ? valueAxis.showLine : categoryLine) d += `M${n(plot.x)} ${n(plot.y + plot.h)}H${n(plot.x + plot.w)}`;
    if (scene.axes.some((a) => a.side === 'right')) d += `M${n(plot.x + plot.w)} ${n(plot.y)}V${n(plot.y + plot.h)}`;
    if (d) el('path', { d, stroke: colors.axis, 'stroke-width': 1, fill: 'none' }, svg);
  } else if (scene.type === 'scatter' && scene.axes.length > 0) {
    el('rect', { x: plot.x, y: plot.y, width: plot.w, height: plot.h, fill: 'none', stroke: colors.grid }, svg);
  }
  const cats = el('g', { class: 'categories' }, svg);
  for (const c of scene.categories) text(c, cats);
  for (const s of scene.series) {
    const g = el('g', { class: `series series-${s.kind}` }, svg);
    el('title', {}, g).textContent = s.name;
    for (const r of s.rects) el('rect', { x: r.x, y: r.y, width: r.w, height: r.h, rx: 1, fill: r.color ?? s.color }, g);
    for (const area of s.areas) if (area.length > 0) el('polygon', { points: points(area), fill: s.color, 'fill-opacity': AREA_OPACITY }, g);
    for (const run of s.runs) {
      const attrs: Record<string, string | number> = { points: points(run), fill: 'none', stroke: s.color, 'stroke-width': s.lineWidth, 'stroke-linejoin': 'round', 'stroke-linecap': 'round' };
      const dash = DASHES[s.lineStyle] ?? [];
      if (dash.length > 0) attrs['stroke-dasharray'] = dash.join(' ');
      el('polyline', attrs, g);
    }
    if (s.marker !== 'none' || s.kind === 'scatter') {
      for (const p of s.markers) {
        if (s.marker === 'square') el('rect', { x: p.x - 2.7, y: p.y - 2.7, width: 5.4, height: 5.4, fill: s.color }, g);
        else el('circle', { cx: p.x, cy: p.y, r: POINT_RADIUS, fill: s.color }, g);
      }
    }
    if (s.trendline.length > 1) {
      el('polyline', { points: points(s.trendline), fill: 'none', stroke: s.color, 'stroke-width': Math.max(1, Math.min(3, 0.8 * s.lineWidth)), 'stroke-dasharray': '6 4', 'stroke-opacity': 0.8 }, g);
    }
  }
  const labelGroup = el('g', { class: 'labels' }, svg);
  for (const label of [...scene.series.flatMap((s) => s.labels), ...scene.pieLabels]) {
    if (!label.visible || !label.text) continue;
    text({ text: label.text, x: label.x, y: label.y, anchor: 'middle', font: scene.labelFont }, labelGroup, label.inside ? '#ffffff' : scene.labelFont.color, label.inside || scene.labelFont.bold);
  }
  for (const t of scene.axisTitles) text(t, svg);
  const legend = el('g', { class: 'legend' }, svg);
  for (const entry of scene.legend) {
    if (entry.color) el('rect', { x: entry.swatch.x, y: entry.swatch.y, width: entry.swatch.w, height: entry.swatch.h, rx: 1, fill: entry.color }, legend);
    text(entry.text, legend);
  }
  if (scene.message) text({ text: scene.message, x: plot.x + plot.w / 2, y: plot.y + plot.h / 2, anchor: 'middle', font: { ...scene.labelFont, size: 11, color: colors.muted } }, svg);
  if (scene.notice) text({ text: scene.notice, x: w - 8, y: h - 8, anchor: 'end', font: { ...scene.labelFont, size: 9, color: colors.muted } }, svg);
  return svg;
}
