// The icon service: outline drawings of the Lucide set (ISC licence), bundled with the editor.
// Only the icons named here are in the bundle; an unknown name draws the square.
import arrowLeftRight from 'lucide-static/icons/arrow-left-right.svg';
import check from 'lucide-static/icons/check.svg';
import chevronDown from 'lucide-static/icons/chevron-down.svg';
import chevronRight from 'lucide-static/icons/chevron-right.svg';
import circleX from 'lucide-static/icons/circle-x.svg';
import ellipsis from 'lucide-static/icons/ellipsis.svg';
import filePen from 'lucide-static/icons/file-pen.svg';
import filePlus from 'lucide-static/icons/file-plus.svg';
import folderOpen from 'lucide-static/icons/folder-open.svg';
import info from 'lucide-static/icons/info.svg';
import pipette from 'lucide-static/icons/pipette.svg';
import redo2 from 'lucide-static/icons/redo-2.svg';
import saveAll from 'lucide-static/icons/save-all.svg';
import save from 'lucide-static/icons/save.svg';
import square from 'lucide-static/icons/square.svg';
import undo2 from 'lucide-static/icons/undo-2.svg';
import x from 'lucide-static/icons/x.svg';

type Drawing = readonly (readonly [string, Readonly<Record<string, string>>])[];

const SVG_NS = 'http://www.w3.org/2000/svg';
const DRAWINGS: ReadonlyMap<string, Drawing> = new Map<string, Drawing>([
  ['arrow-left-right', arrowLeftRight],
  ['check', check],
  ['chevron-down', chevronDown],
  ['chevron-right', chevronRight],
  ['circle-x', circleX],
  ['ellipsis', ellipsis],
  ['file-pen', filePen],
  ['file-plus', filePlus],
  ['folder-open', folderOpen],
  ['info', info],
  ['pipette', pipette],
  ['redo-2', redo2],
  ['save', save],
  ['save-all', saveAll],
  ['square', square],
  ['undo-2', undo2],
  ['x', x],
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
