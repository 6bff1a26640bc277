// Writes beside each file named on the command line its gzip (.gz, level 9)
// and Brotli (.br, quality 11) forms, for static hosts that send a file's
// compressed form to a browser that asks for it (nginx's gzip_static and
// brotli_static, Caddy's precompressed, Apache's MultiViews).  A form no
// smaller than the file is left out.  Both are the same bytes on every
// build: node's zlib writes no time or name into a gzip header.
//
//   node precompress.mjs <file>…
import { readFileSync, writeFileSync } from 'node:fs';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

for (const file of process.argv.slice(2)) {
  const data = readFileSync(file);
  const forms = {
    gz: gzipSync(data, { level: 9 }),
    br: brotliCompressSync(data, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_SIZE_HINT]: data.length,
      },
    }),
  };
  for (const [suffix, packed] of Object.entries(forms)) {
    if (packed.length < data.length) writeFileSync(`${file}.${suffix}`, packed);
  }
}
