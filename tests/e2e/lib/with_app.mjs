// The application for the length of one test: started with launchApp's
// options, ended when the test ends, and its last output added to the
// test's report when the test fails.
//
//   await withLocalScreen(t, { settings }, async (app, local) => { ... });
import { LOCAL_SCREEN_URL, launchApp } from './harness.mjs';

// Runs `body(app)`; a failure reports the application's output first.
export async function withApp(t, options, body) {
  const app = await launchApp(options);
  t.after(() => app.stop());
  try {
    return await body(app);
  } catch (error) {
    t.diagnostic(`application output:\n${app.output.stderr.slice(-4000)}`);
    throw error;
  }
}

// Connects to the local screen of `app` once its document has loaded.
export async function connectLocalScreen(app) {
  const local = await app.connectPage({ url: LOCAL_SCREEN_URL });
  await app.waitForLoaded(local, { url: LOCAL_SCREEN_URL });
  return local;
}

// Starts the application and connects to its local screen: { app, local }.
export async function startLocalScreen(t, options) {
  const app = await launchApp(options);
  t.after(() => app.stop());
  return { app, local: await connectLocalScreen(app) };
}

// Runs `body(app, local)` with the local screen connected.
export function withLocalScreen(t, options, body) {
  return withApp(t, options, async (app) => body(app, await connectLocalScreen(app)));
}
