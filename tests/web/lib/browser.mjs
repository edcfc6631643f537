// Debian's Chromium, headless, driven by playwright-core.
import { chromium } from 'playwright-core';

export function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update'],
  });
}

// One browser for the tests of a file, started before them and closed after
// them (`before` and `after` are node:test's hooks); answers a function that
// gives it.
export function useBrowser({ before, after }) {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => browser?.close());
  return () => browser;
}
