// Gives every end-to-end test its own time limit, loaded before each test
// file (node --import, see e2e.cmake). A test still running at its limit
// fails there; its clean-up (t.after) runs and the file's next test starts.
// Node's --test-timeout would instead limit the whole file, cutting its other
// tests off without any clean-up.
//
// `test` (and its alias `it`) of node:test gets `timeout` unless the test
// names its own; the files keep importing node:test as usual.
// VORN_E2E_TEST_TIMEOUT_MS changes the default limit.
import { createRequire, syncBuiltinESMExports } from 'node:module';

export const TEST_LIMIT_MS = Number(process.env.VORN_E2E_TEST_TIMEOUT_MS) || 180000;

const nodeTest = createRequire(import.meta.url)('node:test');
const { test } = nodeTest;

function limitedTest(name, options, fn) {
  if (typeof name === 'function') return test({ timeout: TEST_LIMIT_MS }, name);
  if (typeof name === 'object' && name !== null) return test({ timeout: TEST_LIMIT_MS, ...name }, options);
  if (typeof options === 'function') return test(name, { timeout: TEST_LIMIT_MS }, options);
  return test(name, { timeout: TEST_LIMIT_MS, ...options }, fn);
}

nodeTest.test = limitedTest;
nodeTest.it = limitedTest;
syncBuiltinESMExports();
