// Node's built-in URL on the inputs bench_url measures: every input of the URL
// test data parsed with its base (`new URL(input, base)` parses both) and
// serialised, round after round. Prints "urls_per_second <n>".
//
// Usage: node tests/bench/url-bench.mjs <urltestdata.json> [seconds]

import { readFileSync } from 'node:fs';

const [file, secondsText = '2'] = process.argv.slice(2);
const seconds = Number(secondsText);
const cases = JSON.parse(readFileSync(file, 'utf8'))
  .filter((entry) => typeof entry === 'object')
  .map((entry) => [entry.input, typeof entry.base === 'string' ? entry.base : undefined]);

function runRound() {
  let total = 0;
  for (const [input, base] of cases) {
    try {
      total += new URL(input, base).href.length;
    } catch {
      // Failures count as parsed inputs, as in bench_url.
    }
  }
  return total;
}

let checksum = 0;
const warmUpEnd = performance.now() + 300;
while (performance.now() < warmUpEnd) checksum += runRound();

let rounds = 0;
const start = performance.now();
let elapsed = 0;
do {
  checksum += runRound();
  rounds += 1;
  elapsed = (performance.now() - start) / 1000;
} while (elapsed < seconds);

console.log(`urls_per_second ${Math.round((rounds * cases.length) / elapsed)}`);
console.log(`inputs ${cases.length} rounds ${rounds} checksum ${checksum}`);
