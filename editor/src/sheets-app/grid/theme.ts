// Colours of the grid, read from the page's style variables (so the theme switch and a light
// sheet in dark mode need no code here); the light palette fills in any variable not set.

export interface GridTheme {
  panel: string;
  text: string;
  muted: string;
  grid: string;
  header: string;
  headerActive: string;
  lineStrong: string;
  selection: string;
  selectionFill: string;
}

export const LIGHT_THEME: GridTheme = Object.freeze({
  panel: '#fff',
  text: '#17202a',
  muted: '#65716b',
  grid: '#dfe4e2',
  header: '#f3f5f4',
  headerActive: '#daf4ed',
  lineStrong: '#b9c4bf',
  selection: '#027d6b',
  selectionFill: 'rgba(2,125,107,0.08)',
});

const VARIABLES: [keyof GridTheme, string][] = [
  ['panel', '--grid-panel'],
  ['text', '--grid-text'],
  ['muted', '--grid-muted'],
  ['grid', '--grid-line'],
  ['header', '--grid-header'],
  ['headerActive', '--grid-header-active'],
  ['lineStrong', '--grid-line-strong'],
  ['selection', '--grid-selection'],
  ['selectionFill', '--grid-selection-fill'],
];

export function readTheme(element: Element): GridTheme {
  const view = element.ownerDocument.defaultView;
  if (!view) return LIGHT_THEME;
  const style = view.getComputedStyle(element);
  const theme = { ...LIGHT_THEME };
  for (const [key, name] of VARIABLES) {
    const value = style.getPropertyValue(name).trim();
    if (value) theme[key] = value;
  }
  return theme;
}
