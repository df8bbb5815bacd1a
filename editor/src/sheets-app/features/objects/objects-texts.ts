// Texts of floating objects and the code generator in the three languages.
import { registerTexts } from '../../../ui/texts';

const en = {
  'objects.qrCode': 'QR Code',
  'objects.barcode': 'Bar Code',
  'objects.codeText': 'Text',
  'objects.codeFormat': 'Format',
  'objects.insert': 'Insert',
  'objects.insertQr': 'Insert QR Code',
  'objects.insertBarcode': 'Insert Bar Code',
  'objects.picture': 'Picture',
  'objects.move': 'Move object',
  'objects.resize': 'Resize object',
  'objects.remove': 'Delete object',
};

const hr: Record<keyof typeof en, string> = {
  'objects.qrCode': 'QR kod',
  'objects.barcode': 'Crtični kod',
  'objects.codeText': 'Tekst',
  'objects.codeFormat': 'Oblik',
  'objects.insert': 'Umetni',
  'objects.insertQr': 'Umetni QR kod',
  'objects.insertBarcode': 'Umetni crtični kod',
  'objects.picture': 'Slika',
  'objects.move': 'Premjesti objekt',
  'objects.resize': 'Promijeni veličinu objekta',
  'objects.remove': 'Izbriši objekt',
};

const sl: Record<keyof typeof en, string> = {
  'objects.qrCode': 'Koda QR',
  'objects.barcode': 'Črtna koda',
  'objects.codeText': 'Besedilo',
  'objects.codeFormat': 'Oblika',
  'objects.insert': 'Vstavi',
  'objects.insertQr': 'Vstavi kodo QR',
  'objects.insertBarcode': 'Vstavi črtno kodo',
  'objects.picture': 'Slika',
  'objects.move': 'Premakni predmet',
  'objects.resize': 'Spremeni velikost predmeta',
  'objects.remove': 'Izbriši predmet',
};

registerTexts({ en, hr, sl });
