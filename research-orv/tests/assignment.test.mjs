// Permuted blocks: every block balanced, every allowed size drawn, every order equally likely.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { drawBlock, takeCondition, validBlockSizes } from '../server/assignment.mjs';

const CONDITIONS = ['C0', 'C1', 'C2'];

test('blocks of the shipped sizes are balanced and every size occurs', () => {
  const sizes = new Set();
  for (let i = 0; i < 300; i += 1) {
    const block = drawBlock(CONDITIONS, [6, 9, 12]);
    sizes.add(block.length);
    for (const c of CONDITIONS) assert.equal(block.filter((x) => x === c).length, block.length / 3);
  }
  assert.deepEqual([...sizes].sort((a, b) => a - b), [6, 9, 12]);
});

test('the shuffle gives each of the six orders of a block of three about equally often', () => {
  const counts = new Map();
  const draws = 12000;
  for (let i = 0; i < draws; i += 1) {
    const key = drawBlock(CONDITIONS, [3]).join(',');
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  assert.equal(counts.size, 6);
  // chi-square with 5 degrees of freedom; 20.5 is the 0.999 quantile
  const expected = draws / 6;
  const chi = [...counts.values()].reduce((s, n) => s + (n - expected) ** 2 / expected, 0);
  assert.ok(chi < 20.5, `chi-square ${chi}`);
});

test('sizes that are not positive multiples of the conditions are ignored', () => {
  assert.deepEqual(validBlockSizes([6, 4, 0, -3, 9.0, 7.5, '12'], 3), [6, 9]);
  assert.throws(() => drawBlock(CONDITIONS, [4, 5]), { message: 'invalid_randomization_block_sizes' });
});

test('taking refills an empty queue once and counts', () => {
  let state = null;
  const taken = [];
  for (let i = 0; i < 12; i += 1) {
    const r = takeCondition(state, () => drawBlock(CONDITIONS, [6]));
    taken.push(r.condition);
    state = r.state;
  }
  assert.equal(state.blocksCreated, 2);
  assert.equal(state.assignments, 12);
  assert.deepEqual(state.queue, []);
  for (const c of CONDITIONS) assert.equal(taken.filter((x) => x === c).length, 4);
});
