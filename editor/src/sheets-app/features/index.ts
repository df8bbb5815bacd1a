// Every tool family of the editor, in the order their ribbon groups appear.
import type { Feature } from './feature';
import { auditingFeature } from './auditing/index';
import { scenariosFeature } from './scenarios/index';
import { statusBarFeature } from './status-bar/index';
import { whatIfFeature } from './what-if/index';

export const FEATURES: readonly Feature[] = [
  statusBarFeature,
  auditingFeature,
  whatIfFeature,
  scenariosFeature,
];
