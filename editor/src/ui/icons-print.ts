// Drawings of the page layout and printing commands (Lucide, ISC licence).
import printerIcon from 'lucide-static/icons/printer.svg';
import rectangleVerticalIcon from 'lucide-static/icons/rectangle-vertical.svg';
import fileIcon from 'lucide-static/icons/file.svg';
import scanIcon from 'lucide-static/icons/scan.svg';
import separatorHorizontalIcon from 'lucide-static/icons/separator-horizontal.svg';
import heading1Icon from 'lucide-static/icons/heading-1.svg';
import settings2Icon from 'lucide-static/icons/settings-2.svg';
import layoutGridIcon from 'lucide-static/icons/layout-grid.svg';
import rulerIcon from 'lucide-static/icons/ruler.svg';

type Drawing = readonly (readonly [string, Readonly<Record<string, string>>])[];

export const PRINT_DRAWINGS: readonly (readonly [string, Drawing])[] = [
  ['printer', printerIcon],
  ['rectangle-vertical', rectangleVerticalIcon],
  ['file', fileIcon],
  ['scan', scanIcon],
  ['separator-horizontal', separatorHorizontalIcon],
  ['heading-1', heading1Icon],
  ['settings-2', settings2Icon],
  ['layout-grid', layoutGridIcon],
  ['ruler', rulerIcon],
];
