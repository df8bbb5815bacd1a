// Every tool family of the editor, in the order their ribbon groups appear.
import { clipboardFeature } from './clipboard/index';
import type { Feature } from './feature';

export const FEATURES: readonly Feature[] = [clipboardFeature];
