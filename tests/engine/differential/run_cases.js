// Runs the differential test's cases through Node's RegExp and writes the results as JSON.
// Usage: node run_cases.js cases.json results.json
// Each case {p: pattern, i: ignoreCase, s: subject}; each result is the list of global matches,
// every match [index, match text, group texts (null when a group did not take part)...], or
// {error: message} when Node rejects the pattern.
'use strict';
const fs = require('fs');
const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const results = cases.map(({p, i, s}) => {
  let re;
  try {
    re = new RegExp(p, i ? 'gi' : 'g');
  } catch (e) {
    return {error: String(e.message)};
  }
  const matches = [];
  let m;
  while ((m = re.exec(s)) !== null) {
    matches.push([m.index, ...Array.from(m, (g) => (g === undefined ? null : g))]);
    if (m[0] === '') re.lastIndex++;  // the flavour's empty-match rule
  }
  return matches;
});
fs.writeFileSync(process.argv[3], JSON.stringify(results));
