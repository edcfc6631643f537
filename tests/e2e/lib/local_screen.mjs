// What the local screen shows, read from its document over DevTools, and the
// wait for the end of its own start-up.
import { waitFor } from './harness.mjs';

// The view, the status box, the message line and the offline hint.
export function readScreen(local) {
  return local.evaluate(`(() => {
    const text = (selector) => document.querySelector(selector).textContent;
    const shown = (selector) => !document.querySelector(selector).hidden;
    return {
      view: document.body.dataset.view,
      status: document.querySelector('.vd-status').dataset.status,
      title: text('[data-status-title]'),
      detail: text('[data-status-detail]'),
      message: text('[data-result]'),
      offlineHint: shown('[data-offline-hint]'),
      offlineButton: shown('[data-open-offline]'),
      offlineNever: shown('[data-offline-never]'),
      retryIn: text('[data-retry-in]'),
    };
  })()`);
}

// Waits until `accept(screen)` holds for what the local screen shows, and
// answers that.
export function waitForScreen(local, accept, what) {
  return waitFor(async () => {
    const screen = await readScreen(local);
    return accept(screen) ? screen : undefined;
  }, { what });
}

// Waits until the local screen has done its own start-up: the page tiles
// drawn (module_info answered), a view shown (desktop_state answered; the
// shell answers the calls of the event loop in the order they left), and in
// the home view the check of the active server answered.
export function waitForStartUp(local) {
  return waitFor(
    () => local.evaluate(`document.querySelectorAll('[data-pages] .vd-tile').length > 0 &&
      document.body.dataset.view !== 'loading' &&
      (document.body.dataset.view !== 'home' || document.querySelector('.vd-status').dataset.status !== 'checking')`),
    { what: 'the end of the local screen’s start-up' }
  );
}
