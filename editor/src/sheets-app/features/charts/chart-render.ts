// Scenes of worksheet charts for the editor: the chart record with its data from the cache, the
// style palette from the chart service and the interface locale.
import { chartScene, chartSpec, type ChartData, type Scene } from '../../../charts/index';
import type { ChartsService } from '../../../engine/charts';
import type { JsonRecord } from '../../../engine/workbook-model';
import { textLanguage, tf, t } from '../../../ui/texts';

const palettes = new Map<number, string[]>();

export function chartsService(win: Window): ChartsService | null {
  const service: unknown = Reflect.get(win, 'TavroCharts');
  return typeof service === 'object' && service !== null ? (service as ChartsService) : null;
}

export function stylePalette(charts: ChartsService | null, style: unknown): string[] {
  const id = typeof style === 'number' && Number.isFinite(style) ? Math.min(48, Math.max(1, Math.round(style))) : 10;
  let palette = palettes.get(id);
  if (!palette) {
    palette = charts ? charts.chartStylePalette(id) : ['#13875a', '#3178b5', '#d98324', '#c64e5b', '#7c5cc4', '#2497a8', '#8b6f47', '#65758b'];
    palettes.set(id, palette);
  }
  return palette;
}

export function uiLocale(): string {
  const language = textLanguage();
  return language === 'hr' ? 'hr-HR' : language === 'sl' ? 'sl-SI' : 'en-US';
}

export function typeName(type: unknown): string {
  const names: Record<string, string> = {
    column: t('charts.type.column', 'Column'),
    bar: t('charts.type.bar', 'Bar'),
    line: t('charts.type.line', 'Line'),
    pie: t('charts.type.pie', 'Pie'),
    area: t('charts.type.area', 'Area'),
    doughnut: t('charts.type.doughnut', 'Doughnut'),
    scatter: t('charts.type.scatter', 'Scatter'),
    combo: t('charts.type.combo', 'Combo'),
    radar: t('charts.type.radar', 'Radar'),
  };
  return names[String(type)] ?? names['column'] ?? 'Column';
}

export function sceneFor(charts: ChartsService | null, chart: JsonRecord, data: ChartData | null, width: number, height: number): Scene {
  const spec = chartSpec(chart, data ?? { categories: [], series: [] }, stylePalette(charts, chart['chartStyleId']), uiLocale());
  return chartScene(spec, width, height, {
    groupedNotice: (group, total) => tf('charts.grouped', { total: total.toLocaleString(uiLocale()), group }, '{total} categories: each bar shows the mean of {group}'),
  });
}

export function accessibleName(charts: ChartsService | null, chart: JsonRecord, data: ChartData | null): { label: string; description: string } {
  const typeLabel = typeName(chart['type']);
  if (!charts) return { label: `${typeLabel} ${t('charts.chartWord', 'chart')}`, description: '' };
  try {
    const meta = charts.chartAccessibilityMetadata(chart, data, { typeLabel, chartWord: t('charts.chartWord', 'chart') });
    return { label: meta.ariaLabel, description: meta.description };
  } catch {
    return { label: `${typeLabel} ${t('charts.chartWord', 'chart')}`, description: '' };
  }
}
