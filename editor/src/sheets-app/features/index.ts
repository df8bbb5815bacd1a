// Every tool family of the editor, in the order their ribbon groups appear.
import type { Feature } from './feature';
import { auditingFeature } from './auditing/index';
import { chartsFeature } from './charts/charts-feature';
import { conditionalFormatsFeature } from './conditional-formats';
import { objectsFeature } from './objects/index';
import { scenariosFeature } from './scenarios/index';
import { statusBarFeature } from './status-bar/index';
import { validationFeature } from './validation';
import { whatIfFeature } from './what-if/index';
import { sheetsFeature } from './sheets/index';
import { linesFeature } from './lines/index';
import { sortFilterFeature } from './sort-filter/index';
import { tablesFeature } from './tables/index';
import { dataToolsFeature } from './data-tools/index';

export const FEATURES: readonly Feature[] = [
  statusBarFeature,
  auditingFeature,
  whatIfFeature,
  scenariosFeature,
  objectsFeature,
  chartsFeature,
  conditionalFormatsFeature,
  validationFeature,
  sheetsFeature,
  linesFeature,
  sortFilterFeature,
  dataToolsFeature,
  tablesFeature,
];
