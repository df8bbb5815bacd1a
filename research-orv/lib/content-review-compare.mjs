// Compares the filled expert forms: content validity indices, agreement between experts and,
// under a locked plan, the decision against its thresholds.
import fs from 'node:fs';
import path from 'node:path';
import { mean, pairAgreement, weightedKappa } from './agreement.mjs';
import { writeFileAtomic, writeJsonAtomic } from './atomic-file.mjs';
import { csvRecords } from './csv.mjs';

const RECOMMENDATIONS = ['retain', 'revise', 'remove'];
const THRESHOLD_OF = {
  relevance: 'relevanceICviMinimum',
  clarity: 'clarityICviMinimum',
  representativeness: 'representativenessICviMinimum',
  scoringAlignment: 'scoringAlignmentICviMinimum',
};
const round = (x) => (x === null || x === undefined ? null : Math.round(x * 10000) / 10000);

function whole(v, min, max) {
  const t = String(v ?? '').trim();
  if (!/^-?\d+$/.test(t)) return null;
  const n = Number(t);
  return n >= min && n <= max ? n : null;
}

export class ReviewError extends Error {}

function expertOf(row, file) {
  const id = String(row.expert_id ?? '').trim();
  return id || file.replace(/-(ratings|overall)\.csv$/, '');
}

export function readForms({ formsDir, criteriaIds, plan }) {
  const names = fs.readdirSync(formsDir).sort();
  const ratingFiles = names.filter((n) => /^expert.*-ratings\.csv$/.test(n));
  const overallFiles = names.filter((n) => /^expert.*-overall\.csv$/.test(n));
  if (ratingFiles.length < 2) throw new ReviewError('minimum_two_expert_rating_files_required');
  const scale = plan.ratingScale || {};
  const lo = scale.minimum ?? 1;
  const hi = scale.maximum ?? 4;
  const known = new Set(criteriaIds);
  const knownOverall = new Set(plan.overallDimensions);
  const problems = [];
  const ratings = new Map(criteriaIds.map((id) => [id, new Map()])); // criterion → expert → row
  const overall = new Map(plan.overallDimensions.map((d) => [d, new Map()]));
  const experts = new Set();
  for (const file of ratingFiles) {
    for (const row of csvRecords(fs.readFileSync(path.join(formsDir, file), 'utf8'))) {
      const cid = String(row.criterion_id ?? '').trim();
      if (!known.has(cid)) {
        problems.push(`${file}:${cid}:unknown_criterion`);
        continue;
      }
      const values = {};
      let ok = true;
      for (const d of plan.criterionDimensions) {
        values[d] = whole(row[d], lo, hi);
        if (values[d] === null) {
          problems.push(`${file}:${cid}:${d}:invalid_rating`);
          ok = false;
        }
      }
      const recommendation = String(row.recommendation ?? '').trim().toLowerCase();
      if (!RECOMMENDATIONS.includes(recommendation)) {
        problems.push(`${file}:${cid}:recommendation_invalid`);
        ok = false;
      }
      if (!ok) continue;
      const expert = expertOf(row, file);
      experts.add(expert);
      ratings.get(cid).set(expert, {
        ...values,
        recommendation,
        missingPath: String(row.missing_valid_solution_path ?? '').trim(),
        comments: String(row.comments ?? '').trim(),
      });
    }
  }
  for (const file of overallFiles) {
    for (const row of csvRecords(fs.readFileSync(path.join(formsDir, file), 'utf8'))) {
      const did = String(row.dimension_id ?? '').trim();
      if (!knownOverall.has(did)) {
        problems.push(`${file}:${did}:unknown_dimension`);
        continue;
      }
      const rating = whole(row.rating, lo, hi);
      if (rating === null) {
        problems.push(`${file}:${did}:invalid_rating`);
        continue;
      }
      overall.get(did).set(expertOf(row, file), { rating, comments: String(row.comments ?? '').trim() });
    }
  }
  if (problems.length > 0) throw new ReviewError(`invalid_expert_ratings:${problems.join(';')}`);
  const minimum = Math.max(1, Number(plan.minimumIndependentExperts) || 2);
  if (experts.size < minimum) throw new ReviewError('minimum_independent_experts_not_met');
  for (const [cid, byExpert] of ratings) {
    if (byExpert.size < minimum) throw new ReviewError(`criterion_missing_independent_experts:${cid}`);
  }
  for (const [did, byExpert] of overall) {
    if (byExpert.size < minimum) throw new ReviewError(`overall_missing_independent_experts:${did}`);
  }
  return { ratings, overall, experts: [...experts].sort() };
}

export function compareExpertReview({ formsDir, outDir, manifest, blueprint, plan, now = new Date().toISOString() }) {
  const criteriaIds = (manifest.finalTest?.criteria || []).map((c) => c.id);
  const { ratings, overall, experts } = readForms({ formsDir, criteriaIds, plan });
  const cutoff = plan.ratingScale?.contentValidCutoff ?? 3;
  const dims = plan.criterionDimensions;

  const itemResults = criteriaIds.map((cid) => {
    const byExpert = ratings.get(cid);
    const rows = [...byExpert.values()];
    const dimensions = {};
    for (const d of dims) {
      const xs = rows.map((r) => r[d]);
      const agree = pairAgreement(xs);
      dimensions[d] = {
        mean: round(mean(xs)),
        iCvi: round(xs.filter((x) => x >= cutoff).length / xs.length),
        exactAgreement: round(agree.exact),
        adjacentAgreement: round(agree.adjacent),
      };
    }
    const recommendations = Object.fromEntries(RECOMMENDATIONS.map((r) => [r, rows.filter((x) => x.recommendation === r).length]));
    return {
      criterionId: cid,
      outcomeId: blueprint.criterionOutcomeMap?.[cid] ?? '',
      experts: [...byExpert.keys()].sort(),
      dimensions,
      recommendations,
      missingValidSolutionPaths: [...byExpert].filter(([, r]) => r.missingPath).map(([e, r]) => ({ expert: e, path: r.missingPath })),
      comments: [...byExpert].filter(([, r]) => r.comments).map(([e, r]) => ({ expert: e, comment: r.comments })),
    };
  });

  const dimensionSummary = {};
  for (const d of dims) {
    const kappas = [];
    for (let i = 0; i < experts.length; i += 1) {
      for (let j = i + 1; j < experts.length; j += 1) {
        const paired = [];
        for (const cid of criteriaIds) {
          const a = ratings.get(cid).get(experts[i]);
          const b = ratings.get(cid).get(experts[j]);
          if (a && b) paired.push([a[d], b[d]]);
        }
        kappas.push({ experts: [experts[i], experts[j]], pairs: paired.length, weightedKappa: round(weightedKappa(paired)) });
      }
    }
    const known = kappas.map((k) => k.weightedKappa).filter((k) => k !== null);
    dimensionSummary[d] = {
      sCviAve: round(mean(itemResults.map((r) => r.dimensions[d].iCvi))),
      meanExactAgreement: round(mean(itemResults.map((r) => r.dimensions[d].exactAgreement).filter((x) => x !== null))),
      meanAdjacentAgreement: round(mean(itemResults.map((r) => r.dimensions[d].adjacentAgreement).filter((x) => x !== null))),
      pairwiseWeightedKappa: kappas,
      meanWeightedKappa: round(mean(known)),
    };
  }

  const overallSummary = {};
  for (const d of plan.overallDimensions) {
    const byExpert = overall.get(d);
    const xs = [...byExpert.values()].map((r) => r.rating);
    const agree = pairAgreement(xs);
    overallSummary[d] = {
      mean: round(mean(xs)),
      minimum: Math.min(...xs),
      exactAgreement: round(agree.exact),
      adjacentAgreement: round(agree.adjacent),
      comments: [...byExpert].filter(([, r]) => r.comments).map(([e, r]) => ({ expert: e, comment: r.comments })),
    };
  }

  const t = plan.thresholds || {};
  const numeric = (v) => typeof v === 'number' && Number.isFinite(v);
  const allSet = [...Object.values(THRESHOLD_OF), 'criterionExactAgreementMinimum', 'overallCoverageMeanMinimum'].every((k) => numeric(t[k]));
  let decision;
  if (plan.locked === true && allSet) {
    const failures = [];
    for (const r of itemResults) {
      for (const d of dims) {
        if (THRESHOLD_OF[d] && r.dimensions[d].iCvi < t[THRESHOLD_OF[d]]) failures.push(`${r.criterionId}.${d}.iCvi`);
      }
    }
    const exactAll = mean(itemResults.flatMap((r) => dims.map((d) => r.dimensions[d].exactAgreement)).filter((x) => x !== null));
    if (exactAll === null || exactAll < t.criterionExactAgreementMinimum) failures.push('criterionExactAgreement');
    const coverage = overallSummary.domainCoverage?.mean;
    if (coverage === null || coverage === undefined || coverage < t.overallCoverageMeanMinimum) failures.push('overall.domainCoverage');
    decision = { status: failures.length === 0 ? 'passed_locked_thresholds' : 'failed_locked_thresholds', failures };
  } else {
    decision = { status: 'descriptive_only_unlocked_plan' };
  }

  const report = {
    schema: 'tavro.calculate.orv.content-validation-report',
    schemaVersion: 1,
    generatedAt: now,
    planVersion: plan.version,
    blueprintVersion: blueprint.version,
    experts,
    criterionCount: criteriaIds.length,
    itemResults,
    dimensionSummary,
    overallSummary,
    decision,
  };
  fs.mkdirSync(outDir, { recursive: true });
  writeJsonAtomic(path.join(outDir, 'content-validation-report.json'), report);
  writeFileAtomic(path.join(outDir, 'content-validation-report.md'), markdown(report, dims));
  return report;
}

const f4 = (x) => (x === null || x === undefined ? 'n/a' : x.toFixed(4));
const mdCell = (s) => String(s).replace(/\|/g, '\\|').replace(/[\r\n]+/g, ' ');

function markdown(report, dims) {
  const lines = [
    '# Izvještaj o sadržajnoj valjanosti završnog testa',
    '',
    `- Verzija plana: ${report.planVersion}`,
    `- Verzija blueprinta: ${report.blueprintVersion}`,
    `- Stručnjaci: ${report.experts.join(', ')}`,
    `- Broj kriterija: ${report.criterionCount}`,
    `- Odluka: ${report.decision.status}${report.decision.failures?.length ? ` (${report.decision.failures.join(', ')})` : ''}`,
    '',
    '## Sažetak po dimenzijama',
    '',
    '| Dimenzija | S-CVI/Ave | Točno slaganje | Susjedno slaganje | Ponderirana kappa |',
    '|---|---|---|---|---|',
    ...dims.map((d) => {
      const s = report.dimensionSummary[d];
      return `| ${d} | ${f4(s.sCviAve)} | ${f4(s.meanExactAgreement)} | ${f4(s.meanAdjacentAgreement)} | ${f4(s.meanWeightedKappa)} |`;
    }),
    '',
    '## I-CVI po kriterijima',
    '',
    `| Kriterij | ${dims.join(' | ')} | Preporuke (zadržati/revidirati/ukloniti) |`,
    `|---|${dims.map(() => '---|').join('')}---|`,
    ...report.itemResults.map(
      (r) => `| ${r.criterionId} | ${dims.map((d) => f4(r.dimensions[d].iCvi)).join(' | ')} | ${r.recommendations.retain}/${r.recommendations.revise}/${r.recommendations.remove} |`,
    ),
    '',
    '## Ukupne procjene',
    '',
    '| Dimenzija | Prosjek | Minimum | Točno slaganje |',
    '|---|---|---|---|',
    ...Object.entries(report.overallSummary).map(([d, s]) => `| ${d} | ${f4(s.mean)} | ${s.minimum} | ${f4(s.exactAgreement)} |`),
    '',
    '## Komentari',
    '',
  ];
  const comments = report.itemResults.flatMap((r) => [
    ...r.comments.map((c) => `- ${r.criterionId} (${c.expert}): ${mdCell(c.comment)}`),
    ...r.missingValidSolutionPaths.map((c) => `- ${r.criterionId} (${c.expert}), nedostaje put rješenja: ${mdCell(c.path)}`),
  ]);
  lines.push(...(comments.length ? comments : ['Nema komentara.']), '');
  return lines.join('\n');
}
