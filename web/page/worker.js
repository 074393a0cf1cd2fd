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

// The text area's text for bytes, as UTF-16 units: handed over, not copied, and read into a
// string on the page's side.
function toDisplay(M, bytes) {
  const p = put(M, bytes);
  const n = M._kelpo_to_display(p, bytes.length);
  M._kelpo_free(p);
  const q = M._kelpo_display_data();
  const units = M.HEAPU8.slice(q, q + 2 * n);
  M._kelpo_convert_done();
  return units;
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

function run(M, {verb, options, bytes, display}) {
  const opts = optionBytes(M, options);
  const v = put(M, ascii.encode(verb + '\0'));
  const o = put(M, opts);
  M.HEAPU8.set(bytes, M._kelpo_input(bytes.length));
  bytes = null;  // the module has them now
  M._kelpo_run(v, o, opts.length);
  [v, o].forEach((p) => M._kelpo_free(p));
  const report = JSON.parse(cString(M, M._kelpo_run_report()));
  const out = copyOut(M, M._kelpo_run_bytes(), M._kelpo_run_size());
  M._kelpo_run_done();
  report.bytes = out;
  if (display && report.status !== 2) report.units = toDisplay(M, out);
  return report;
}

// Each offset into bytes as an offset into their text.
function displayOffsets(M, {bytes, offsets}) {
  const p = put(M, bytes);
  const result = offsets.map((off) => M._kelpo_to_display(p, Math.min(off, bytes.length)));
  M._kelpo_free(p);
  M._kelpo_convert_done();
  return result;
}

const ops = {
  run,
  'to-display': (M, {bytes}) => ({units: toDisplay(M, bytes)}),
  'from-display': (M, {text}) => ({bytes: fromDisplay(M, text)}),
  'display-offsets': (M, d) => ({offsets: displayOffsets(M, d)}),
  'marker-preset': (M, {bytes}) => {
    const p = put(M, bytes);
    const on = M._kelpo_marker_preset(p, bytes.length) !== 0;
    M._kelpo_free(p);
    return {on};
  },
  'scramble-texts': (M) => ({texts: JSON.parse(cString(M, M._kelpo_scramble_texts()))}),
};

self.onmessage = async (event) => {
  const {id, op} = event.data;
  try {
    const M = await engine;
    const reply = ops[op](M, event.data);
    const transfer = [reply.bytes, reply.units].filter(Boolean).map((a) => a.buffer);
    self.postMessage({id, ok: true, ...reply}, transfer);
  } catch (error) {
    self.postMessage({id, ok: false, error: String(error && error.message || error)});
  }
};
