// Every tool family of the editor, in the order their ribbon groups appear.
import type { Feature } from './feature';

export const FEATURES: readonly Feature[] = [];
