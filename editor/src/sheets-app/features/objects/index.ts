// Floating objects over the grid, the QR Code and Bar Code commands, cell hyperlinks and symbols
// on the Insert tab, arranging, grouping, rotating, cropping and fills on the Layout tab, and ink
// on the Draw tab.
import type { Feature, RibbonAction, SheetsApp } from '../feature';
import { openCodeDialog } from './code-dialog';
import type { ArrangeCommand } from './arrange';
import { pictureFill, showGradientPanel } from './fill-panel';
import { followCellLink, showHyperlinkDialog } from './hyperlink-dialog';
import { InkLayer, INK_WIDTHS, type InkTool } from './ink';
import { ShapeDrawTool } from './draw-tool';
import { arrangeSelected, showObjectLinkDialog, stackedItems, type InsertKind } from './object-insert';
import { ObjectLayer } from './object-layer';
import { groupOf } from './object-selection';
import {
  cropSelected,
  deleteSelected,
  duplicateSelected,
  editSelectedText,
  groupSelected,
  rotateSelected,
  selectedRecords as selectedOf,
  toggleLock,
  toggleRouting,
  ungroupSelected,
} from './object-actions';
import { QuickBar, type QuickCommand } from './quick-bar';
import { insertPicture } from './picture-insert';
import { showSymbolDialog } from './symbol-insert';
import './objects-texts';
import './tool-texts';

let layer: ObjectLayer | null = null;
let ink: InkLayer | null = null;
let drawTool: ShapeDrawTool | null = null;

// Shapes, lines and text boxes are drawn with the pointer.
const arm = (kind: InsertKind): void => {
  ink?.setTool('select');
  drawTool?.arm(kind);
};

const selectedIds = (): string[] => layer?.selection() ?? [];
const selectedRecords = () => selectedOf(layer);
// Fills go to unlocked shapes and text boxes.
const fillable = (): boolean => selectedRecords().some((o) => (o['type'] === 'shape' || o['type'] === 'text') && o['locked'] !== true);

const arrangeTab = (id: string, textKey: string, fallback: string, icon: string, run: (app: SheetsApp) => void, enabled?: (app: SheetsApp) => boolean): RibbonAction => ({
  id,
  tab: 'pageLayout',
  group: 'arrange',
  groupTextKey: 'objects.groupArrange',
  groupFallback: 'Arrange',
  textKey,
  fallback,
  icon,
  run,
  ...(enabled ? { enabled } : {}),
});

// Object selection is the layer's own; the stacking buttons stay usable while a sheet has two items.
const arrangeAction = (command: ArrangeCommand, id: string, textKey: string, fallback: string, icon: string): RibbonAction =>
  arrangeTab(id, textKey, fallback, icon, (app) => arrangeSelected(app, selectedIds(), command), (app) => stackedItems(app.session.model.sheetById(app.session.selection.sheetId)).length > 1);

// Insert ▸ Link edits the selected object's link, or the active cell's hyperlink.
function link(app: SheetsApp): void {
  if (layer?.selected) showObjectLinkDialog(app, layer.selected);
  else showHyperlinkDialog(app);
}

const inkAction = (tool: InkTool, textKey: string, fallback: string, icon: string): RibbonAction => ({
  id: `ink-${tool}`,
  tab: 'draw',
  group: 'ink',
  groupTextKey: 'ink.group',
  groupFallback: 'Ink',
  textKey,
  fallback,
  icon,
  run: () => {
    drawTool?.disarm();
    ink?.setTool(tool);
  },
  pressed: () => (ink?.tool ?? 'select') === tool,
});


export const objectsFeature: Feature = {
  id: 'objects',
  actions: [
    { id: 'insert-picture', tab: 'insert', group: 'pictures', groupTextKey: 'objects.groupPictures', groupFallback: 'Pictures', textKey: 'objects.insertPicture', fallback: 'Picture', icon: 'image', run: (app) => insertPicture(app) },
    { id: 'insert-qr', tab: 'insert', group: 'codes', groupTextKey: 'objects.groupCodes', groupFallback: 'Codes', textKey: 'objects.qrCode', fallback: 'QR Code', icon: 'qr-code', run: (app) => openCodeDialog(app, 'qr') },
    { id: 'insert-rectangle', tab: 'insert', group: 'shapes', groupTextKey: 'objects.groupShapes', groupFallback: 'Shapes', textKey: 'objects.rectangle', fallback: 'Rectangle', icon: 'square', run: () => arm('rectangle') },
    { id: 'insert-oval', tab: 'insert', group: 'shapes', textKey: 'objects.oval', fallback: 'Oval', icon: 'circle', run: () => arm('oval') },
    { id: 'insert-line', tab: 'insert', group: 'shapes', textKey: 'objects.line', fallback: 'Line', icon: 'minus', run: () => arm('line') },
    { id: 'insert-text-frame', tab: 'insert', group: 'shapes', textKey: 'objects.textFrame', fallback: 'Text Box', icon: 'square-dashed-text', run: () => arm('text') },
    { id: 'object-link', tab: 'insert', group: 'links', groupTextKey: 'objects.groupLinks', groupFallback: 'Links', textKey: 'objects.link', fallback: 'Link', icon: 'link', shortcut: 'Ctrl+K', run: (app) => link(app) },
    arrangeAction('front', 'arrange-front', 'objects.front', 'Bring to Front', 'layers-arrow-up'),
    arrangeAction('forward', 'arrange-forward', 'objects.forward', 'Bring Forward', 'layer-arrow-up'),
    arrangeAction('backward', 'arrange-backward', 'objects.backward', 'Send Backward', 'layer-arrow-down'),
    arrangeAction('back', 'arrange-back', 'objects.back', 'Send to Back', 'layers-arrow-down'),
    { id: 'insert-barcode', tab: 'insert', group: 'codes', textKey: 'objects.barcode', fallback: 'Bar Code', icon: 'barcode', run: (app) => openCodeDialog(app, 'barcode') },
    { id: 'insert-arrow', tab: 'insert', group: 'shapes', textKey: 'objects.arrow', fallback: 'Arrow', icon: 'move-right', run: () => arm('arrow') },
    { id: 'insert-connector', tab: 'insert', group: 'shapes', textKey: 'objects.connector', fallback: 'Connector', icon: 'spline', run: () => arm('connector') },
    { id: 'insert-symbol', tab: 'insert', group: 'symbols', groupTextKey: 'symbol.title', groupFallback: 'Symbols', textKey: 'symbol.title', fallback: 'Symbols', icon: 'omega', run: (app, anchor) => showSymbolDialog(app, anchor) },
    arrangeTab('object-group', 'objects.group', 'Group', 'group', (app) => groupSelected(app, layer), () => selectedIds().length > 1),
    arrangeTab('object-ungroup', 'objects.ungroup', 'Ungroup', 'ungroup', (app) => ungroupSelected(app, layer), () => selectedRecords().some((o) => groupOf(o) !== null)),
    arrangeTab('object-rotate-left', 'objects.rotateLeft', 'Rotate left', 'rotate-ccw', (app) => rotateSelected(app, layer, -90), () => selectedIds().length > 0),
    arrangeTab('object-rotate-right', 'objects.rotateRight', 'Rotate right', 'rotate-cw', (app) => rotateSelected(app, layer, 90), () => selectedIds().length > 0),
    arrangeTab('object-crop', 'objects.cropCommand', 'Crop', 'crop', (app) => cropSelected(app, layer), () => selectedRecords().length === 1 && selectedRecords()[0]?.['type'] === 'image'),
    arrangeTab('object-gradient', 'objects.gradientFill', 'Gradient Fill', 'paint-bucket', (app) => layer && showGradientPanel(app, layer), fillable),
    arrangeTab('object-picture-fill', 'objects.pictureFill', 'Picture Fill', 'image-plus', (app) => layer && pictureFill(app, layer), fillable),
    arrangeTab('object-edit-text', 'objects.editTextCommand', 'Edit Text', 'text-cursor-input', (app) => editSelectedText(app, layer), () => selectedRecords()[0]?.['type'] === 'text'),
    arrangeTab('object-duplicate', 'objects.duplicate', 'Duplicate object', 'copy', (app) => duplicateSelected(app, layer), () => selectedIds().length > 0),
    arrangeTab('object-routing', 'objects.routingCommand', 'Elbow Connector', 'spline', (app) => toggleRouting(app, layer), () => selectedRecords().some((o) => o['lineKind'] === 'connector')),
    arrangeTab('object-lock', 'objects.lock', 'Toggle object lock', 'lock', (app) => toggleLock(app, layer), () => selectedRecords().some((o) => o['type'] === 'text')),
    inkAction('select', 'ink.select', 'Select', 'mouse-pointer-2'),
    inkAction('pen', 'ink.pen', 'Pen', 'pen'),
    inkAction('marker', 'ink.marker', 'Marker', 'highlighter'),
    inkAction('eraser', 'ink.eraser', 'Eraser', 'eraser'),
    {
      id: 'ink-thickness',
      tab: 'draw',
      group: 'ink-style',
      groupTextKey: 'ink.styleGroup',
      groupFallback: 'Pen style',
      textKey: 'ink.thickness',
      fallback: 'Thickness',
      icon: 'line-squiggle',
      kind: 'menu',
      run: () => undefined,
      menu: () =>
        INK_WIDTHS.map((w) => ({ id: `ink-width-${w}`, textKey: `ink.width${w}`, fallback: `${w} px`, run: () => ink?.setThickness(w), checked: () => ink?.thickness === w })),
    },
    {
      id: 'ink-color',
      tab: 'draw',
      group: 'ink-style',
      textKey: 'ink.color',
      fallback: 'Colour',
      icon: 'palette',
      kind: 'menu',
      run: () => undefined,
      menu: () =>
        (
          [
            ['#2563eb', 'ink.blue', 'Blue'],
            ['#111827', 'ink.black', 'Black'],
            ['#dc2626', 'ink.red', 'Red'],
            ['#16a34a', 'ink.green', 'Green'],
            ['#facc15', 'ink.yellow', 'Yellow'],
          ] as const
        ).map(([color, key, fallback]) => ({ id: `ink-color-${color.slice(1)}`, textKey: key, fallback, run: () => ink?.setColor(color), checked: () => ink?.color === color })),
    },
  ],
  install(app) {
    if (!app.grid) return;
    const made = new ObjectLayer(app);
    layer = made;
    ink = new InkLayer(app, made);
    drawTool = new ShapeDrawTool(app, made);
    // The ribbon's enabled and pressed states follow the object selection and the ink tool.
    const refresh = (): void => app.hooks.refreshRibbon?.();
    made.onSelect = refresh;
    ink.onTool = refresh;
    app.grid.linkFollower = (raw) => followCellLink(app, raw);
    const quick: Record<QuickCommand, () => void> = {
      editText: () => editSelectedText(app, made),
      crop: () => cropSelected(app, made),
      lock: () => toggleLock(app, made),
      front: () => arrangeSelected(app, selectedIds(), 'front'),
      back: () => arrangeSelected(app, selectedIds(), 'back'),
      group: () => groupSelected(app, made),
      ungroup: () => ungroupSelected(app, made),
      duplicate: () => duplicateSelected(app, made),
      delete: () => deleteSelected(made),
    };
    const bar = new QuickBar(made.element, (command) => quick[command]());
    made.onFrame = (frame, records, key) => bar.show(frame, records, key);
    app.doc.addEventListener('keydown', (event) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== 'k') return;
      const target = event.target as HTMLElement | null;
      if (target?.closest('input, textarea, select, [contenteditable="true"], .tavro-ui-dialog')) return;
      event.preventDefault();
      link(app);
    });
  },
};
