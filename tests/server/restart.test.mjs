// The server's process ended from outside (kill -9): it answers again within seconds, on the
// same address and with the same database, and its log says why it started again.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { env, request, result, signUp } from './backend.mjs';

const runFile = name => readFileSync(join(env.KELVADOR_BACKEND_DIR, name), 'utf8').trim();

async function answered() {
  try {
    return (await request('GET', 'health')).status === 200;
  } catch {
    return false;
  }
}

test('a server whose process was killed starts again by itself, with its data and a line in its log', async () => {
  const ann = await signUp();
  const pid = Number(runFile('server.pid'));
  process.kill(pid, 'SIGKILL');
  // Only the wall clock tells a server that never comes back; generous for a loaded machine.
  const deadline = Date.now() + 60000;
  while (!(runFile('server.pid') !== String(pid) && await answered())) {
    assert.ok(Date.now() < deadline, 'the server did not start again');
    await sleep(200);
  }
  assert.deepEqual(await result('getFriends', {}, ann.token), []);
  const lines = runFile('server.log').split('\n').filter(line => line.includes('starts again'));
  assert.match(lines.at(-1), /its last process ended \(signal SIGKILL\)/);
});
