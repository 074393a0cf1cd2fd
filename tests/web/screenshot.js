// The README's picture of the page: a poem turned to vertical reading, with a byte that is no
// character among it.   node tests/web/screenshot.js build-web/index.html docs/screenshot-web.png
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch, openPage} = require('./browser');

(async () => {
  const [pageFile, out] = process.argv.slice(2).map((p) => path.resolve(p));
  const browser = await launch();
  const page = await openPage(browser, 'file://' + pageFile);
  await page.setViewport({width: 1100, height: 760, deviceScaleFactor: Number(process.env.KELPO_SHOT_SCALE || 1)});
  const poem = '床前明月光，\r\n疑是地上霜。\r\n举头望明月，\r\n低头思故乡。\r\n\r\n李白《静夜思》';
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kelpo-shot-')), '静夜思.txt');
  const gbk = await page.evaluate(async (t) => Array.from((await window.kelpo.run('normalize',
      {encoding: 'utf-8', 'output-encoding': 'gbk'}, new TextEncoder().encode(t))).bytes), poem);
  fs.writeFileSync(file, Buffer.concat([Buffer.from(gbk), Buffer.from([0x80, 0xFF, 0x0D, 0x0A])]));
  await (await page.$('#file')).uploadFile(file);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('静夜思'));
  await page.click('[data-command=h2v]');
  await page.waitForFunction(() => !window.kelpo.busy());
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({path: out});
  await browser.close();
})();
