// Every tool family of the editor, in the order their ribbon groups appear.
import type { Feature } from './feature';
import { sheetsFeature } from './sheets/index';
import { linesFeature } from './lines/index';
import { sortFilterFeature } from './sort-filter/index';
import { tablesFeature } from './tables/index';
import { dataToolsFeature } from './data-tools/index';

export const FEATURES: readonly Feature[] = [sheetsFeature, linesFeature, sortFilterFeature, dataToolsFeature, tablesFeature];
