// Agreement figures between experts on an ordinal 1–4 scale.
export function mean(xs) {
  return xs.length === 0 ? null : xs.reduce((a, b) => a + b, 0) / xs.length;
}

function pairs(xs) {
  const out = [];
  for (let i = 0; i < xs.length; i += 1) for (let j = i + 1; j < xs.length; j += 1) out.push([xs[i], xs[j]]);
  return out;
}

// Share of expert pairs with equal ratings, and with ratings at most one apart.
export function pairAgreement(ratings) {
  const ps = pairs(ratings);
  if (ps.length === 0) return { exact: null, adjacent: null };
  return {
    exact: ps.filter(([a, b]) => a === b).length / ps.length,
    adjacent: ps.filter(([a, b]) => Math.abs(a - b) <= 1).length / ps.length,
  };
}

// Linearly weighted Cohen's kappa over paired ratings in categories min…max.
export function weightedKappa(pairsOfRatings, min = 1, max = 4) {
  const n = pairsOfRatings.length;
  if (n < 2) return null;
  const k = max - min + 1;
  const w = (i, j) => 1 - Math.abs(i - j) / (k - 1);
  const pa = new Array(k).fill(0);
  const pb = new Array(k).fill(0);
  let observed = 0;
  for (const [a, b] of pairsOfRatings) {
    pa[a - min] += 1 / n;
    pb[b - min] += 1 / n;
    observed += w(a, b) / n;
  }
  let expected = 0;
  for (let i = 0; i < k; i += 1) for (let j = 0; j < k; j += 1) expected += w(i, j) * pa[i] * pb[j];
  if (Math.abs(1 - expected) < 1e-12) return 1;
  return (observed - expected) / (1 - expected);
}
