// Every tool family of the editor, in the order their ribbon groups appear.
import type { Feature } from './feature';
import { auditingFeature } from './auditing/index';
import { chartsFeature } from './charts/charts-feature';
import { evidenceFeature } from './evidence/index';
import { objectsFeature } from './objects/index';
import { scenariosFeature } from './scenarios/index';
import { settingsFeature } from './settings/index';
import { statusBarFeature } from './status-bar/index';
import { whatIfFeature } from './what-if/index';

export const FEATURES: readonly Feature[] = [
  statusBarFeature,
  auditingFeature,
  whatIfFeature,
  scenariosFeature,
  objectsFeature,
  chartsFeature,
  evidenceFeature,
  settingsFeature,
];
