// The ribbon's command icons and group keys, shared by every product of the family.

export interface RibbonCommand {
  readonly icon: string;
  readonly group: string;
}

const entries: [string, string, string][] = [
  ['paste', 'clipboard-paste', 'clipboard'],
  ['cut', 'scissors', 'clipboard'],
  ['copy', 'copy', 'clipboard'],
  ['formatPainter', 'paint-roller', 'clipboard'],
  ['undo', 'undo-2', 'history'],
  ['redo', 'redo-2', 'history'],
  ['history', 'history', 'history'],
  ['search', 'search', 'editing'],
  ['find', 'search', 'editing'],
  ['replace', 'arrow-right-left', 'editing'],
  ['goTo', 'panel-top', 'editing'],
  ['selectAll', 'mouse-pointer-2', 'editing'],
  ['fontSizeIncrease', 'a-arrow-up', 'font'],
  ['fontSizeDecrease', 'a-arrow-down', 'font'],
  ['changeCase', 'case-sensitive', 'font'],
  ['bold', 'bold', 'font'],
  ['italic', 'italic', 'font'],
  ['underline', 'underline', 'font'],
  ['strikethrough', 'strikethrough', 'font'],
  ['subscript', 'subscript', 'font'],
  ['superscript', 'superscript', 'font'],
  ['clearFormatting', 'remove-formatting', 'font'],
  ['textColor', 'type', 'font'],
  ['highlight', 'highlighter', 'font'],
  ['fillColor', 'paint-bucket', 'font'],
  ['borders', 'square', 'font'],
  ['alignLeft', 'align-left', ''],
  ['alignCenter', 'align-center', ''],
  ['alignRight', 'align-right', ''],
  ['justify', 'align-justify', ''],
  ['lineSpacing', 'list-chevrons-up-down', ''],
  ['bullets', 'list', ''],
  ['numbering', 'list-ordered', ''],
  ['decreaseIndent', 'list-indent-decrease', ''],
  ['increaseIndent', 'list-indent-increase', ''],
  ['link', 'link', 'links'],
  ['image', 'image', 'illustrations'],
  ['chart', 'chart-column', 'illustrations'],
  ['shape', 'shapes', 'illustrations'],
  ['connector', 'cable', 'illustrations'],
  ['table', 'table-2', 'tables'],
  ['textFrame', 'square-dashed-text', 'text'],
  ['symbol', 'omega', 'symbols'],
  ['formula', 'sigma', 'symbols'],
  ['crop', 'crop', 'image'],
  ['replaceImage', 'replace', 'image'],
  ['shapeStyle', 'brush', 'fill'],
  ['fill', 'paint-bucket', 'fill'],
  ['lineColor', 'brush', 'line'],
  ['group', 'group', 'objects'],
  ['ungroup', 'ungroup', 'objects'],
  ['bringFront', 'layers-arrow-up', 'arrange'],
  ['bringForward', 'layer-arrow-up', 'arrange'],
  ['sendBackward', 'layer-arrow-down', 'arrange'],
  ['sendBack', 'layers-arrow-down', 'arrange'],
  ['rotateLeft', 'rotate-ccw', 'rotate'],
  ['rotateRight', 'rotate-cw', 'rotate'],
  ['flipHorizontal', 'flip-horizontal-2', 'transform'],
  ['flipVertical', 'flip-vertical-2', 'transform'],
];

export const RIBBON_COMMANDS: Readonly<Record<string, RibbonCommand>> = Object.fromEntries(entries.map(([name, icon, group]) => [name, { icon, group }]));

export const RIBBON_GROUPS: Readonly<Record<string, readonly string[]>> = {
  history: ['history'],
  clipboard: ['clipboard', 'edit'],
  font: ['font', 'character'],
  paragraph: ['paragraph'],
  list: ['list'],
  alignment: ['alignment'],
  editing: ['editing'],
  tables: ['tables', 'table'],
  illustrations: ['illustrations', 'media', 'shapes', 'shape', 'content'],
  links: ['links', 'link'],
  text: ['text'],
  symbols: ['symbols', 'symbol'],
  fill: ['fill'],
  line: ['line', 'color'],
  corners: ['corners'],
  arrange: ['arrange'],
  rotate: ['rotate'],
  transform: ['transform'],
  objects: ['objects', 'object'],
  image: ['image', 'picture'],
  size: ['size'],
};

const lettersOnly = (text: string): string => text.toLowerCase().replace(/[^\p{L}]/gu, '');

// A group's canonical key: its own key when it is one, else its label matched against the aliases.
export function canonicalGroupKey(key: string | null | undefined, label: string | null | undefined): string {
  for (const candidate of [key, label]) {
    const text = lettersOnly(candidate ?? '');
    if (!text) continue;
    for (const [group, aliases] of Object.entries(RIBBON_GROUPS)) if (group === text || aliases.includes(text)) return group;
  }
  return lettersOnly(key ?? '') || lettersOnly(label ?? '');
}

export const FONT_SIZES: readonly number[] = [8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 48, 72];

export const DESIGN_METRICS = {
  ribbonTabFont: 12,
  buttonFont: 10,
  groupLabelFont: 10,
  icon: 22,
  primaryIcon: 26,
  smallIcon: 14,
  compactIcon: 15,
  buttonRadius: 5,
  controlRadius: 4,
  controlHeight: 27,
  fontGroupWidth: 300,
  fontFamilyBox: 132,
  fontSizeBox: 56,
  fontCommand: 26,
  dropdownCaret: 10,
  dropdownCaretGap: 4,
  dialogWidth: 480,
  dialogRadius: 9,
  dialogControlRadius: 5,
  dialogButtonHeight: 30,
  aboutWidth: 460,
  aboutIcon: 88,
} as const;
