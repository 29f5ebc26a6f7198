// The same fields from Node's URL class, one JSON line per input line.
const readline = require('readline');
const FIELDS = ['href', 'protocol', 'username', 'password', 'hostname', 'port', 'host', 'pathname', 'search', 'hash',
                'origin'];
const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  let out;
  try {
    const url = new URL(JSON.parse(line));
    out = { ok: true };
    for (const field of FIELDS) out[field] = url[field];
  } catch (error) {
    out = { ok: false };
  }
  process.stdout.write(JSON.stringify(out) + '\n');
});
