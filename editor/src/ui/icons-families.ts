// Drawings of the sheet, line, sort and filter, table, data-tool, code and shape commands (Lucide, ISC licence);
// some names the families use are older Lucide names drawn with their current drawing.

import mergeIcon from 'lucide-static/icons/merge.svg';
import splitIcon from 'lucide-static/icons/split.svg';
import betweenHorizontalStartIcon from 'lucide-static/icons/between-horizontal-start.svg';
import trash2Icon from 'lucide-static/icons/trash.svg';
import moveVerticalIcon from 'lucide-static/icons/move-vertical.svg';
import tableIcon from 'lucide-static/icons/table.svg';
import rotateCwSquareIcon from 'lucide-static/icons/rotate-cw-square.svg';
import columns3Icon from 'lucide-static/icons/columns-3.svg';
import copyMinusIcon from 'lucide-static/icons/copy-minus.svg';
import minusSquareIcon from 'lucide-static/icons/square-minus.svg';
import plusSquareIcon from 'lucide-static/icons/square-plus.svg';
import arrowDownAZIcon from 'lucide-static/icons/arrow-down-a-z.svg';
import arrowDownZAIcon from 'lucide-static/icons/arrow-down-z-a.svg';
import arrowUpDownIcon from 'lucide-static/icons/arrow-up-down.svg';
import filterIcon from 'lucide-static/icons/funnel.svg';
import filterXIcon from 'lucide-static/icons/funnel-x.svg';
import refreshCwIcon from 'lucide-static/icons/refresh-cw.svg';
import funnelXIcon from 'lucide-static/icons/funnel-x.svg';
import listFilterIcon from 'lucide-static/icons/list-filter.svg';
import betweenVerticalStartIcon from 'lucide-static/icons/between-vertical-start.svg';
import filePlus2Icon from 'lucide-static/icons/file-plus.svg';
import fileMinus2Icon from 'lucide-static/icons/file-minus.svg';
import moveHorizontalIcon from 'lucide-static/icons/move-horizontal.svg';
import eyeOffIcon from 'lucide-static/icons/eye-off.svg';
import eyeIcon from 'lucide-static/icons/eye.svg';
import qrCodeIcon from 'lucide-static/icons/qr-code.svg';
import barcodeIcon from 'lucide-static/icons/barcode.svg';
import circleIcon from 'lucide-static/icons/circle.svg';
import minusIcon from 'lucide-static/icons/minus.svg';
import chevronUpIcon from 'lucide-static/icons/chevron-up.svg';
import tablePropertiesIcon from 'lucide-static/icons/table-properties.svg';
import calendarRangeIcon from 'lucide-static/icons/calendar-range.svg';
import layoutListIcon from 'lucide-static/icons/layout-list.svg';
import eraserIcon from 'lucide-static/icons/eraser.svg';
import imagePlusIcon from 'lucide-static/icons/image-plus.svg';
import lineSquiggleIcon from 'lucide-static/icons/line-squiggle.svg';
import moveRightIcon from 'lucide-static/icons/move-right.svg';
import paletteIcon from 'lucide-static/icons/palette.svg';
import penIcon from 'lucide-static/icons/pen.svg';
import splineIcon from 'lucide-static/icons/spline.svg';
import textCursorInputIcon from 'lucide-static/icons/text-cursor-input.svg';

type Drawing = readonly (readonly [string, Readonly<Record<string, string>>])[];

export const FAMILY_DRAWINGS: readonly (readonly [string, Drawing])[] = [
  ['merge', mergeIcon],
  ['split', splitIcon],
  ['between-horizontal-start', betweenHorizontalStartIcon],
  ['trash-2', trash2Icon],
  ['move-vertical', moveVerticalIcon],
  ['table', tableIcon],
  ['rotate-cw-square', rotateCwSquareIcon],
  ['columns-3', columns3Icon],
  ['copy-minus', copyMinusIcon],
  ['minus-square', minusSquareIcon],
  ['plus-square', plusSquareIcon],
  ['arrow-down-a-z', arrowDownAZIcon],
  ['arrow-down-z-a', arrowDownZAIcon],
  ['arrow-up-down', arrowUpDownIcon],
  ['filter', filterIcon],
  ['filter-x', filterXIcon],
  ['refresh-cw', refreshCwIcon],
  ['funnel-x', funnelXIcon],
  ['list-filter', listFilterIcon],
  ['between-vertical-start', betweenVerticalStartIcon],
  ['file-plus-2', filePlus2Icon],
  ['file-minus-2', fileMinus2Icon],
  ['move-horizontal', moveHorizontalIcon],
  ['eye-off', eyeOffIcon],
  ['eye', eyeIcon],
  ['qr-code', qrCodeIcon],
  ['barcode', barcodeIcon],
  ['circle', circleIcon],
  ['minus', minusIcon],
  ['chevron-up', chevronUpIcon],
  ['table-properties', tablePropertiesIcon],
  ['calendar-range', calendarRangeIcon],
  ['layout-list', layoutListIcon],
  ['eraser', eraserIcon],
  ['image-plus', imagePlusIcon],
  ['line-squiggle', lineSquiggleIcon],
  ['move-right', moveRightIcon],
  ['palette', paletteIcon],
  ['pen', penIcon],
  ['spline', splineIcon],
  ['text-cursor-input', textCursorInputIcon],
];
