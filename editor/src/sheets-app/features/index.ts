// Every tool family of the editor, in the order their ribbon groups appear.
import { conditionalFormatsFeature } from './conditional-formats';
import type { Feature } from './feature';
import { validationFeature } from './validation';

export const FEATURES: readonly Feature[] = [
  conditionalFormatsFeature,
  validationFeature,
];
