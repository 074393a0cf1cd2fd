// The page's worker: the engine (kelpoEngine, put before this file) runs every command here,
// so a long run never stops the page. Requests are {id, op, ...}; each gets one reply.
'use strict';

const engine = kelpoEngine();
const utf8 = new TextDecoder();
const ascii = new TextEncoder();

function cString(M, p) {
  let end = p;
  while (M.HEAPU8[end]) end++;
  return utf8.decode(M.HEAPU8.subarray(p, end));
}

// Copies bytes into the module's memory; the caller frees the pointer.
function put(M, bytes) {
  const p = M._kelpo_alloc(bytes.length);
  M.HEAPU8.set(bytes, p);
  return p;
}

function copyOut(M, p, n) {
  return M.HEAPU8.slice(p, p + n);
}

// Text as document bytes, as the text area's text becomes them.
function fromDisplay(M, text) {
  const p = M._kelpo_alloc(text.length * 2);
  const units = new Uint16Array(M.HEAPU8.buffer, p, text.length);
  for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
  const n = M._kelpo_from_display(p, text.length);
  M._kelpo_free(p);
  const bytes = copyOut(M, M._kelpo_bytes_data(), n);
  M._kelpo_convert_done();
  return bytes;
}

// Options as name NUL value NUL; a text value of pattern or with is typed text, taken as the
// dialogs take it (GBK), any other as ASCII. true is a flag; false and null leave it out.
function optionBytes(M, options) {
  const parts = [];
  for (const [name, value] of Object.entries(options || {})) {
    if (value === false || value === null || value === undefined) continue;
    let bytes;
    if (value === true) bytes = new Uint8Array(0);
    else if (value instanceof Uint8Array) bytes = value;
    else if (name === 'pattern' || name === 'with') bytes = fromDisplay(M, String(value));
    else bytes = ascii.encode(String(value));
    parts.push(ascii.encode(name), new Uint8Array(1), bytes, new Uint8Array(1));
  }
  const size = parts.reduce((n, p) => n + p.length, 0);
  const all = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    all.set(p, at);
    at += p.length;
  }
  return all;
}

// Any verb on any bytes, as kelpo-text runs it; the document is not touched.
function run(M, {verb, options, bytes}) {
  const opts = optionBytes(M, options);
  const v = put(M, ascii.encode(verb + '\0'));
  const o = put(M, opts);
  M.HEAPU8.set(bytes, M._kelpo_input(bytes.length));
  bytes = null;  // the module has them now
  M._kelpo_run(v, o, opts.length);
  [v, o].forEach((p) => M._kelpo_free(p));
  const r = report(M, {bytes: copyOut(M, M._kelpo_run_bytes(), M._kelpo_run_size())});
  M._kelpo_run_done();
  return r;
}

// The document's report after a call, with the offsets of a find.
function report(M, extra = {}) {
  return {...JSON.parse(cString(M, M._kelpo_run_report())), ...extra};
}

// The file is read into the module a part at a time: only the module holds it whole.
async function openFile(M, {file, encoding}) {
  const size = file.size;
  const p = M._kelpo_input(size);
  const part = 1 << 20;
  for (let at = 0; at < size; at += part) {
    const chunk = new Uint8Array(await file.slice(at, Math.min(size, at + part)).arrayBuffer());
    M.HEAPU8.set(chunk, p + at);
  }
  const opts = optionBytes(M, {encoding});
  const o = put(M, opts);
  M._kelpo_doc_open(o, opts.length);
  M._kelpo_free(o);
  return report(M);
}

// A find's offsets, decimal digits and LF each, read straight into numbers: a text of many
// matches would otherwise become as many strings.
function offsetsOf(digits) {
  let n = 0;
  for (let i = 0; i < digits.length; i++) n += digits[i] === 10;
  const offsets = new Float64Array(n);
  for (let i = 0, k = 0, v = 0; i < digits.length; i++) {
    if (digits[i] === 10) {
      offsets[k++] = v;
      v = 0;
    } else {
      v = v * 10 + digits[i] - 48;
    }
  }
  return offsets;
}

function runOnDocument(M, {verb, options}) {
  const opts = optionBytes(M, options);
  const v = put(M, ascii.encode(verb + '\0'));
  const o = put(M, opts);
  M._kelpo_doc_run(v, o, opts.length);
  [v, o].forEach((q) => M._kelpo_free(q));
  const r = report(M);
  if (verb === 'find' && r.status !== 2) r.offsets = offsetsOf(M.HEAPU8.subarray(M._kelpo_run_bytes(),
                                                                       M._kelpo_run_bytes() + M._kelpo_run_size()));
  M._kelpo_run_done();
  return r;
}

// Typed text in place of the document's bytes [from, to).
function edit(M, {from, to, text}) {
  const p = M._kelpo_alloc(text.length * 2);
  const units = new Uint16Array(M.HEAPU8.buffer, p, text.length);
  for (let i = 0; i < text.length; i++) units[i] = text.charCodeAt(i);
  M._kelpo_doc_edit(from, to, p, text.length);
  M._kelpo_free(p);
  return report(M);
}

const utf16 = new TextDecoder('utf-16le');
// Rows [first, last) of the document as the text area shows them, with the bytes they span.
function rows(M, {first, last}) {
  const n = M._kelpo_doc_display(first, last);
  const q = M._kelpo_display_data();
  const text = utf16.decode(M.HEAPU8.subarray(q, q + 2 * n));
  M._kelpo_convert_done();
  const count = Math.max(first, last - 1);
  return {text, from: M._kelpo_doc_row_start(first), to: M._kelpo_doc_row_end(count)};
}

// Where each byte offset is shown: its row, and the units before it in its row; with whole,
// the units before it in the whole text.
function locate(M, {offsets, whole}) {
  return {places: offsets.map((off) => {
    const row = M._kelpo_doc_row_of(off);
    return {row, column: M._kelpo_doc_units(whole ? 0 : M._kelpo_doc_row_start(row), off)};
  })};
}

// The document in encoding (gbk: its bytes), as a copy, or as a Blob made straight from the
// module's memory for a download.
function documentBytes(M, {encoding, blob}) {
  let p = M._kelpo_doc_data(), n = M._kelpo_doc_size(), r = {status: 0, messages: []};
  if (encoding && encoding !== 'gbk') {
    const e = put(M, ascii.encode(encoding + '\0'));
    M._kelpo_doc_export(e);
    M._kelpo_free(e);
    r = report(M);
    [p, n] = [M._kelpo_run_bytes(), M._kelpo_run_size()];
  }
  if (r.status !== 2) {
    if (blob) r.blob = new Blob([M.HEAPU8.subarray(p, p + n)], {type: 'application/octet-stream'});
    else r.bytes = copyOut(M, p, n);
  }
  M._kelpo_run_done();
  return r;
}

const ops = {
  run,
  open: openFile,
  'doc-run': runOnDocument,
  edit,
  undo: (M) => ({done: M._kelpo_doc_undo() !== 0, ...report(M)}),
  restore: (M) => ({done: M._kelpo_doc_restore() !== 0, ...report(M)}),
  rows,
  locate,
  bytes: documentBytes,
  'from-display': (M, {text}) => ({bytes: fromDisplay(M, text)}),
  'marker-preset': (M) => ({on: M._kelpo_doc_marker_preset() !== 0}),
  'scramble-texts': (M) => ({texts: JSON.parse(cString(M, M._kelpo_scramble_texts()))}),
};

// One request at a time, in the order they came: an open reads its file in parts, and no
// other call may come between.
let queue = engine;
self.onmessage = (event) => {
  const {id, op} = event.data;
  queue = queue.then(async (M) => {
    try {
      const reply = await ops[op](M, event.data);
      const transfer = [reply.bytes, reply.offsets].filter(Boolean).map((a) => a.buffer);
      self.postMessage({id, ok: true, ...reply}, transfer);
    } catch (error) {
      self.postMessage({id, ok: false, error: String(error && error.message || error)});
    }
    return M;
  });
};
