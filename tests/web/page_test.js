// The page in headless Chromium beside the native kelpo-text:
//   node tests/web/page_test.js build-web/index.html path/to/kelpo-text
// Every verb on the fixtures of tests/cli gives kelpo-text's bytes and status; the controls
// drive a scramble, a download, an open and an unscramble; a 10 MB text keeps the page alive;
// a text over 1 MiB is edited, undone and searched in the view of the rows on screen.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {spawnSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {launch, openPage, kelpoRun} = require('./browser');

const [pageFile, kelpoText] = process.argv.slice(2).map((p) => path.resolve(p));
const fixtures = path.join(__dirname, '..', 'cli', 'fixtures');
const pageUrl = 'file://' + pageFile;
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kelpo-web-test-'));

// kelpo-text's result for the same verb and options.
function native(verb, options, file) {
  const args = [verb];
  for (const [name, value] of Object.entries(options)) {
    if (value === false) continue;
    args.push('--' + name);
    if (value !== true) args.push(String(value));
  }
  args.push(file);
  const r = spawnSync(kelpoText, args, {maxBuffer: 1 << 30});
  return {bytes: r.stdout, status: r.status};
}

// The options of every verb that the comparison runs, each on every fixture.
const cases = [
  ['normalize', {}], ['h2v', {}], ['v2h', {}], ['mirror', {}], ['add-lines', {}],
  ['add-columns', {}], ['remove-lines', {}], ['remove-spaces', {}],
  ['scramble', {by: 'columns', password: 2718}], ['scramble', {by: 'columns', password: 1, 'no-marker': true}],
  ['scramble', {by: 'rows', password: 999999999}],
  ['unscramble', {by: 'columns', password: 2718}], ['unscramble', {by: 'columns', password: 7, marker: true}],
  ['unscramble', {by: 'columns', password: 7, 'no-marker': true}], ['unscramble', {by: 'rows', password: 2718}],
  ['find', {pattern: 'ab'}], ['find', {pattern: 'AB', 'match-case': true, up: true}],
  ['find', {pattern: '墨舟', 'whole-word': true}], ['find', {pattern: '诗'}],
  ['find', {pattern: 'a a', 'whole-word': true}], ['find', {pattern: 'aa', 'whole-word': true}],
  ['replace', {pattern: 'ab', with: '墨舟'}], ['replace', {pattern: 'a', with: '', 'whole-word': true}],
  ['replace', {pattern: 'a', with: 'aa', 'match-case': true}], ['replace', {pattern: '墨舟', with: 'Kelpo', up: true}],
  ['h2v', {'output-encoding': 'utf-8'}], ['mirror', {encoding: 'gbk'}], ['normalize', {encoding: 'utf-8'}],
  ['add-columns', {'output-encoding': 'gbk'}], ['mirror', {encoding: 'big5', 'output-encoding': 'gbk'}, 'refused'],
  ['mirror', {encoding: 'utf-16'}], ['normalize', {'output-encoding': 'utf-16'}],
  // The WebAssembly C library has no Big5 that reads back: the page refuses, never guesses.
  ['normalize', {'output-encoding': 'big5'}, 'refused'], ['normalize', {encoding: 'big5'}, 'refused'],
  // Refusals: the page refuses what kelpo-text refuses.
  ['scramble', {by: 'columns', password: 0}], ['scramble', {by: 'rows', password: '12a'}],
  ['scramble', {by: 'diagonal', password: 5}],
];

let browser, page;
test.before(async () => {
  browser = await launch();
  page = await openPage(browser, pageUrl);
});
test.after(async () => {
  await browser.close();
  fs.rmSync(tmp, {recursive: true, force: true});
});

test('every verb on every fixture gives kelpo-text\'s bytes and status', async () => {
  const inputs = fs.readdirSync(fixtures).filter((f) => f.endsWith('.txt') || f.endsWith('.h2v'));
  assert.ok(inputs.length >= 8);
  let compared = 0;
  for (const name of inputs) {
    const file = path.join(fixtures, name);
    const bytes = fs.readFileSync(file);
    for (const [verb, options, refused] of cases) {
      const want = native(verb, options, file);
      const got = await kelpoRun(page, verb, options, bytes);
      const what = `${verb} ${JSON.stringify(options)} on ${name}`;
      if (refused && want.status !== 2) {
        assert.equal(got.status, 2, what);
        assert.match(got.messages.join(' '), /BIG5/, what);
        continue;
      }
      assert.equal(got.status, want.status, what + ': ' + got.messages.join(' '));
      if (want.status !== 2) assert.ok(got.bytes.equals(want.bytes), what);
      if (want.status === 2) assert.ok(got.messages.length > 0 && got.bytes.length === 0, what);
      compared++;
    }
  }
  assert.ok(compared > 200);
});

test('a scrambled result unscrambles through the page as through kelpo-text', async () => {
  const file = path.join(fixtures, 'reshape.txt');
  for (const by of ['columns', 'rows']) {
    const scrambled = path.join(tmp, 'scrambled-' + by);
    fs.writeFileSync(scrambled, native('scramble', {by, password: 31416}, file).bytes);
    const back = await kelpoRun(page, 'unscramble', {by, password: 31416}, fs.readFileSync(scrambled));
    assert.equal(back.status, 0, back.messages.join(' '));
    assert.ok(back.bytes.equals(native('unscramble', {by, password: 31416}, scrambled).bytes), by);
  }
});

// The page's own controls, as a user drives them.
async function openThroughControls(p, file) {
  const input = await p.$('#file');
  await input.uploadFile(file);
  await p.waitForFunction(() => !window.kelpo.busy() && !document.body.hasAttribute('aria-busy'));
  await p.waitForFunction((n) => document.getElementById('status').textContent.includes(n),
                          {}, path.basename(file));
}

async function clickCommand(p, selector) {
  await p.click(selector);
  await p.waitForFunction(() => !window.kelpo.busy());
}

// A scramble button opens the password dialog; the command runs once it is answered.
async function clickScramble(p, selector) {
  await p.click(selector);
  await p.waitForSelector('#password-dialog[open]');
}

async function answerPassword(p, password, marker) {
  await p.waitForSelector('#password-dialog[open]');
  if (marker !== undefined) {
    const on = await p.$eval('#marker', (m) => m.checked);
    if (on !== marker) await p.click('#marker');
  }
  await p.type('#password', String(password));
  await p.click('#password-ok');
  await p.waitForFunction(() => !document.getElementById('password-dialog').open);
  await p.waitForFunction(() => !window.kelpo.busy());
}

const crypto = require('crypto');
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
// The document's digest, for texts too large to carry out of the page.
const docDigest = (p) => p.evaluate(async () => {
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', await window.kelpo.bytes()));
  return Array.from(d, (b) => b.toString(16).padStart(2, '0')).join('');
});
const docBytes = async (p) => Buffer.from(await p.evaluate(async () => Array.from(await window.kelpo.bytes())));

async function downloadFrom(p, selector, folder) {
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder, {recursive: true});
  const cdp = await p.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder, eventsEnabled: true});
  const done = new Promise((resolve) => cdp.on('Browser.downloadProgress', (e) => {
    if (e.state === 'completed') resolve();
  }));
  await p.click(selector);
  await done;
  const [name] = fs.readdirSync(folder);
  return path.join(folder, name);
}

test('controls: scramble, download, open, unscramble gives the text back', async () => {
  const p = await openPage(browser, pageUrl);
  const original = path.join(fixtures, 'reshape.txt');
  for (const [tag, by] of [[1, 'columns'], [2, 'rows']]) {
    await openThroughControls(p, original);
    await clickScramble(p, `[data-command=scramble][data-by=${by}]`);
    await answerPassword(p, 2718);
    const scrambled = await docBytes(p);
    assert.ok(scrambled.equals(native('scramble', {by, password: 2718}, original).bytes), by);
    const saved = await downloadFrom(p, '#download-gbk', path.join(tmp, 'dl-' + tag));
    assert.ok(fs.readFileSync(saved).equals(scrambled), 'downloaded as GBK byte for byte');
    const utf8 = await downloadFrom(p, '#download-utf8', path.join(tmp, 'dl-utf8-' + tag));
    assert.ok(fs.readFileSync(utf8).equals(
        native('scramble', {by, password: 2718, 'output-encoding': 'utf-8'}, original).bytes),
              'downloaded as UTF-8 as kelpo-text writes it');
    await openThroughControls(p, saved);
    await clickScramble(p, `[data-command=unscramble][data-by=${by}]`);
    if (by === 'columns')  // the dialog presets the check box from the markers it finds
      assert.equal(await p.$eval('#marker', (m) => m.checked), true);
    await answerPassword(p, 2718);
    assert.ok((await docBytes(p)).equals(native('unscramble', {by, password: 2718}, saved).bytes),
              'unscrambled ' + by);
  }
  await p.close();
});

test('undo and restore bring back the text before a command', async () => {
  const p = await openPage(browser, pageUrl);
  const file = path.join(fixtures, 'reshape.txt');
  const plain = native('normalize', {}, file).bytes;
  await openThroughControls(p, file);
  await clickCommand(p, '[data-command=mirror]');
  const mirrored = native('mirror', {}, file).bytes;
  assert.ok((await docBytes(p)).equals(mirrored));
  await clickCommand(p, '#restore');
  assert.ok((await docBytes(p)).equals(plain), 'restore gives the text back');
  await clickCommand(p, '#restore');
  assert.ok((await docBytes(p)).equals(mirrored), 'a second restore undoes the first');
  await clickCommand(p, '#undo');
  assert.ok((await docBytes(p)).equals(plain), 'undo steps back over the restore');
  await clickCommand(p, '#undo');
  assert.ok((await docBytes(p)).equals(mirrored));
  await clickCommand(p, '#undo');
  assert.ok((await docBytes(p)).equals(plain));
  // A refused command leaves text and history alone.
  await p.$eval('#pattern', (e) => { e.value = ''; });
  await clickCommand(p, '[data-command=add-lines]');
  await clickCommand(p, '#undo');
  assert.ok((await docBytes(p)).equals(plain));
  await p.close();
});

test('the password dialog keeps its rules', async () => {
  const p = await openPage(browser, pageUrl);
  await openThroughControls(p, path.join(fixtures, 'reshape.txt'));
  const before = await docBytes(p);
  const message = () => p.$eval('#password-message', (e) => e.textContent);
  await clickScramble(p, '[data-command=scramble][data-by=columns]');
  await p.waitForSelector('#password-dialog[open]');
  assert.equal(await p.$eval('#password-caption', (e) => e.textContent), '设定加密密码');
  assert.equal(await p.$eval('#marker-label', (e) => e.textContent), '加入标记符');
  assert.equal(await p.$eval('#marker', (e) => e.checked), true);
  await p.type('#password', '12x');
  assert.equal(await message(), '只能输入数字作为密码！');
  assert.equal(await p.$eval('#password', (e) => e.value), '', 'a non-digit empties the edit');
  await p.click('#password-ok');
  assert.equal(await message(), '请输入密码！');
  assert.equal(await p.$eval('#password-dialog', (d) => d.open), true, 'stays open');
  await p.type('#password', '1234567890');
  assert.equal(await p.$eval('#password', (e) => e.value), '123456789', 'a tenth digit cannot be typed');
  await p.click('#password-cancel');
  await p.waitForFunction(() => !window.kelpo.busy());
  assert.ok((await docBytes(p)).equals(before), 'cancel does nothing');
  await clickScramble(p, '[data-command=scramble][data-by=rows]');
  await answerPassword(p, '000');
  assert.ok((await docBytes(p)).equals(before), 'zeros do nothing, as cancel');
  // The failure list of a column unscramble, with the marker checked on a text without any.
  await clickScramble(p, '[data-command=unscramble][data-by=columns]');
  await answerPassword(p, 5, true);
  const shown = await p.$eval('#messages', (e) => e.textContent);
  assert.match(shown, /^还原出错行：/);
  const rows = native('unscramble', {by: 'columns', password: 5, marker: true}, path.join(fixtures, 'reshape.txt'));
  assert.equal(rows.status, 1);
  assert.ok(shown.includes('1'));
  await p.close();
});

test('bytes that are no character show as boxes and survive edits elsewhere', async () => {
  const p = await openPage(browser, pageUrl);
  const file = path.join(tmp, 'odd.txt');
  // A lone lead byte before a break, 0x80, an unassigned pair, an LF kept before CR LF.
  const odd = Buffer.from([0x41, 0xD6, 0xD0, 0x80, 0x42, 0xB0, 0x0D, 0x0A, 0xA2, 0xA0, 0x0A, 0x0D, 0x0A, 0x43]);
  fs.writeFileSync(file, odd);
  await openThroughControls(p, file);
  const shown = await p.$eval('#text', (t) => t.value);
  assert.equal(shown, 'A中\uF780B\uF7B0\n\uF7A2\uF7A0\uF70A\nC');
  const font = await p.evaluate(() => document.fonts.check('16px "Kelpo Hex Boxes"', '\uF780'));
  assert.ok(font, 'the hex-box font is there for the escapes');
  await p.focus('#text');
  await p.keyboard.press('End');
  await p.evaluate(() => {
    const t = document.getElementById('text');
    t.setSelectionRange(0, 0);
  });
  await p.keyboard.type('墨');
  assert.ok((await docBytes(p)).equals(Buffer.concat([Buffer.from([0xC4, 0xAB]), odd])));
  await p.close();
});

test('the page works from a static server, copies, and asks for nothing after it has loaded', async () => {
  const server = http.createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    res.end(fs.readFileSync(pageFile));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const p = await browser.newPage();
  const requests = [];
  p.on('request', (r) => requests.push(r.url()));
  await p.goto(url, {waitUntil: 'load'});
  await p.evaluate(() => window.kelpo.ready);
  const r = await kelpoRun(p, 'mirror', {}, fs.readFileSync(path.join(fixtures, 'reshape.txt')));
  assert.equal(r.status, 0);
  // 复制 gives other programs the characters, and U+FFFD for a byte that is no character.
  await browser.defaultBrowserContext().overridePermissions(url, ['clipboard-read', 'clipboard-write',
                                                                  'clipboard-sanitized-write']);
  const file = path.join(tmp, 'copy.txt');
  fs.writeFileSync(file, Buffer.from([0xC4, 0xAB, 0xD6, 0xDB, 0x80, 0x0D, 0x0A, 0x61]));
  await openThroughControls(p, file);
  await clickCommand(p, '#copy');
  assert.equal(await p.evaluate(() => navigator.clipboard.readText()), '墨舟\uFFFD\na');
  const outside = requests.filter((u) => !u.startsWith('data:') && !u.startsWith('blob:'));
  assert.deepEqual(outside, [url]);
  await p.close();
  server.close();
});

test('a 10 MB text: the page answers while the worker runs, and the result is kelpo-text\'s', async () => {
  const p = await openPage(browser, pageUrl);
  const big = path.join(tmp, 'big.txt');
  const line = fs.readFileSync(path.join(fixtures, 'reshape.txt'));
  const copies = Math.ceil(10e6 / line.length);
  fs.writeFileSync(big, Buffer.concat(Array(copies).fill(line)));
  await openThroughControls(p, big);
  // While add-columns runs, a timer and a click on another control are handled.
  const answered = await p.evaluate(async () => {
    // Ticks counted while the command runs: the page's own thread is free meanwhile.
    let ticks = 0;
    const timer = setInterval(() => {
      if (window.kelpo.busy()) ticks++;
    }, 5);
    const button = document.querySelector('[data-command=add-columns]');
    button.click();
    const busyThen = window.kelpo.busy();
    while (window.kelpo.busy()) await new Promise((r) => setTimeout(r, 5));
    clearInterval(timer);
    return {busyThen, ticks};
  });
  assert.ok(answered.busyThen, 'the command was running');
  assert.ok(answered.ticks > 0, 'the page ran timers meanwhile');
  const columns = sha256(native('add-columns', {}, big).bytes);
  assert.equal(await docDigest(p), columns);
  assert.equal(await p.$eval('#view', (v) => v.hidden), false, 'shown in the view that draws rows on screen');
  // The texts kept for 恢复特别处理 and 撤销 are held outside the page's module and come back whole.
  await clickCommand(p, '#restore');
  assert.equal(await docDigest(p), sha256(native('normalize', {}, big).bytes), 'restored');
  await clickCommand(p, '#undo');
  assert.equal(await docDigest(p), columns, 'undone');
  await p.close();
});

test('查找 selects each match in turn and 替换 replaces them all as kelpo-text does', async () => {
  const p = await openPage(browser, pageUrl);
  const file = path.join(fixtures, 'search.txt');
  await openThroughControls(p, file);
  const offsets = native('find', {pattern: '墨舟'}, file).bytes.toString().trim().split('\n').map(Number);
  assert.ok(offsets.length >= 2);
  await p.type('#pattern', '墨舟');
  await clickCommand(p, '[data-command=find]');
  const selected = () => p.$eval('#text', (t) => t.value.slice(t.selectionStart, t.selectionEnd));
  assert.equal(await selected(), '墨舟');
  const first = await p.$eval('#text', (t) => t.selectionStart);
  await clickCommand(p, '#find-next');
  assert.equal(await selected(), '墨舟');
  assert.ok(await p.$eval('#text', (t) => t.selectionStart) > first, 'the next match');
  await p.type('#with', 'Kelpo');
  await clickCommand(p, '[data-command=replace]');
  assert.ok((await docBytes(p)).equals(native('replace', {pattern: '墨舟', with: 'Kelpo'}, file).bytes));
  assert.match(await p.$eval('#messages', (e) => e.textContent), new RegExp(`替换了 ${offsets.length} 处`));
  await p.close();
});

test('a text over 1 MiB is edited in the view of the rows on screen', async () => {
  const p = await openPage(browser, pageUrl);
  const big = path.join(tmp, 'view.txt');
  // reshape.txt again and again, each copy after a row 第N份 (GBK) so that rows far apart differ.
  const copy = fs.readFileSync(path.join(fixtures, 'reshape.txt'));
  const parts = [];
  for (let n = 0, size = 0; size < 1.5e6; n++) {
    parts.push(Buffer.from([0xB5, 0xDA]), Buffer.from(String(n)), Buffer.from([0xB7, 0xDD, 0x0D, 0x0A]), copy);
    size += copy.length + String(n).length + 6;
  }
  fs.writeFileSync(big, Buffer.concat(parts));
  const plain = native('normalize', {}, big).bytes;
  await openThroughControls(p, big);
  assert.equal(await p.$eval('#view', (v) => v.hidden), false);
  assert.equal(await p.$eval('#text', (t) => t.hidden), true);
  const rowsShown = () => p.$eval('#view-rows', (t) => t.value);
  assert.ok((await rowsShown()).split('\n').length < 1000, 'only the rows around the screen');

  const mo = Buffer.from([0xC4, 0xAB]);
  // The caret first, then the focus: focus scrolls to the caret, which a draw leaves after the
  // last row drawn, below the screen.
  const typeAtTheTop = async () => {
    await p.$eval('#view-rows', (t) => {
      t.setSelectionRange(0, 0);
      t.focus();
    });
    await p.keyboard.type('墨');
  };
  await typeAtTheTop();
  const once = Buffer.concat([mo, plain]);
  assert.ok((await docBytes(p)).equals(once), '墨 before the first byte');

  const top = await rowsShown();
  await p.evaluate(async () => {
    const v = document.getElementById('view');
    const scrolled = new Promise((r) => v.addEventListener('scroll', r, {once: true}));
    v.scrollTop = v.scrollHeight / 2;
    await scrolled;
  });
  await p.waitForFunction((was) => document.getElementById('view-rows').value !== was, {}, top);
  const line = (await rowsShown()).split('\n')[0];
  await typeAtTheTop();
  const twice = await docBytes(p);
  // twice is once with 墨 at one offset: the start of the row the view begins with.
  assert.equal(twice.length, once.length + 2);
  let at = 0;
  while (twice[at] === once[at]) at++;
  assert.ok(twice.equals(Buffer.concat([once.subarray(0, at), mo, once.subarray(at)])), 'one 墨 more');
  assert.ok(once.subarray(at - 2, at).equals(Buffer.from('\r\n')), 'at a row start');
  const lineBytes = (await kelpoRun(p, 'normalize', {encoding: 'utf-8', 'output-encoding': 'gbk'},
                                    Buffer.from(line))).bytes;
  assert.ok(once.subarray(at, at + lineBytes.length + 2).equals(Buffer.concat([lineBytes, Buffer.from('\r\n')])),
            'the row the view shows first');
  const row = once.subarray(0, at).toString('latin1').split('\r\n').length - 1;
  const rowCount = once.toString('latin1').split('\r\n').length;
  assert.ok(row > rowCount * 0.4 && row < rowCount * 0.6, `row ${row} of ${rowCount}, where the view scrolled to`);

  await clickCommand(p, '#undo');
  assert.ok((await docBytes(p)).equals(once), '撤销 drops the second 墨');
  await clickCommand(p, '#undo');
  assert.equal(await docDigest(p), sha256(plain), 'and then the first');

  // 查找 scrolls the view to a row far down and selects the match in it.
  await p.type('#pattern', '7000份');
  await clickCommand(p, '[data-command=find]');
  const selected = await p.$eval('#view-rows', (t) => ({
    text: t.value.slice(t.selectionStart, t.selectionEnd),
    row: t.value.slice(t.value.lastIndexOf('\n', t.selectionStart - 1) + 1).split('\n')[0],
  }));
  assert.deepEqual(selected, {text: '7000份', row: '第7000份'});
  await p.close();
});
