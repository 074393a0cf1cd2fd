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

  // The document lives in the worker, where the commands run on it; the page knows its size
  // and rows and shows them. A text up to kEditableBytes is edited in one text area; a larger
  // one in a view that holds only the rows on screen, as editable text too.
  const doc = {
    name: '未命名.txt',
    encoding: 'GBK',
    size: 0,
    rowCount: 1,
    glyph: '',
    matches: [],  // byte offsets of the last find, with the one selected
    match: -1,
    edited: false,  // the text area holds edits the worker does not have yet
  };
  const kEditableBytes = 1 << 20;
  const big = () => doc.size > kEditableBytes;

  function showStatus(extra = '') {
    const parts = [doc.name, doc.encoding, `${doc.size} 字节`];
    if (doc.glyph) parts.push(doc.glyph);
    if (extra) parts.push(extra);
    statusBar.textContent = parts.join('　');
  }
  function showMessages(list) {
    messages.textContent = (list || []).join('\n');
  }
  function took(r) {
    if (r.size !== undefined) {
      doc.size = r.size;
      doc.rowCount = r.rowCount;
      doc.glyph = r.glyph;
    }
    return r;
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

  // The view of a large text: a tall box to scroll, and in it a text area with the rows
  // [first, last) around those on screen, the document's bytes [from, to).
  const view = {box: $('view'), size: $('view-size'), rows: $('view-rows'), rowHeight: 24,
                first: 0, last: 0, from: 0, to: 0};
  const kMargin = 30;  // rows kept above and below those on screen

  // Edits the worker does not have yet go to it: the whole text area's text, or the view's rows.
  async function flush() {
    if (!doc.edited) return;
    doc.edited = false;
    if (big()) took(await call('edit', {from: view.from, to: view.to, text: view.rows.value}));
    else took(await call('edit', {from: 0, to: doc.size, text: text.value}));
  }

  function caretRowColumn(area) {
    const before = area.value.slice(0, area.selectionStart);
    const row = before.split('\n').length - 1;
    return {row, column: before.length - (before.lastIndexOf('\n') + 1)};
  }
  // Where row (counted from 0) starts in value.
  function unitOfRow(value, row) {
    let at = 0;
    for (let k = 0; k < row; k++) {
      const nl = value.indexOf('\n', at);
      if (nl === -1) return value.length;
      at = nl + 1;
    }
    return at;
  }

  // Draws the rows on screen, with kMargin more each side; force draws them again even when
  // those shown already cover the screen.
  let drawing = Promise.resolve();
  function drawView(force = false) {
    drawing = drawing.then(async () => {
      if (!big()) return;
      const top = Math.floor(view.box.scrollTop / view.rowHeight);
      const bottom = Math.ceil((view.box.scrollTop + view.box.clientHeight) / view.rowHeight);
      if (!force && top >= view.first && Math.min(bottom, doc.rowCount) <= view.last && view.last > view.first) return;
      const focused = document.activeElement === view.rows;
      const caret = focused ? caretRowColumn(view.rows) : null;
      if (caret) caret.row += view.first;
      await flush();
      const first = Math.max(0, top - kMargin);
      const last = Math.min(doc.rowCount, bottom + kMargin);
      const r = await call('rows', {first, last});
      Object.assign(view, {first, last, from: r.from, to: r.to});
      view.size.style.height = `${doc.rowCount * view.rowHeight}px`;
      view.rows.style.transform = `translateY(${first * view.rowHeight}px)`;
      view.rows.style.height = `${Math.max(1, last - first) * view.rowHeight}px`;
      view.rows.value = r.text;
      if (caret && caret.row >= first && caret.row < last) {
        const at = Math.min(unitOfRow(r.text, caret.row - first) + caret.column, r.text.length);
        view.rows.setSelectionRange(at, at);
      }
    });
    return drawing;
  }
  view.box.addEventListener('scroll', () => requestAnimationFrame(() => drawView()));

  // Shows the document after a change, at the top when it is another text.
  async function show(top = false) {
    doc.matches = [];
    doc.match = -1;
    doc.edited = false;
    const large = big();
    text.hidden = large;
    view.box.hidden = !large;
    $('view-note').hidden = !large;
    if (!large) {
      text.value = (await call('rows', {first: 0, last: doc.rowCount})).text;
      view.rows.value = '';
      return;
    }
    text.value = '';
    view.size.style.height = `${doc.rowCount * view.rowHeight}px`;
    if (top) view.box.scrollTop = 0;
    await drawView(true);
  }

  // One path for every command on the document: edits handed over, the verb, the result shown.
  // The worker keeps the steps for 撤销 and, for special processing and scrambling, the text
  // for 恢复特别处理.
  async function runCommand(verb, options) {
    await flush();
    const r = took(await busy('处理', () => call('doc-run', {verb, options})));
    showMessages(r.messages);
    if (r.status !== 2) await show();
    showStatus();
    return r;
  }

  async function find() {
    await flush();
    const r = await busy('查找', () => call('doc-run', {verb: 'find', options: findOptions()}));
    doc.matches = r.offsets || new Float64Array(0);
    doc.match = -1;
    showMessages(r.status === 2 || !doc.matches.length ? r.messages : [`找到 ${doc.matches.length} 处。`]);
    if (doc.matches.length) await selectMatch(0);
  }

  async function selectMatch(k) {
    doc.match = k;
    const start = doc.matches[k];
    const pattern = (await call('from-display', {text: $('pattern').value})).bytes;
    const [from, to] = (await call('locate', {offsets: [start, start + pattern.length], whole: !big()})).places;
    if (!big()) {
      text.setSelectionRange(from.column, to.column);
      text.focus();
      showStatus(`第 ${k + 1}/${doc.matches.length} 处`);
      return;
    }
    view.box.scrollTop = Math.max(0, (from.row - 3) * view.rowHeight);
    await drawView(true);
    const at = unitOfRow(view.rows.value, from.row - view.first);
    // The selection first: focus scrolls to the caret, which a draw leaves below the screen.
    view.rows.setSelectionRange(at + from.column, at + to.column);
    view.rows.focus({preventScroll: true});
    showStatus(`第 ${k + 1}/${doc.matches.length} 处，第 ${from.row + 1} 行`);
  }

  function findOptions() {
    return {pattern: $('pattern').value, up: $('up').checked, 'match-case': $('match-case').checked,
            'whole-word': $('whole-word').checked};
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
    await flush();
    const markerOn = verb === 'scramble' ? true : (await call('marker-preset')).on;
    const answer = await askPassword(tag, markerOn);
    if (!answer || !/[1-9]/.test(answer.password)) return;  // 取消, or zeros only
    const options = {by, password: answer.password};
    if (verb === 'scramble') options['no-marker'] = !answer.marker;
    else options[answer.marker ? 'marker' : 'no-marker'] = true;
    await runCommand(verb, options);
  }

  async function open(file) {
    await flush();
    const r = await busy('打开', () => call('open', {file, encoding: $('encoding').value}));
    showMessages(r.messages);
    if (r.status === 2) {
      showStatus();
      return;
    }
    took(r);
    doc.name = file.name;
    doc.encoding = r.encoding;
    await show(true);
    showStatus();
  }

  async function download(encoding) {
    await flush();
    const r = await call('bytes', {encoding, blob: true});
    if (r.status === 2) {
      showMessages(r.messages);
      return;
    }
    const a = document.createElement('a');
    a.href = URL.createObjectURL(r.blob);
    a.download = doc.name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // Other programs get the characters; a byte that is no character is U+FFFD to them.
  async function copy() {
    const area = big() ? view.rows : text;
    const chosen = area.selectionStart !== area.selectionEnd
        ? area.value.slice(area.selectionStart, area.selectionEnd)
        : (await flush(), (await call('rows', {first: 0, last: doc.rowCount})).text);
    const plain = chosen.replace(/[\uF700-\uF7FF]/g, '\uFFFD');
    try {
      await navigator.clipboard.writeText(plain);
    } catch {
      area.focus();
      document.execCommand('copy');
    }
    showStatus('已复制');
  }

  // A paste from outside: the private-use characters that stand for bytes are nothing of
  // ours there, so they become '?'.
  for (const area of [text, view.rows]) {
    area.addEventListener('paste', (e) => {
      const pasted = e.clipboardData && e.clipboardData.getData('text/plain');
      if (!pasted || !/[\uF700-\uF7FF]/.test(pasted)) return;
      e.preventDefault();
      area.setRangeText(pasted.replace(/[\uF700-\uF7FF]/g, '?'), area.selectionStart, area.selectionEnd, 'end');
      area.dispatchEvent(new Event('input'));
    });
    area.addEventListener('input', () => {
      doc.edited = true;
    });
  }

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
  // 撤销 first drops edits the worker does not have yet, as one step.
  $('undo').addEventListener('click', () => guarded(async () => {
    if (!doc.edited) took(await call('undo'));
    await show();
    showMessages([]);
    showStatus();
  }));
  $('restore').addEventListener('click', () => guarded(async () => {
    await flush();
    if (!took(await call('restore')).done) return;
    await show();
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
    // verb on the page's document, as its button runs it (without the password dialog).
    async apply(verb, options = {}) {
      let r;
      await guarded(async () => {
        r = await runCommand(verb, options);
      });
      return r && {status: r.status, messages: r.messages};
    },
    // The document's bytes as they are now (the text area's edits included), in encoding
    // ("gbk", the default, or "utf-8").
    async bytes(encoding = 'gbk') {
      await flush();
      return (await call('bytes', {encoding})).bytes;
    },
    busy: () => running,
  };
})();
