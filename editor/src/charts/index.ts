// The chart component's drawing side: scenes from a chart record and its data, painted on a
// canvas or built as an accessible vector graphic.
export { chartScene, MAX_DRAWN_CATEGORIES } from './scene';
export { chartSpec, labelModeOf, CANONICAL, type ChartData } from './spec';
export { paintChartCanvas, paintScene, LIGHT_COLORS, type PaintColors } from './paint-canvas';
export { renderSceneSvg } from './paint-svg';
export { CHART_TYPES, type ChartType, type Scene } from './types';
