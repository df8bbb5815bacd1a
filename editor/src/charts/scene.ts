// The scene of a chart at a size: pure and deterministic, the same for the sheet, the dialog
// preview, printing and the vector form.
import { categoryCount, categoryScene } from './category-scene';
import { applyPointLabelOverrides, layoutChartDataLabels } from './labels';
import { pieScene, radarScene } from './round-scene';
import type { ChartSpec, Scene } from './types';
import { comboScene, scatterScene } from './xy-scene';

// Beyond this many categories, bars and columns are drawn from groups of neighbouring
// categories (their mean), and the chart says so.
export const MAX_DRAWN_CATEGORIES = 1000;

export interface Thinning {
  spec: ChartSpec;
  // Categories per group, 1 when nothing was grouped.
  group: number;
  total: number;
}

// Lines and areas thin themselves per pixel column without changing the picture; other
// category charts group categories.
export function thinCategories(spec: ChartSpec): Thinning {
  const total = categoryCount(spec);
  const grouped = spec.type === 'column' || spec.type === 'bar' || spec.type === 'combo' || (spec.type === 'area' && spec.stackMode !== 'none');
  if (!grouped || total <= MAX_DRAWN_CATEGORIES) return { spec, group: 1, total };
  const group = Math.ceil(total / MAX_DRAWN_CATEGORIES);
  const groups = Math.ceil(total / group);
  const categories: string[] = [];
  for (let g = 0; g < groups; g++) categories.push(spec.categories[g * group] ?? String(g * group + 1));
  const series = spec.series.map((s) => {
    const values: (number | null)[] = [];
    for (let g = 0; g < groups; g++) {
      let sum = 0;
      let count = 0;
      for (let i = g * group; i < Math.min(total, (g + 1) * group); i++) {
        const v = s.values[i];
        if (typeof v === 'number') {
          sum += v;
          count++;
        }
      }
      values.push(count > 0 ? sum / count : null);
    }
    return { ...s, values };
  });
  return { spec: { ...spec, categories, series, pointLabelOverrides: {} }, group, total };
}

export interface SceneOptions {
  // Text for a grouped chart: receives the group size and the category count.
  groupedNotice?: (group: number, total: number) => string;
}

export function chartScene(input: ChartSpec, width: number, height: number, options: SceneOptions = {}): Scene {
  const w = Math.max(1, Math.round(width));
  const h = Math.max(1, Math.round(height));
  const { spec, group, total } = thinCategories(input);
  let scene: Scene;
  switch (spec.type) {
    case 'pie':
    case 'doughnut':
      scene = pieScene(spec, w, h);
      break;
    case 'radar':
      scene = radarScene(spec, w, h);
      break;
    case 'scatter':
      scene = scatterScene(spec, w, h);
      break;
    case 'combo':
      scene = comboScene(spec, w, h);
      break;
    default:
      scene = categoryScene(spec, w, h);
  }
  if (group > 1) {
    scene.notice = options.groupedNotice
      ? options.groupedNotice(group, total)
      : `${total.toLocaleString('en-US')} categories: each bar shows the mean of ${group}`;
  }
  applyPointLabelOverrides(scene, spec.pointLabelOverrides);
  layoutChartDataLabels(scene, { fontSize: spec.labelFont.size });
  return scene;
}
