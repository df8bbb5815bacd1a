// Floating objects over the grid, and the QR Code and Bar Code commands on the Insert tab.
import type { Feature } from '../feature';
import { openCodeDialog } from './code-dialog';
import { ObjectLayer } from './object-layer';
import { insertPicture } from './picture-insert';
import './objects-texts';

export const objectsFeature: Feature = {
  id: 'objects',
  actions: [
    { id: 'insert-picture', tab: 'insert', group: 'pictures', textKey: 'objects.insertPicture', fallback: 'Picture', icon: 'image', run: (app) => insertPicture(app) },
    { id: 'insert-qr', tab: 'insert', group: 'codes', textKey: 'objects.qrCode', fallback: 'QR Code', icon: 'square', run: (app) => openCodeDialog(app, 'qr') },
    { id: 'insert-barcode', tab: 'insert', group: 'codes', textKey: 'objects.barcode', fallback: 'Bar Code', icon: 'list', run: (app) => openCodeDialog(app, 'barcode') },
  ],
  install(app) {
    if (app.grid) new ObjectLayer(app);
  },
};
