// Stratified permuted blocks: each stratum keeps a queue of pending conditions; an empty queue
// gets a new block of a uniformly chosen size holding size ÷ conditions of each condition,
// shuffled with cryptographic randomness.
import { randomInt } from 'node:crypto';
import { Refusal } from './refusal.mjs';

export function validBlockSizes(blockSizes, conditionCount) {
  return (Array.isArray(blockSizes) ? blockSizes : []).filter(
    (s) => Number.isInteger(s) && s > 0 && conditionCount > 0 && s % conditionCount === 0,
  );
}

export function drawBlock(conditions, blockSizes, random = randomInt) {
  const sizes = validBlockSizes(blockSizes, conditions.length);
  if (sizes.length === 0) throw new Refusal('invalid_randomization_block_sizes');
  const size = sizes[random(0, sizes.length)];
  const block = [];
  for (const c of conditions) for (let i = 0; i < size / conditions.length; i += 1) block.push(c);
  for (let i = block.length - 1; i >= 1; i -= 1) {
    const j = random(0, i + 1);
    [block[i], block[j]] = [block[j], block[i]];
  }
  return block;
}

export function emptyStratumState() {
  return { queue: [], blocksCreated: 0, assignments: 0 };
}

// Takes the head of the stratum's queue, refilling it first when empty. Returns the condition
// and the stratum's next state; the caller stores both with the new session in one commit.
export function takeCondition(state, makeBlock) {
  const next = {
    queue: Array.isArray(state?.queue) ? [...state.queue] : [],
    blocksCreated: Number(state?.blocksCreated) || 0,
    assignments: Number(state?.assignments) || 0,
  };
  if (next.queue.length === 0) {
    next.queue = makeBlock();
    next.blocksCreated += 1;
  }
  const condition = next.queue.shift();
  next.assignments += 1;
  return { condition, state: next };
}
