// The page in headless Chromium beside the native kelpo-text, in the same run:
//   node bench/web_page.js build-web/index.html path/to/kelpo-text DATA_DIR
// Prints: the page's time to ready from disk, its size compressed, every command on 10 MB
// on the page's document as its buttons run it and through window.kelpo.run, beside
// kelpo-text on the same file (medians of 5), and the tab's peak memory (the renderer's
// VmHWM) after a user's path: open, every special command, restore, undo, download.
'use strict';
const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {launch, openPage} = require('../tests/web/browser');

const [pageFile, kelpoText, dataDir] = process.argv.slice(2).map((p) => path.resolve(p));
const url = 'file://' + pageFile;
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// 10 MB of poem lines (the fixture of tests/cli), and for the transposes 256 long lines.
function inputs() {
  fs.mkdirSync(dataDir, {recursive: true});
  const line = fs.readFileSync(path.join(__dirname, '..', 'tests', 'cli', 'fixtures', 'reshape.txt'));
  const text = path.join(dataDir, 'web-10mb.txt');
  fs.writeFileSync(text, Buffer.concat(Array(Math.ceil(10e6 / line.length)).fill(line)));
  const body = Buffer.from('床前明月光，疑是地上霜。举头望明月，低头思故乡。'.repeat(1), 'utf8');
  const gbk = execFileSync(kelpoText, ['normalize', '--output-encoding', 'gbk', '-'], {input: body});
  const row = Buffer.concat(Array(Math.ceil(10e6 / 256 / gbk.length)).fill(gbk));
  const wide = path.join(dataDir, 'web-10mb-256-lines.txt');
  fs.writeFileSync(wide, Buffer.concat(Array(256).fill(Buffer.concat([row, Buffer.from('\r\n')]))));
  return {text, wide};
}

const commands = [
  ['normalize', {}], ['h2v', {}, 'wide'], ['v2h', {}, 'wide'], ['mirror', {}], ['add-lines', {}],
  ['add-columns', {}], ['remove-lines', {}], ['remove-spaces', {}],
  ['scramble', {by: 'columns', password: 2718}], ['scramble', {by: 'rows', password: 2718}],
  ['unscramble', {by: 'columns', password: 2718}], ['unscramble', {by: 'rows', password: 2718}],
  ['find', {pattern: 'zz'}], ['replace', {pattern: 'ab', with: '墨舟'}],
  ['download-utf-8', {}],
];

function nativeSeconds(verb, options, file) {
  const args = [verb];
  for (const [k, v] of Object.entries(options)) args.push('--' + k, ...(v === true ? [] : [String(v)]));
  args.push(file);
  const t = process.hrtime.bigint();
  const r = spawnSync(kelpoText, args, {stdio: ['ignore', 'ignore', 'ignore']});
  if (r.status === 2) throw new Error(`kelpo-text ${args.join(' ')} failed`);
  return Number(process.hrtime.bigint() - t) / 1e9;
}

function rendererPeakKiB(browserPid) {
  let peak = 0;
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const stat = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      if (!cmd.includes('--type=renderer')) continue;
      const ppid = Number(/PPid:\s+(\d+)/.exec(stat)[1]);
      const hwm = Number(/VmHWM:\s+(\d+)/.exec(stat)[1]);
      if (ppid && hwm > peak && isDescendant(pid, browserPid)) peak = hwm;
    } catch { /* gone */ }
  }
  return peak;
}
// The browser's own process, where it keeps the Blobs the page makes.
function browserRssKiB(pid) {
  return Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
}
function isDescendant(pid, ancestor) {
  for (let p = Number(pid); p > 1;) {
    if (p === ancestor) return true;
    const stat = fs.readFileSync(`/proc/${p}/status`, 'utf8');
    p = Number(/PPid:\s+(\d+)/.exec(stat)[1]);
  }
  return false;
}

(async () => {
  const files = inputs();
  const html = fs.readFileSync(pageFile);
  console.log(`page: ${(html.length / 1024).toFixed(0)} KiB, gzip -9 ${(zlib.gzipSync(html, {level: 9}).length / 1024).toFixed(0)} KiB, ` +
              `brotli ${(zlib.brotliCompressSync(html).length / 1024).toFixed(0)} KiB`);

  const browser = await launch();
  const ready = [];
  for (let i = 0; i < 5; i++) {
    const page = await browser.newPage();
    await page.goto(url, {waitUntil: 'load'});
    ready.push(await page.evaluate(async () => {
      await window.kelpo.ready;
      return performance.now();
    }));
    await page.close();
  }
  console.log(`ready after load from disk: median ${median(ready).toFixed(0)} ms (of ${ready.map((x) => x.toFixed(0)).join(', ')})`);

  const page = await openPage(browser, url);
  console.log('\ncommand on 10 MB                      page s   run() s   kelpo-text s   ratio (page)');
  for (const [verb, options, which] of commands) {
    const file = which === 'wide' ? files.wide : files.text;
    // The input goes into the page once per file, through the file control, as a user's does.
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    const input = await page.$('#file');
    await input.uploadFile(file);
    await page.waitForFunction((n) => !window.kelpo.busy() && document.getElementById('status').textContent.includes(n),
                                {timeout: 120000}, path.basename(file));
    const scrambledFirst = verb === 'unscramble';
    // page: the command on the page's document, as its button runs it, until the rows on screen
    // are drawn; then 撤销 for the next run. run(): window.kelpo.run on the bytes, copied in and out.
    const times = await page.evaluate(async (verb, options, scrambledFirst) => {
      const idle = async () => {
        while (window.kelpo.busy()) await new Promise((r) => setTimeout(r, 5));
      };
      if (scrambledFirst) await window.kelpo.apply('scramble', options);
      const bytes = await window.kelpo.bytes();
      const page = [], run = [];
      for (let i = 0; i < 5; i++) {
        let t = performance.now();
        const r = verb === 'download-utf-8' ? await window.kelpo.bytes('utf-8') : await window.kelpo.apply(verb, options);
        page.push((performance.now() - t) / 1000);
        if (r.status === 2) throw new Error(r.messages.join(' '));
        if (verb !== 'find' && verb !== 'download-utf-8') {
          document.getElementById('undo').click();
          await idle();
        }
        const runVerb = verb === 'download-utf-8' ? 'normalize' : verb;
        const runOptions = verb === 'download-utf-8' ? {'output-encoding': 'utf-8'} : options;
        t = performance.now();
        const s = await window.kelpo.run(runVerb, {...runOptions, encoding: 'gbk'}, bytes);
        run.push((performance.now() - t) / 1000);
        if (s.status === 2) throw new Error(s.messages.join(' '));
      }
      return {page, run};
    }, verb, options, scrambledFirst);
    let nativeFile = file;
    if (scrambledFirst) {
      nativeFile = path.join(dataDir, 'web-scrambled.txt');
      fs.writeFileSync(nativeFile, execFileSync(kelpoText, ['scramble', '--by', options.by, '--password', '2718', file],
                                                {maxBuffer: 1 << 30}));
    }
    const nativeVerb = verb === 'download-utf-8' ? 'normalize' : verb;
    const nativeOptions = verb === 'download-utf-8' ? {'output-encoding': 'utf-8'} : options;
    const natives = [0, 1, 2, 3, 4].map(() => nativeSeconds(nativeVerb, {...nativeOptions, encoding: 'gbk'}, nativeFile));
    const p = median(times.page), q = median(times.run), n = median(natives);
    const name = `${verb} ${Object.entries(options).map(([k, v]) => k + '=' + v).join(' ')}`;
    console.log(`${name.padEnd(36)} ${p.toFixed(3).padStart(8)} ${q.toFixed(3).padStart(9)} ${n.toFixed(3).padStart(12)} ` +
                `${(p / n).toFixed(2).padStart(8)}`);
  }
  await page.close();
  await browser.close();

  // Users' paths, each in a fresh browser: open 10 MB, commands through their buttons, restore,
  // undo, find, replace, both downloads. The renderer's peak resident memory over what it held
  // before the text, against the text opened and against the largest text the page held.
  const paths = [
    ['commands that keep the size', ['scramble', 'unscramble', 'mirror', 'remove-spaces', 'remove-lines']],
    ['commands that grow the text', ['mirror', 'add-lines', 'remove-lines', 'add-columns', 'remove-spaces']],
  ];
  console.log('\ntab memory (renderer VmHWM, MiB)        before   peak   growth/opened   growth/largest   browser +MiB');
  for (const [name, steps] of paths) {
    const b2 = await launch();
    const p2 = await openPage(b2, url);
    const pid = b2.process().pid;
    const before = rendererPeakKiB(pid);
    const browserBefore = browserRssKiB(pid);
    await (await p2.$('#file')).uploadFile(files.text);
    await p2.waitForFunction(() => document.getElementById('status').textContent.includes('web-10mb') &&
                             !window.kelpo.busy(), {timeout: 120000});
    const size = () => p2.$eval('#status', (e) => Number((/(\d+) 字节/.exec(e.textContent) || [0, 0])[1]));
    let largest = await size();
    const opened = largest;
    const idle = () => p2.waitForFunction(() => !window.kelpo.busy(), {timeout: 120000});
    for (const c of steps) {
      if (c === 'scramble' || c === 'unscramble') {
        await p2.click(`[data-command=${c}][data-by=columns]`);
        await p2.waitForSelector('#password-dialog[open]');
        await p2.type('#password', '2718');
        await p2.click('#password-ok');
      } else {
        await p2.click(`[data-command=${c}]`);
      }
      await idle();
      largest = Math.max(largest, await size());
    }
    for (const c of ['#restore', '#undo']) {
      await p2.click(c);
      await idle();
    }
    await p2.type('#pattern', 'ab');
    await p2.type('#with', '墨舟');
    for (const c of ['[data-command=find]', '[data-command=replace]']) {
      await p2.click(c);
      await idle();
    }
    largest = Math.max(largest, await size());
    const downloads = path.join(dataDir, 'web-downloads');
    fs.rmSync(downloads, {recursive: true, force: true});
    const cdp = await p2.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
    for (const button of ['#download-gbk', '#download-utf8']) {
      const done = new Promise((resolve) => cdp.on('Browser.downloadProgress', (e) => {
        if (e.state === 'completed') resolve();
      }));
      await p2.click(button);
      await done;
    }
    fs.rmSync(downloads, {recursive: true, force: true});
    const peak = rendererPeakKiB(pid);
    const browserGrowth = (browserRssKiB(pid) - browserBefore) / 1024;
    const mib = (k) => (k / 1024).toFixed(0).padStart(6);
    const growth = (peak - before) * 1024;
    console.log(`${name.padEnd(38)} ${mib(before)} ${mib(peak)}   ${(growth / opened).toFixed(1).padStart(6)}x of ` +
                `${(opened / 1048576).toFixed(1)} MiB   ${(growth / largest).toFixed(1).padStart(5)}x of ` +
                `${(largest / 1048576).toFixed(1)} MiB   ${browserGrowth.toFixed(0).padStart(6)}`);
    await b2.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
