// Floating objects over the grid, and the QR Code and Bar Code commands on the Insert tab.
import type { Feature, RibbonAction } from '../feature';
import { openCodeDialog } from './code-dialog';
import type { ArrangeCommand } from './arrange';
import { arrangeSelected, insertShape, insertTextFrame, showObjectLinkDialog, stackedItems } from './object-insert';
import { ObjectLayer } from './object-layer';
import { insertPicture } from './picture-insert';
import './objects-texts';

let layer: ObjectLayer | null = null;

const arrangeAction = (command: ArrangeCommand, id: string, textKey: string, fallback: string, icon: string): RibbonAction => ({
  id,
  tab: 'pageLayout',
  group: 'arrange',
  textKey,
  fallback,
  icon,
  run: (app) => arrangeSelected(app, layer?.selected ?? null, command),
  // Object selection is the layer's own; the buttons stay usable while a sheet has two items.
  enabled: (app) => stackedItems(app.session.model.sheetById(app.session.selection.sheetId)).length > 1,
});

export const objectsFeature: Feature = {
  id: 'objects',
  actions: [
    { id: 'insert-picture', tab: 'insert', group: 'pictures', textKey: 'objects.insertPicture', fallback: 'Picture', icon: 'image', run: (app) => insertPicture(app) },
    { id: 'insert-qr', tab: 'insert', group: 'codes', textKey: 'objects.qrCode', fallback: 'QR Code', icon: 'qr-code', run: (app) => openCodeDialog(app, 'qr') },
    { id: 'insert-rectangle', tab: 'insert', group: 'shapes', textKey: 'objects.rectangle', fallback: 'Rectangle', icon: 'square', run: (app) => insertShape(app, 'rectangle') },
    { id: 'insert-oval', tab: 'insert', group: 'shapes', textKey: 'objects.oval', fallback: 'Oval', icon: 'circle', run: (app) => insertShape(app, 'oval') },
    { id: 'insert-line', tab: 'insert', group: 'shapes', textKey: 'objects.line', fallback: 'Line', icon: 'minus', run: (app) => insertShape(app, 'line') },
    { id: 'insert-text-frame', tab: 'insert', group: 'shapes', textKey: 'objects.textFrame', fallback: 'Text Box', icon: 'square-dashed-text', run: (app) => insertTextFrame(app) },
    { id: 'object-link', tab: 'insert', group: 'shapes', textKey: 'objects.link', fallback: 'Link', icon: 'link', run: (app) => showObjectLinkDialog(app, layer?.selected ?? null) },
    arrangeAction('front', 'arrange-front', 'objects.front', 'Bring to Front', 'layers-arrow-up'),
    arrangeAction('forward', 'arrange-forward', 'objects.forward', 'Bring Forward', 'layer-arrow-up'),
    arrangeAction('backward', 'arrange-backward', 'objects.backward', 'Send Backward', 'layer-arrow-down'),
    arrangeAction('back', 'arrange-back', 'objects.back', 'Send to Back', 'layers-arrow-down'),
    { id: 'insert-barcode', tab: 'insert', group: 'codes', textKey: 'objects.barcode', fallback: 'Bar Code', icon: 'barcode', run: (app) => openCodeDialog(app, 'barcode') },
  ],
  install(app) {
    if (app.grid) layer = new ObjectLayer(app);
  },
};
