// Gives every end-to-end test its own time limit, loaded before each test
// file (node --import, see e2e.cmake). A test still running at its limit
// fails there; its clean-up (t.after) runs and the file's next test starts.
// Node's --test-timeout would instead limit the whole file, cutting its other
// tests off without any clean-up.
//
// `test` of node:test (its alias `it`, and test.skip / todo / only) gets
// `timeout` unless the test names its own; the files keep importing node:test
// as usual. The test report then gives this file as a test's location.
// VORN_E2E_TEST_TIMEOUT_MS changes the default limit.
import { createRequire, syncBuiltinESMExports } from 'node:module';

export const TEST_LIMIT_MS = Number(process.env.VORN_E2E_TEST_TIMEOUT_MS) || 180000;

const nodeTest = createRequire(import.meta.url)('node:test');

// `declare` with the limit added to its options; its arguments are
// ([name][, options][, fn]).
function limited(declare) {
  return (...args) => {
    const at = typeof args[0] === 'string' ? 1 : 0;
    if (typeof args[at] === 'object' && args[at] !== null) args[at] = { timeout: TEST_LIMIT_MS, ...args[at] };
    else args.splice(at, 0, { timeout: TEST_LIMIT_MS });
    return declare(...args);
  };
}

const test = limited(nodeTest.test);
for (const keyword of ['skip', 'todo', 'only']) test[keyword] = limited(nodeTest.test[keyword]);
nodeTest.test = test;
nodeTest.it = test;
syncBuiltinESMExports();
