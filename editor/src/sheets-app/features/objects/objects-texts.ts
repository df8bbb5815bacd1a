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
  'objects.insertPicture': 'Picture',
  'objects.insertObject': 'Insert object',
  'objects.pictureTooLarge': 'The picture is too large (at most 6 MB).',
  'objects.pictureType': 'Choose a PNG, JPEG, GIF, WEBP or BMP picture.',
  'objects.destinationChanged': 'The insertion destination has changed. Start the command again.',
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
  'objects.insertPicture': 'Slika',
  'objects.insertObject': 'Umetni objekt',
  'objects.pictureTooLarge': 'Slika je prevelika (najviše 6 MB).',
  'objects.pictureType': 'Odaberite sliku PNG, JPEG, GIF, WEBP ili BMP.',
  'objects.destinationChanged': 'Odredište umetanja se promijenilo. Ponovno pokrenite naredbu.',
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
  'objects.insertPicture': 'Slika',
  'objects.insertObject': 'Vstavi predmet',
  'objects.pictureTooLarge': 'Slika je prevelika (največ 6 MB).',
  'objects.pictureType': 'Izberite sliko PNG, JPEG, GIF, WEBP ali BMP.',
  'objects.destinationChanged': 'Cilj vstavljanja se je spremenil. Znova zaženite ukaz.',
};

registerTexts({ en, hr, sl });
