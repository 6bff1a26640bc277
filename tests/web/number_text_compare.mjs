// The web module's number text against the desktop's, over the input list
// that tests/web/number_text_compare.cpp makes (see number_text_compare.cmake):
//
//   node number_text_compare.mjs <kymora.js> <inputs> <desktop results>
//
// The module is the one the page carries (built for the browser); it gets its
// .wasm handed in, so node needs neither fetch nor a file system of the
// module's own.  For each input it writes what formatNumber or parseNumber
// give, in the desktop program's form, and compares line by line: the same
// text, and the same double to the last bit.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modulePath, inputsPath, expectedPath] = process.argv.slice(2);
if (!expectedPath) {
  console.error('usage: node number_text_compare.mjs <kymora.js> <inputs> <desktop results>');
  process.exit(2);
}

const { instantiateKymora } = await import(pathToFileURL(resolve(modulePath)).href);
const M = await instantiateKymora(readFileSync(join(dirname(resolve(modulePath)), 'kymora.wasm')));

const floatOf = new Float32Array(1);
const bitsOfFloat = new Uint32Array(floatOf.buffer);
const doubleOf = new Float64Array(1);
const bitsOfDouble = new BigUint64Array(doubleOf.buffer);
const utf8 = new TextDecoder('utf-8', { fatal: true });

function result(line) {
  const payload = line.slice(2);
  if (line.startsWith('f ')) {
    bitsOfFloat[0] = parseInt(payload, 16);
    return M.formatNumber(floatOf[0]);
  }
  if (line.startsWith('t ')) {
    const text = utf8.decode(Buffer.from(payload, 'hex'));
    doubleOf[0] = M.parseNumber(text);
    return bitsOfDouble[0].toString(16).padStart(16, '0');
  }
  return '';
}

const lines = (file) => {
  const all = readFileSync(file, 'latin1').split('\n');
  if (all.at(-1) === '') all.pop();
  return all;
};
const inputs = lines(inputsPath);
const expected = lines(expectedPath);
if (inputs.length === 0 || inputs.length !== expected.length) {
  console.error(`${inputs.length} inputs but ${expected.length} desktop results`);
  process.exit(1);
}

let differences = 0;
const shortened = (s) => (s.length > 80 ? `${s.slice(0, 80)}...` : s);
inputs.forEach((input, k) => {
  const got = result(input);
  if (got !== expected[k] && ++differences <= 20) {
    console.error(`line ${k + 1}: input ${shortened(input)}\n  desktop '${expected[k]}'\n  web     '${got}'`);
  }
});
console.log(`${inputs.length} inputs, ${differences} differences`);
process.exit(differences === 0 ? 0 : 1);
