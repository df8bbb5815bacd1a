// Drawings of the ribbon's formatting, names, protection and view commands (Lucide, ISC licence).

import alignLeftIcon from 'lucide-static/icons/text-align-start.svg';
import alignCenterIcon from 'lucide-static/icons/text-align-center.svg';
import alignRightIcon from 'lucide-static/icons/text-align-end.svg';
import alignVerticalJustifyStartIcon from 'lucide-static/icons/align-vertical-justify-start.svg';
import alignVerticalJustifyCenterIcon from 'lucide-static/icons/align-vertical-justify-center.svg';
import alignVerticalJustifyEndIcon from 'lucide-static/icons/align-vertical-justify-end.svg';
import wrapTextIcon from 'lucide-static/icons/text-wrap.svg';
import percentIcon from 'lucide-static/icons/percent.svg';
import euroIcon from 'lucide-static/icons/euro.svg';
import decimalsArrowLeftIcon from 'lucide-static/icons/decimals-arrow-left.svg';
import decimalsArrowRightIcon from 'lucide-static/icons/decimals-arrow-right.svg';
import baselineIcon from 'lucide-static/icons/baseline.svg';
import fileDownIcon from 'lucide-static/icons/file-down.svg';
import languagesIcon from 'lucide-static/icons/languages.svg';
import tagIcon from 'lucide-static/icons/tag.svg';
import tagsIcon from 'lucide-static/icons/tags.svg';
import lockIcon from 'lucide-static/icons/lock.svg';
import lockKeyholeIcon from 'lucide-static/icons/lock-keyhole.svg';
import snowflakeIcon from 'lucide-static/icons/snowflake.svg';
import grid3x3Icon from 'lucide-static/icons/grid-3x3.svg';
import squareFunctionIcon from 'lucide-static/icons/square-function.svg';
import zoomInIcon from 'lucide-static/icons/zoom-in.svg';
import zoomOutIcon from 'lucide-static/icons/zoom-out.svg';
import sunIcon from 'lucide-static/icons/sun.svg';
import calculatorIcon from 'lucide-static/icons/calculator.svg';
import personArmsSpreadIcon from 'lucide-static/icons/person-arms-spread.svg';

type Drawing = readonly (readonly [string, Readonly<Record<string, string>>])[];

// The program's own bold: two stacked bowls on a stem.
const boldIcon: Drawing = [
  ['path', { d: 'M7 5h6a3.5 3.5 0 0 1 0 7H7z' }],
  ['path', { d: 'M7 12h7a3.5 3.5 0 0 1 0 7H7z' }],
];

export const RIBBON_DRAWINGS: readonly (readonly [string, Drawing])[] = [
  ['bold', boldIcon],
  ['align-left', alignLeftIcon],
  ['align-center', alignCenterIcon],
  ['align-right', alignRightIcon],
  ['align-vertical-justify-start', alignVerticalJustifyStartIcon],
  ['align-vertical-justify-center', alignVerticalJustifyCenterIcon],
  ['align-vertical-justify-end', alignVerticalJustifyEndIcon],
  ['wrap-text', wrapTextIcon],
  ['percent', percentIcon],
  ['euro', euroIcon],
  ['decimals-arrow-left', decimalsArrowLeftIcon],
  ['decimals-arrow-right', decimalsArrowRightIcon],
  ['baseline', baselineIcon],
  ['file-down', fileDownIcon],
  ['languages', languagesIcon],
  ['tag', tagIcon],
  ['tags', tagsIcon],
  ['lock', lockIcon],
  ['lock-keyhole', lockKeyholeIcon],
  ['snowflake', snowflakeIcon],
  ['grid-3x3', grid3x3Icon],
  ['square-function', squareFunctionIcon],
  ['zoom-in', zoomInIcon],
  ['zoom-out', zoomOutIcon],
  ['sun', sunIcon],
  ['calculator', calculatorIcon],
  ['person-arms-spread', personArmsSpreadIcon],
];
