// The icon service: outline drawings of the Lucide set (ISC licence), bundled with the editor.
// Only the icons named here are in the bundle (the editor's own and the ribbon command table's);
// an unknown name draws the square.
import aArrowDown from 'lucide-static/icons/a-arrow-down.svg';
import aArrowUp from 'lucide-static/icons/a-arrow-up.svg';
import arrowLeftRight from 'lucide-static/icons/arrow-left-right.svg';
import arrowRightLeft from 'lucide-static/icons/arrow-right-left.svg';
import brushIcon from 'lucide-static/icons/brush.svg';
import cableIcon from 'lucide-static/icons/cable.svg';
import caseSensitive from 'lucide-static/icons/case-sensitive.svg';
import chartColumn from 'lucide-static/icons/chart-column.svg';
import check from 'lucide-static/icons/check.svg';
import chevronDown from 'lucide-static/icons/chevron-down.svg';
import chevronRight from 'lucide-static/icons/chevron-right.svg';
import circleX from 'lucide-static/icons/circle-x.svg';
import clipboardPaste from 'lucide-static/icons/clipboard-paste.svg';
import copyIcon from 'lucide-static/icons/copy.svg';
import cropIcon from 'lucide-static/icons/crop.svg';
import ellipsis from 'lucide-static/icons/ellipsis.svg';
import filePen from 'lucide-static/icons/file-pen.svg';
import filePlus from 'lucide-static/icons/file-plus.svg';
import folderOpen from 'lucide-static/icons/folder-open.svg';
import groupIcon from 'lucide-static/icons/group.svg';
import highlighterIcon from 'lucide-static/icons/highlighter.svg';
import imageIcon from 'lucide-static/icons/image.svg';
import info from 'lucide-static/icons/info.svg';
import italicIcon from 'lucide-static/icons/italic.svg';
import layerArrowDown from 'lucide-static/icons/layer-arrow-down.svg';
import layerArrowUp from 'lucide-static/icons/layer-arrow-up.svg';
import layersArrowDown from 'lucide-static/icons/layers-arrow-down.svg';
import layersArrowUp from 'lucide-static/icons/layers-arrow-up.svg';
import linkIcon from 'lucide-static/icons/link.svg';
import listIcon from 'lucide-static/icons/list.svg';
import listChevronsUpDown from 'lucide-static/icons/list-chevrons-up-down.svg';
import listIndentDecrease from 'lucide-static/icons/list-indent-decrease.svg';
import listIndentIncrease from 'lucide-static/icons/list-indent-increase.svg';
import listOrdered from 'lucide-static/icons/list-ordered.svg';
import mousePointer2 from 'lucide-static/icons/mouse-pointer-2.svg';
import omegaIcon from 'lucide-static/icons/omega.svg';
import paintBucket from 'lucide-static/icons/paint-bucket.svg';
import listChecks from 'lucide-static/icons/list-checks.svg';
import listX from 'lucide-static/icons/list-x.svg';
import paintRoller from 'lucide-static/icons/paint-roller.svg';
import panelTop from 'lucide-static/icons/panel-top.svg';
import pipette from 'lucide-static/icons/pipette.svg';
import redo2 from 'lucide-static/icons/redo-2.svg';
import removeFormatting from 'lucide-static/icons/remove-formatting.svg';
import replaceIcon from 'lucide-static/icons/replace.svg';
import rotateCcw from 'lucide-static/icons/rotate-ccw.svg';
import rotateCw from 'lucide-static/icons/rotate-cw.svg';
import save from 'lucide-static/icons/save.svg';
import saveAll from 'lucide-static/icons/save-all.svg';
import scissorsIcon from 'lucide-static/icons/scissors.svg';
import searchIcon from 'lucide-static/icons/search.svg';
import shapesIcon from 'lucide-static/icons/shapes.svg';
import sigmaIcon from 'lucide-static/icons/sigma.svg';
import square from 'lucide-static/icons/square.svg';
import squareDashedText from 'lucide-static/icons/square-dashed-text.svg';
import strikethroughIcon from 'lucide-static/icons/strikethrough.svg';
import subscriptIcon from 'lucide-static/icons/subscript.svg';
import superscriptIcon from 'lucide-static/icons/superscript.svg';
import table2 from 'lucide-static/icons/table-2.svg';
import typeIcon from 'lucide-static/icons/type.svg';
import underlineIcon from 'lucide-static/icons/underline.svg';
import undo2 from 'lucide-static/icons/undo-2.svg';
import ungroupIcon from 'lucide-static/icons/ungroup.svg';
import x from 'lucide-static/icons/x.svg';
import { FAMILY_DRAWINGS } from './icons-families';
import { PRINT_DRAWINGS } from './icons-print';
import { HELP_DRAWINGS } from './icons-help';
import { RIBBON_DRAWINGS } from './icons-ribbon';
// Charts and sparklines.
import chartsIconChartNoAxesCombined from 'lucide-static/icons/chart-no-axes-combined.svg';
import chartsIconActivity from 'lucide-static/icons/activity.svg';
import chartsIconPlus from 'lucide-static/icons/plus.svg';
import chartsIconPencil from 'lucide-static/icons/pencil.svg';
import chartsIconTrash from 'lucide-static/icons/trash.svg';

type Drawing = readonly (readonly [string, Readonly<Record<string, string>>])[];

const SVG_NS = 'http://www.w3.org/2000/svg';
const DRAWINGS: ReadonlyMap<string, Drawing> = new Map<string, Drawing>([
  ['a-arrow-down', aArrowDown],
  ['a-arrow-up', aArrowUp],
  ['arrow-left-right', arrowLeftRight],
  ['arrow-right-left', arrowRightLeft],
  ['brush', brushIcon],
  ['cable', cableIcon],
  ['case-sensitive', caseSensitive],
  ['chart-column', chartColumn],
  ['check', check],
  ['chevron-down', chevronDown],
  ['chevron-right', chevronRight],
  ['circle-x', circleX],
  ['clipboard-paste', clipboardPaste],
  ['copy', copyIcon],
  ['crop', cropIcon],
  ['ellipsis', ellipsis],
  ['file-pen', filePen],
  ['file-plus', filePlus],
  ['folder-open', folderOpen],
  ['group', groupIcon],
  ['highlighter', highlighterIcon],
  ['image', imageIcon],
  ['info', info],
  ['italic', italicIcon],
  ['layer-arrow-down', layerArrowDown],
  ['layer-arrow-up', layerArrowUp],
  ['layers-arrow-down', layersArrowDown],
  ['layers-arrow-up', layersArrowUp],
  ['link', linkIcon],
  ['list', listIcon],
  ['list-chevrons-up-down', listChevronsUpDown],
  ['list-indent-decrease', listIndentDecrease],
  ['list-indent-increase', listIndentIncrease],
  ['list-ordered', listOrdered],
  ['mouse-pointer-2', mousePointer2],
  ['omega', omegaIcon],
  ['paint-bucket', paintBucket],
  ['list-checks', listChecks],
  ['list-x', listX],
  ['paint-roller', paintRoller],
  ['panel-top', panelTop],
  ['pipette', pipette],
  ['redo-2', redo2],
  ['remove-formatting', removeFormatting],
  ['replace', replaceIcon],
  ['rotate-ccw', rotateCcw],
  ['rotate-cw', rotateCw],
  ['save', save],
  ['save-all', saveAll],
  ['scissors', scissorsIcon],
  ['search', searchIcon],
  ['shapes', shapesIcon],
  ['sigma', sigmaIcon],
  ['square', square],
  ['square-dashed-text', squareDashedText],
  ['strikethrough', strikethroughIcon],
  ['subscript', subscriptIcon],
  ['superscript', superscriptIcon],
  ['table-2', table2],
  ['type', typeIcon],
  ['underline', underlineIcon],
  ['undo-2', undo2],
  ['ungroup', ungroupIcon],
  ['x', x],
  ...RIBBON_DRAWINGS,
  ...FAMILY_DRAWINGS,
  ...PRINT_DRAWINGS,
  ...HELP_DRAWINGS,
  ['chart-no-axes-combined', chartsIconChartNoAxesCombined],
  ['activity', chartsIconActivity],
  ['plus', chartsIconPlus],
  ['pencil', chartsIconPencil],
  ['trash', chartsIconTrash],
]);
const FALLBACK = 'square';
// Only these elements and attributes make up an outline drawing; anything else is dropped.
const ELEMENTS = new Set(['path', 'circle', 'rect', 'line', 'polyline', 'polygon', 'ellipse']);
const ATTRIBUTES = /^(d|cx|cy|r|rx|ry|x|y|x1|x2|y1|y2|width|height|points)$/;

export interface IconService {
  svg(name: string, className?: string): SVGSVGElement;
  hydrate(scope: ParentNode): number;
  has(name: string): boolean;
}

export function createIconService(doc: Document): IconService {
  const svg = (name: string, className = ''): SVGSVGElement => {
    const drawing = DRAWINGS.get(name) ?? DRAWINGS.get(FALLBACK) ?? [];
    const root = doc.createElementNS(SVG_NS, 'svg');
    const attributes: Record<string, string> = {
      viewBox: '0 0 24 24',
      width: '24',
      height: '24',
      fill: 'none',
      stroke: 'currentColor',
      'stroke-width': '2',
      'stroke-linecap': 'round',
      'stroke-linejoin': 'round',
      'aria-hidden': 'true',
      focusable: 'false',
      class: ['lucide-icon', ...className.split(/\s+/).filter(Boolean)].join(' '),
    };
    for (const [key, value] of Object.entries(attributes)) root.setAttribute(key, value);
    for (const [tag, attrs] of drawing) {
      if (!ELEMENTS.has(tag)) continue;
      const child = doc.createElementNS(SVG_NS, tag);
      for (const [key, value] of Object.entries(attrs)) if (ATTRIBUTES.test(key)) child.setAttribute(key, value);
      root.appendChild(child);
    }
    return root;
  };
  const hydrate = (scope: ParentNode): number => {
    let count = 0;
    for (const host of scope.querySelectorAll<HTMLElement>('[data-lucide]')) {
      const name = host.dataset['lucide'] ?? '';
      for (const old of host.querySelectorAll(':scope > svg.lucide-icon')) old.remove();
      host.prepend(svg(name));
      host.classList.add('lucide-host');
      if (DRAWINGS.has(name)) delete host.dataset['tavroIconFallback'];
      else host.dataset['tavroIconFallback'] = '1';
      count += 1;
    }
    return count;
  };
  return { svg, hydrate, has: (name) => DRAWINGS.has(name) };
}
