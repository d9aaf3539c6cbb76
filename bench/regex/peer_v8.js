// V8 side of vantello-bench's "v8" peer (peer_v8.cpp starts one node process per workload).
//
// Usage: node --no-regexp-tier-up peer_v8.js PATTERN.u16 HAYSTACK.u16 FLAGS CAP_MS MAX_SAMPLES
//            MIN_SAMPLE_NS BATCH_SMALL(0|1) COMPILE_SAMPLES
// PATTERN and HAYSTACK are UTF-16LE files written by the benchmark from the same UTF-16 text the
// other engines search. FLAGS is "-", "i", "m" or "im"; the RegExp gets "g" plus those.
// The global search is the exec loop with the benchmark's rule: after an empty match lastIndex
// moves one code unit on. exec builds every match's array with all its captures; the loop keeps
// the match's start and end in a reused Int32Array (as the other peers keep offsets in a reused
// vector) and lets the array go. Keeping the arrays themselves costs V8 garbage collection (about
// 5x on \w+ over a novel), and asking for the capture offsets (flag d) 2-4x: this is V8 at its
// fastest, so a comparison with it errs in V8's favour. Timing follows bench/regex/timing.cpp
// (samples until the time cap or the sample limit; runs shorter than MIN_SAMPLE_NS are batched),
// after a longer warm-up than the other engines need (below). Prints one line:
//   count=N checksum=N runs=N samples=N median_ns=N compile_ns=N
// An invalid pattern prints "unsupported=<message>" and exits with status 3.
'use strict';
const fs = require('fs');

const [patternPath, haystackPath, flagText, capMs, maxSamples, minSampleNs, batchSmall,
       compileSamples] = process.argv.slice(2);
const pattern = fs.readFileSync(patternPath).toString('utf16le');
const text = fs.readFileSync(haystackPath).toString('utf16le');
const flags = 'g' + (flagText === '-' ? '' : flagText);

function now() {
  return Number(process.hrtime.bigint());
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

let re;
const compileTimes = [];
try {
  for (let i = 0; i < Math.max(1, Number(compileSamples)); ++i) {
    const t0 = now();
    re = new RegExp(pattern, flags);
    compileTimes.push(now() - t0);
  }
} catch (e) {
  process.stdout.write(`unsupported=${String(e.message).replace(/\s+/g, ' ')}\n`);
  process.exit(3);
}

let offsets = new Int32Array(1024);
let stored = 0;  // int32s in use: two per match
function findAll() {
  stored = 0;
  re.lastIndex = 0;
  let m;
  while ((m = re.exec(text)) !== null) {
    if (stored + 2 > offsets.length) {
      const bigger = new Int32Array(offsets.length * 2);
      bigger.set(offsets);
      offsets = bigger;
    }
    const length = m[0].length;
    offsets[stored++] = m.index;
    offsets[stored++] = m.index + length;
    if (length === 0) re.lastIndex++;
  }
}

const capNs = Number(capMs) * 1e6;
const begin = now();
findAll();
let first = Math.max(now() - begin, 1);
let runs = 1;
// Warm-up: V8 runs a function in its interpreter and baseline tiers until it has been called
// often enough; the exec loop of a short workload reaches optimised code after about a hundred
// runs (log-extract-m: 380 us on the first run, 150 us at run 50, 18 us from run 93 on). Up to
// 200 runs or a quarter of the time cap go to warming up, so that the samples time V8 at its
// fastest; the batch size is then worked out from the last warm-up run.
while (runs < 200 && first < capNs && now() - begin < capNs / 4) {
  const t0 = now();
  findAll();
  first = Math.max(now() - t0, 1);
  ++runs;
}
const samples = [];
if (first >= capNs || Number(maxSamples) <= 1) {
  samples.push(first);
} else {
  const batch = first >= Number(minSampleNs) || batchSmall !== '1'
      ? 1 : Math.ceil(Number(minSampleNs) / first);
  while (samples.length < Number(maxSamples) && now() - begin < capNs) {
    const t0 = now();
    for (let i = 0; i < batch; ++i) findAll();
    samples.push((now() - t0) / batch);
    runs += batch;
  }
  if (samples.length === 0) samples.push(first);
}

let checksum = 0;
for (let i = 0; i < stored; i += 2) checksum += offsets[i + 1] - offsets[i];
process.stdout.write(`count=${stored / 2} checksum=${checksum} runs=${runs} ` +
                     `samples=${samples.length} median_ns=${Math.round(median(samples))} ` +
                     `compile_ns=${Math.round(median(compileTimes))}\n`);
