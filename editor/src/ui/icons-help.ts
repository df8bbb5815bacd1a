// Drawings of the Help tab and the help panel (Lucide, ISC licence).
import arrowLeftIcon from 'lucide-static/icons/arrow-left.svg';
import arrowRightIcon from 'lucide-static/icons/arrow-right.svg';
import circleHelpIcon from 'lucide-static/icons/circle-question-mark.svg';
import graduationCapIcon from 'lucide-static/icons/graduation-cap.svg';
import gripVerticalIcon from 'lucide-static/icons/grip-vertical.svg';

type Drawing = readonly (readonly [string, Readonly<Record<string, string>>])[];

export const HELP_DRAWINGS: readonly (readonly [string, Drawing])[] = [
  ['arrow-left', arrowLeftIcon],
  ['arrow-right', arrowRightIcon],
  // The older name the ribbon uses, drawn with the current drawing.
  ['circle-help', circleHelpIcon],
  ['graduation-cap', graduationCapIcon],
  ['grip-vertical', gripVerticalIcon],
];
