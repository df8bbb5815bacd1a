// Every tool family of the editor, in the order their ribbon groups appear.
import { chartsFeature } from './charts/charts-feature';
import type { Feature } from './feature';

export const FEATURES: readonly Feature[] = [chartsFeature];
