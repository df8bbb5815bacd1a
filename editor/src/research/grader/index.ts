// The research grader, published as TavroResearchGrader.
export { createResearchGrader, GRADER_VERSION, pathwaysOf, type ResearchGrader } from './grader';
export { createOfflineBridge, type ComputedValues } from './offline-bridge';
export { computeWithEngine } from './engine-values';
export { finalTest, finalTestCriteria, finalTestTemplate, FINAL_TEST_SHEET, TEST_GRADER_VERSION } from './final-test';
export type { CriterionResult, GradeResult } from './types';
