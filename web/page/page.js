// The page: the document's bytes, the text area that shows them, and the commands, which
// run in the worker (KELPO_WORKER_SOURCE, put into the page when it is built).
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const text = $('text');
  const statusBar = $('status');
  const messages = $('messages');

  // The worker starts from a blob: a page opened from file:// may not load one from a file.
  const worker = new Worker(URL.createObjectURL(
      new Blob([KELPO_WORKER_SOURCE], {type: 'text/javascript'})));
  let nextId = 1;
  const waiting = new Map();
  worker.onmessage = (event) => {
    const {id, ok, error} = event.data;
    const w = waiting.get(id);
    waiting.delete(id);
    if (ok) w.resolve(event.data);
    else w.reject(new Error(error));
  };
  function call(op, data = {}, transfer = []) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      waiting.set(id, {resolve, reject});
      worker.postMessage({id, op, ...data}, transfer);
    });
  }

  // The document: its bytes (GB18030, CR LF breaks) are the truth. The text area shows them;
  // once it is edited, its text is turned back into bytes before the next command.
  const doc = {
    bytes: new Uint8Array(0),
    name: '未命名.txt',
    encoding: 'GBK',
    edited: false,  // the text area holds edits not yet in bytes
    history: [],    // bytes before each change, for 撤销
    backup: null,   // bytes before the last special or scramble command, for 恢复特别处理
    glyph: '',
    matches: [],    // byte offsets of the last find, with the one selected
    match: -1,
  };
  // 撤销 goes back up to 50 steps, as far as they fit in 64 MiB; the last step always.
  const kHistory = 50, kHistoryBytes = 64 << 20;

  function showStatus(extra = '') {
    const parts = [doc.name, doc.encoding, `${doc.bytes.length} 字节`];
    if (doc.glyph) parts.push(doc.glyph);
    if (extra) parts.push(extra);
    statusBar.textContent = parts.join('　');
  }
  function showMessages(list) {
    messages.textContent = (list || []).join('\n');
  }

  // A run that takes longer than a moment shows that it is working, and for how long.
  async function busy(what, work) {
    const started = performance.now();
    const timer = setInterval(() => {
      statusBar.classList.add('busy');
      statusBar.textContent = `正在${what}…　${((performance.now() - started) / 1000).toFixed(1)} 秒`;
    }, 250);
    document.body.setAttribute('aria-busy', 'true');
    try {
      return await work();
    } finally {
      clearInterval(timer);
      statusBar.classList.remove('busy');
      document.body.removeAttribute('aria-busy');
    }
  }

  async function currentBytes() {
    if (doc.edited) {
      const r = await call('from-display', {text: text.value});
      doc.bytes = r.bytes;
      doc.edited = false;
    }
    return doc.bytes;
  }

  // A text area lays out all its text at once, which takes seconds from a few MB on; a
  // larger text is shown read-only in a view that draws only the rows on screen.
  const kEditableUnits = 1 << 20;
  const view = {box: $('view'), size: $('view-size'), rows: $('view-rows'), text: '', starts: null,
                rowHeight: 24};

  function rowStarts(s) {
    let n = 1;
    for (let i = s.indexOf('\n'); i !== -1; i = s.indexOf('\n', i + 1)) n++;
    const starts = new Float64Array(n + 1);
    let k = 1;
    for (let i = s.indexOf('\n'); i !== -1; i = s.indexOf('\n', i + 1)) starts[k++] = i + 1;
    starts[n] = s.length + 1;
    return starts;
  }

  function drawView() {
    const rows = view.starts.length - 1;
    const first = Math.max(0, Math.floor(view.box.scrollTop / view.rowHeight) - 5);
    const last = Math.min(rows, first + Math.ceil(view.box.clientHeight / view.rowHeight) + 10);
    view.rows.style.transform = `translateY(${first * view.rowHeight}px)`;
    view.rows.textContent = view.text.slice(view.starts[first], Math.max(view.starts[first], view.starts[last] - 1));
  }
  view.box.addEventListener('scroll', () => requestAnimationFrame(drawView));

  function scrollViewTo(offset) {
    let lo = 0, hi = view.starts.length - 2;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (view.starts[mid] <= offset) lo = mid;
      else hi = mid - 1;
    }
    view.box.scrollTop = Math.max(0, (lo - 3) * view.rowHeight);
    drawView();
    return lo + 1;
  }

  const utf16 = new TextDecoder('utf-16le');
  async function show(bytes, units) {
    doc.bytes = bytes;
    const s = utf16.decode(units || (await call('to-display', {bytes})).units);
    const big = s.length > kEditableUnits;
    text.value = big ? '' : s;
    text.hidden = big;
    view.box.hidden = !big;
    $('view-note').hidden = !big;
    view.text = big ? s : '';
    view.starts = big ? rowStarts(s) : null;
    if (big) {
      view.size.style.height = `${(view.starts.length - 1) * view.rowHeight}px`;
      view.box.scrollTop = 0;
      drawView();
    }
    doc.edited = false;
    doc.matches = [];
    doc.match = -1;
  }
  const shownText = () => (text.hidden ? view.text : text.value);

  function remember(bytes) {
    doc.history.push(bytes);
    let total = doc.history.reduce((n, b) => n + b.length, 0);
    while (doc.history.length > 1 && (doc.history.length > kHistory || total > kHistoryBytes))
      total -= doc.history.shift().length;
  }

  const kSpecial = new Set(['h2v', 'v2h', 'mirror', 'add-lines', 'add-columns', 'remove-lines',
                            'remove-spaces', 'scramble', 'unscramble']);

  // One path for every command that changes the text: bytes out of the text area, the verb,
  // the result shown, the bytes before kept for 撤销 and, for special processing and
  // scrambling, for 恢复特别处理.
  async function runCommand(verb, options) {
    const before = await currentBytes();
    const r = await busy('处理', () => call('run', {
      verb, bytes: before,
      options: {...options, encoding: 'gbk', 'output-encoding': 'gbk'}, display: true}));
    showMessages(r.messages);
    if (r.status === 2) {
      showStatus();
      return r;
    }
    remember(before);
    if (kSpecial.has(verb)) doc.backup = before;
    doc.glyph = r.glyph;
    await show(r.bytes, r.units);
    showStatus();
    return r;
  }

  async function find() {
    const bytes = await currentBytes();
    const r = await busy('查找', () => call('run', {verb: 'find', bytes: bytes.slice(), options: findOptions()}));
    doc.matches = new TextDecoder().decode(r.bytes).split('\n').filter(Boolean).map(Number);
    doc.match = -1;
    showMessages(r.status === 2 || !doc.matches.length ? r.messages : [`找到 ${doc.matches.length} 处。`]);
    if (doc.matches.length) await selectMatch(0);
  }

  async function selectMatch(k) {
    doc.match = k;
    const start = doc.matches[k];
    const pattern = (await call('from-display', {text: $('pattern').value})).bytes;
    const [from, to] = (await call('display-offsets', {bytes: doc.bytes.slice(),
                                                        offsets: [start, start + pattern.length]})).offsets;
    if (text.hidden) {
      showStatus(`第 ${k + 1}/${doc.matches.length} 处，第 ${scrollViewTo(from)} 行`);
      return;
    }
    text.focus();
    text.setSelectionRange(from, to);
    showStatus(`第 ${k + 1}/${doc.matches.length} 处`);
  }

  function findOptions() {
    return {pattern: $('pattern').value, up: $('up').checked, 'match-case': $('match-case').checked,
            'whole-word': $('whole-word').checked, encoding: 'gbk'};
  }

  // The password dialog: digits only (any other key empties the edit), at most nine, and a
  // value of 0 does nothing, as after 取消.
  let scrambleTexts = [];
  function askPassword(tag, markerOn) {
    const t = scrambleTexts.find((c) => c.tag === tag) || {};
    const dialog = $('password-dialog');
    $('password-caption').textContent = t.caption || '';
    $('password-prompt').textContent = t.prompt || '';
    $('marker-label').textContent = t.checkBox || '';
    $('marker').checked = markerOn;
    $('password').value = '';
    $('password-message').textContent = '';
    return new Promise((resolve) => {
      const done = (value) => {
        dialog.onclose = null;
        if (dialog.open) dialog.close();
        resolve(value);
      };
      $('password-ok').onclick = () => {
        const v = $('password').value;
        if (!v) {
          $('password-message').textContent = '请输入密码！';
          $('password').focus();
          return;
        }
        done({password: v, marker: $('marker').checked});
      };
      $('password-cancel').onclick = () => done(null);
      dialog.onclose = () => done(null);  // Escape or the close box counts as 取消
      dialog.showModal();
      $('password').focus();
    });
  }
  $('password').addEventListener('input', () => {
    if (/^[0-9]*$/.test($('password').value)) return;
    $('password-message').textContent = '只能输入数字作为密码！';
    $('password').value = '';
  });
  $('password').addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      $('password-ok').click();
    }
  });

  async function scrambleCommand(button) {
    const verb = button.dataset.command, by = button.dataset.by, tag = Number(button.dataset.tag);
    const markerOn = verb === 'scramble' ? true
        : (await call('marker-preset', {bytes: (await currentBytes()).slice()})).on;
    const answer = await askPassword(tag, markerOn);
    if (!answer || !/[1-9]/.test(answer.password)) return;  // 取消, or zeros only
    const options = {by, password: answer.password};
    if (verb === 'scramble') options['no-marker'] = !answer.marker;
    else options[answer.marker ? 'marker' : 'no-marker'] = true;
    await runCommand(verb, options);
  }

  async function open(file) {
    const raw = new Uint8Array(await file.arrayBuffer());
    const r = await busy('打开', () => call('run', {
      verb: 'normalize', bytes: raw,
      options: {encoding: $('encoding').value, 'output-encoding': 'gbk'}, display: true}));
    showMessages(r.messages);
    if (r.status === 2) {
      showStatus();
      return;
    }
    if (doc.bytes.length || doc.edited) remember(await currentBytes());
    doc.name = file.name;
    doc.encoding = r.encoding;
    doc.glyph = '';
    doc.backup = null;
    await show(r.bytes, r.units);
    showStatus();
  }

  async function download(encoding) {
    const bytes = await currentBytes();
    let out = bytes;
    if (encoding === 'utf-8') {
      const r = await call('run', {verb: 'normalize', bytes: bytes.slice(),
                                   options: {encoding: 'gbk', 'output-encoding': 'utf-8'}});
      if (r.status === 2) {
        showMessages(r.messages);
        return;
      }
      out = r.bytes;
    }
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([out], {type: 'application/octet-stream'}));
    a.download = doc.name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // Other programs get the characters; a byte that is no character is U+FFFD to them.
  async function copy() {
    const chosen = !text.hidden && text.selectionStart !== text.selectionEnd
        ? text.value.slice(text.selectionStart, text.selectionEnd) : shownText();
    const plain = chosen.replace(/[\uF700-\uF7FF]/g, '\uFFFD');
    try {
      await navigator.clipboard.writeText(plain);
    } catch {
      text.focus();
      document.execCommand('copy');
    }
    showStatus('已复制');
  }

  // A paste from outside: the private-use characters that stand for bytes are nothing of
  // ours there, so they become '?'.
  text.addEventListener('paste', (e) => {
    const pasted = e.clipboardData && e.clipboardData.getData('text/plain');
    if (!pasted || !/[\uF700-\uF7FF]/.test(pasted)) return;
    e.preventDefault();
    text.setRangeText(pasted.replace(/[\uF700-\uF7FF]/g, '?'), text.selectionStart, text.selectionEnd, 'end');
    text.dispatchEvent(new Event('input'));
  });
  text.addEventListener('input', () => {
    if (!doc.edited) remember(doc.bytes);
    doc.edited = true;
  });

  // One handler for every button: a command never runs while another is running.
  let running = false;
  async function guarded(work) {
    if (running) return;
    running = true;
    try {
      await work();
    } catch (error) {
      showMessages([String(error.message || error)]);
    } finally {
      running = false;
    }
  }

  document.querySelectorAll('[data-command]').forEach((button) => {
    button.addEventListener('click', () => guarded(async () => {
      const verb = button.dataset.command;
      if (verb === 'scramble' || verb === 'unscramble') return scrambleCommand(button);
      if (verb === 'find') return find();
      if (verb === 'replace') return runCommand('replace', {...findOptions(), with: $('with').value});
      return runCommand(verb, {});
    }));
  });
  $('find-next').addEventListener('click', () => guarded(async () => {
    if (!doc.matches.length || doc.edited) return find();
    await selectMatch((doc.match + 1) % doc.matches.length);
  }));
  $('undo').addEventListener('click', () => guarded(async () => {
    if (!doc.history.length) return;
    await show(doc.history.pop());
    doc.glyph = '';
    showMessages([]);
    showStatus();
  }));
  $('restore').addEventListener('click', () => guarded(async () => {
    if (!doc.backup) return;
    const now = await currentBytes();
    remember(now);
    const back = doc.backup;
    doc.backup = now;  // a second restore undoes the first
    await show(back);
    showStatus();
  }));
  $('file').addEventListener('change', () => guarded(async () => {
    const file = $('file').files[0];
    if (file) await open(file);
    $('file').value = '';
  }));
  $('download-gbk').addEventListener('click', () => guarded(() => download('gbk')));
  $('download-utf8').addEventListener('click', () => guarded(() => download('utf-8')));
  $('copy').addEventListener('click', () => guarded(copy));

  // For scripts and tests: any verb on any bytes, as kelpo-text runs it (options by the
  // verb's option names without "--"); the page's own text is not touched.
  const ready = call('scramble-texts').then((r) => {
    scrambleTexts = r.texts;
    showStatus();
  });
  window.kelpo = {
    ready,
    async run(verb, options = {}, bytes = new Uint8Array(0)) {
      if (typeof bytes === 'string') bytes = new TextEncoder().encode(bytes);
      const r = await call('run', {verb, options, bytes: new Uint8Array(bytes)});
      return {bytes: r.bytes, status: r.status, messages: r.messages, encoding: r.encoding, rows: r.rows};
    },
    // The document's bytes as they are now (the text area's edits included).
    async bytes() {
      return (await currentBytes()).slice();
    },
    busy: () => running,
  };
})();
