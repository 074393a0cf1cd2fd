// Puts the page together as one file: the style with the hex-box font inside, the worker's
// source (the engine and worker.js) as a string, and the page's script. One file opens from
// file:// as from any server and makes no request once loaded.
//   node assemble.js PAGE_DIR ENGINE_JS OUT_HTML
'use strict';
const fs = require('fs');
const path = require('path');

const [pageDir, engineJs, out] = process.argv.slice(2);
const read = (name) => fs.readFileSync(path.join(pageDir, name), 'utf8');
// Inside a script element nothing may close it.
const inScript = (js) => js.replace(/<\/(script)/gi, '<\\/$1');

const font = fs.readFileSync(path.join(pageDir, 'hex-boxes.ttf')).toString('base64');
const css = read('page.css').replace('url("hex-boxes.ttf")', `url("data:font/ttf;base64,${font}")`);
const workerSource = fs.readFileSync(engineJs, 'utf8') + '\n' + read('worker.js');
const parts = {
  '<!-- style -->': `<style>\n${css}</style>`,
  '<!-- engine -->': `<script>const KELPO_WORKER_SOURCE = ${inScript(JSON.stringify(workerSource))};</script>`,
  '<!-- script -->': `<script>\n${inScript(read('page.js'))}</script>`,
};
let html = read('index.html');
for (const [mark, part] of Object.entries(parts)) {
  if (!html.includes(mark)) throw new Error(`index.html lacks ${mark}`);
  html = html.replace(mark, () => part);
}
fs.writeFileSync(out, html);
