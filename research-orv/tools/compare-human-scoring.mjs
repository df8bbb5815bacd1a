// Compares the raters' scores with the automatic grades: agreement-report.json and .md.
//   node research-orv/tools/compare-human-scoring.mjs <solutions folder> <human score sheet> [output folder]
import { runGraderTool } from './grader-tools.mjs';

process.exitCode = await runGraderTool('compare-human-scoring', process.argv.slice(2));
