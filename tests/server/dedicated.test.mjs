// A server of this file's own, as an operator runs it: with its limits on log-ins, reset
// mails, sign-ups and invitations (the shared test server runs without them, since the whole
// test run makes its accounts from this one machine), and logging at its most talkative level.

import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const scratch = mkdtempSync(join(tmpdir(), 'kv-dedicated-'));
const dir = join(scratch, 'run');
const backendScript = join(root, 'scripts', 'backend');

after(() => {
  spawnSync(backendScript, ['stop', dir], { stdio: 'inherit' });
  rmSync(scratch, { recursive: true, force: true });
});

const serverEnv = { ...process.env, KELVADOR_BACKEND_LOG_LEVEL: 'verbose' };
delete serverEnv.KELVADOR_BACKEND_RATE_LIMITS;
execFileSync(backendScript, ['start', dir], { env: serverEnv, stdio: ['ignore', 'ignore', 'inherit'] });
process.env.KELVADOR_BACKEND_DIR = dir;
const { env, GAME, VERSION, request, post, call, signUp, uniqueName } = await import('./backend.mjs');

const LIMITED = 'Too many attempts. Please wait a few minutes and try again.';

// Asks until the server says no; the answers before it must be the usual ones.
async function untilLimited(ask, usual, most) {
  for (let i = 0; i < most; i++) {
    const answer = await ask(i);
    if (answer.status === 429) {
      assert.equal(answer.body.error, LIMITED);
      return i;
    }
    assert.equal(answer.status, usual, answer.text);
  }
  assert.fail(`still answered after ${most} requests`);
}

test('the log holds no key and no session token, even at its most talkative', async () => {
  const ann = await signUp({ password: 'secret-2' });
  await request('GET', 'users/me', { token: ann.token });
  await call('getFriends', {}, ann.token);
  await request('GET', 'classes/Match', { master: true });
  const log = readFileSync(join(dir, 'server.log'), 'utf8');
  assert.match(log, /verbose: REQUEST/, 'the log is at its verbose level');
  for (const secret of [env.KELVADOR_BACKEND_APP_ID, env.KELVADOR_BACKEND_REST_KEY,
    env.KELVADOR_BACKEND_MASTER_KEY, ann.token, ann.token.slice(2), 'secret-2']) {
    assert.equal(log.includes(secret), false, `the log holds ${secret.slice(0, 6)}...`);
  }
  assert.doesNotMatch(log, /r:[0-9a-f]{16,}/);
});

test('log-ins, reset mails, sign-ups, invitations and address probes are limited', async () => {
  const [ann, bob] = [await signUp(), await signUp()];

  assert.equal(await untilLimited(() => post('login', { username: ann.username, password: 'wrong-1' }), 404, 30), 10);
  // Once limited, even the right password waits.
  assert.equal((await post('login', { username: ann.username, password: ann.password })).status, 429);
  assert.equal(await untilLimited(() => call('loginByEmail', { email: ann.email, password: 'wrong-1' }), 404, 30), 10);
  assert.equal(await untilLimited(() => post('requestPasswordReset', { email: ann.email }), 200, 30), 3);
  const invite = () => call('invite', { game: GAME, username: bob.username, game_version: VERSION }, ann.token);
  assert.equal(await untilLimited(invite, 200, 30), 10);
  // A limit on one player's invitations leaves the others' alone.
  assert.equal((await call('invite', { game: GAME, username: ann.username, game_version: VERSION }, bob.token)).status, 200);
  const probe = () => call('addFriendByEmail', { email: `${uniqueName()}@example.com` }, ann.token);
  assert.equal(await untilLimited(probe, 404, 30), 10);
  // The account page checks passwords too.
  const page = () => fetch(env.KELVADOR_BACKEND_ACCOUNT_URL, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ user: bob.username, password: 'wrong-1' }).toString(),
  }).then(async answer => ({ status: answer.status, text: await answer.text() }));
  for (let i = 0; i < 10; i++) {
    assert.equal((await page()).status, 403);
  }
  const refused = await page();
  assert.equal(refused.status, 429);
  assert.ok(refused.text.includes(LIMITED), refused.text);
  const signUps = await untilLimited(() =>
    post('users', { username: uniqueName(), password: 'secret-1', email: `${uniqueName()}@example.com` }), 201, 30);
  // Three accounts were made before: this test's two and the log test's one.
  assert.equal(signUps + 3, 10);
});

// The game reports what the server said: the player reads why, not "cannot connect".
test('the game shows the server\'s answer to a limited log-in', { skip: !process.env.KELVADOR_GAME }, () => {
  const script = join(scratch, 'steps.txt');
  writeFileSync(script, 'login someone wrong-1\n');
  const game = spawnSync(process.env.KELVADOR_GAME, ['--headless', '--frames', '100000', '--online', script], {
    env: {
      ...process.env,
      KELVADOR_SAVE_DIR: join(scratch, 'save'),
      KELVADOR_BACKEND_URL: env.KELVADOR_BACKEND_URL,
      KELVADOR_BACKEND_STATUS_URL: env.KELVADOR_BACKEND_STATUS_URL,
      KELVADOR_BACKEND_APP_ID: env.KELVADOR_BACKEND_APP_ID,
      KELVADOR_BACKEND_REST_KEY: env.KELVADOR_BACKEND_REST_KEY,
      KELVADOR_BACKEND_ACCOUNT_URL: env.KELVADOR_BACKEND_ACCOUNT_URL,
    },
    encoding: 'utf8',
    timeout: 120000,
  });
  assert.match(game.stdout + game.stderr, new RegExp(`Online: login failed: ${LIMITED.replace(/\./g, '\\.')}`));
});
