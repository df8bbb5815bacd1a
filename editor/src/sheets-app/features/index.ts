// Every tool family of the editor, in the order their ribbon groups appear.
import type { Feature } from './feature';
import { statusBarFeature } from './status-bar/index';

export const FEATURES: readonly Feature[] = [statusBarFeature];
