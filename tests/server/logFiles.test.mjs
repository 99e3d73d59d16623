// The log and the mailbox folder on disk, driven in this process with small bounds: what a
// flood leaves stays within them, and what was left out of the log is counted there.

import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const require = createRequire(import.meta.url);
const { ServerLog } = require('../../server/serverLog.js');
const { FileMailAdapter } = require('../../server/FileMailAdapter.js');
const { cappedOutput, MAX_OUTPUT } = require('../../server/cappedOutput.js');

const scratch = mkdtempSync(join(tmpdir(), 'kv-logfiles-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

test('the log is begun afresh past its size and keeps only its newest files', () => {
  const folder = mkdtempSync(join(scratch, 'log-'));
  const file = join(folder, 'server.log');
  const log = new ServerLog({ file, maxBytes: 4096, keep: 2, perKind: 1e9, perMinute: 1e9 });
  for (let i = 0; i < 2000; i++) {
    log.log('error', `refused request ${i} ${'x'.repeat(i % 300)}`);
  }
  assert.deepEqual(readdirSync(folder).sort(), ['server.log', 'server.log.1', 'server.log.2']);
  for (const name of readdirSync(folder)) {
    assert.ok(statSync(join(folder, name)).size <= 4096, name);
  }
  // The newest line is in the file being written, the one before it in the newest old file.
  assert.match(readFileSync(file, 'utf8'), /refused request 1999 /);
  assert.match(readFileSync(`${file}.1`, 'utf8'), /refused request 19\d\d /);
});

test('past their count a minute, lines of one kind and lines in all are counted, not written', () => {
  let now = 0;
  const lines = [];
  const log = new ServerLog({ write: line => lines.push(line), perKind: 3, perMinute: 10, now: () => now });
  for (let i = 0; i < 100; i++) {
    log.log('error', `Failed running cloud function invite for user u${i}`);
  }
  log.log('warn', 'another kind of line');
  assert.equal(lines.length, 4);
  // Many kinds together meet the count in all.
  for (let i = 0; i < 50; i++) {
    log.log('warn', `kind${i} of its own`);
  }
  assert.equal(lines.length, 10);
  log.reportLeftOut();
  const counts = lines.slice(10);
  assert.ok(counts.some(line => line.includes('error: Failed running cloud function invite... (97 more lines like this were left out)')),
    counts.join(''));
  assert.equal(counts.length, 1 + 44, counts.join(''));
  // A minute later each kind is written again.
  now = 60 * 1000;
  log.log('error', 'Failed running cloud function invite for user u0');
  assert.match(lines.at(-1), /for user u0/);
});

test('the mailbox folder keeps its newest mails', async () => {
  const folder = join(scratch, 'mail');
  const mail = new FileMailAdapter(folder, { maxMails: 5 });
  for (let i = 0; i < 30; i++) {
    await mail.sendMail({ to: `p${i}@example.com`, subject: 'Reset', text: 'a link' });
    await new Promise(resolve => setTimeout(resolve, 2));
  }
  const kept = readdirSync(folder).sort().map(name => readFileSync(join(folder, name), 'utf8').split('\n')[0]);
  assert.deepEqual(kept, [25, 26, 27, 28, 29].map(i => `To: p${i}@example.com`));
});

test('what the servers write outside their log is kept to its megabyte over all their restarts', () => {
  const written = [];
  const out = cappedOutput({ write: chunk => written.push(Buffer.from(chunk)) }, MAX_OUTPUT);
  assert.equal(MAX_OUTPUT, 1024 * 1024);
  // Three servers one after another, each writing more than the bound, in pieces of any size.
  for (let run = 0; run < 3; run++) {
    for (let i = 0; i < 1000; i++) {
      out.write(i % 2 ? `run ${run}: ${'x'.repeat(i)}\n` : Buffer.alloc(1500 + i, 'y'));
    }
  }
  const text = Buffer.concat(written).toString();
  const note = '\n[server.out is full: what the server writes here is left out from now on]\n';
  assert.ok(text.endsWith(note), text.slice(-200));
  assert.equal(Buffer.byteLength(text), MAX_OUTPUT + Buffer.byteLength(note));
  assert.equal(text.indexOf('server.out is full'), text.lastIndexOf('server.out is full'));
  assert.ok(!text.includes('run 1:'));
});
