// Debian's Chromium, headless, for the page's tests and benchmarks: a fresh profile, nothing
// fetched in the background, the sandbox off only where Chromium refuses it (as root).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kelpo-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.KELPO_CHROMIUM || '/usr/bin/chromium',
    headless: true, userDataDir: profile, args, pipe: true, protocolTimeout: 600000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// The page opened from disk, ready for commands.
async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.goto(url, {waitUntil: 'load'});
  await page.evaluate(() => window.kelpo.ready);
  return page;
}

// window.kelpo.run in the page, bytes in and out as Buffers.
async function kelpoRun(page, verb, options, bytes) {
  const r = await page.evaluate(async (verb, options, data) => {
    const r = await window.kelpo.run(verb, options, new Uint8Array(data));
    return {bytes: Array.from(r.bytes), status: r.status, messages: r.messages};
  }, verb, options, Array.from(bytes));
  r.bytes = Buffer.from(r.bytes);
  return r;
}

module.exports = {launch, openPage, kelpoRun};
