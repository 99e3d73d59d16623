// A server of this file's own, as an operator runs it: with its limits on log-ins, reset
// mails, sign-ups and invitations (the shared test server runs without them, since the whole
// test run makes its accounts from this one machine), and logging at its most talkative level.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { randomUUID } from 'node:crypto';
import { join } from 'node:path';
import { startOwnServer } from './ownServer.mjs';

const { dir, scratch } = startOwnServer('kv-dedicated-', { KELVADOR_BACKEND_LOG_LEVEL: 'verbose' });
const { env, GAME, VERSION, gameEnvironment, fetchAnswered, request, post, call, signUp: signUpOnce, uniqueName } =
  await import('./backend.mjs');

const LIMITED = 'Too many attempts. Please wait a few minutes and try again.';
const { rateLimits } = createRequire(import.meta.url)('../../server/rateLimits.js');
const limitOf = path => rateLimits.find(limit => limit.path === path);

// Sign-ups are limited per address too: the tests count the accounts they made.
let accountsMade = 0;
const signUp = options => {
  accountsMade += 1;
  return signUpOnce(options);
};

// Every second request adds a query string, which must not take it past the limit.
const withQuery = (path, i) => (i % 2 ? `${path}?x=${i}` : path);
const postAt = (path, i, body, token) => request('POST', withQuery(path, i), { body, token });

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

test('one player\'s failed log-ins never lock out another player behind the same address', async () => {
  const [mallory, ann] = [await signUp(), await signUp()];
  const wrong = (who, i) => postAt('login', i, { username: who.username, password: 'wrong-1' });
  assert.equal(await untilLimited(i => wrong(mallory, i), 404, 30), 10);
  // Mallory stays locked out, also with the right password and with a query string...
  assert.equal((await post('login', { username: mallory.username, password: mallory.password })).status, 429);
  assert.equal((await postAt('login', 1, { username: mallory.username.toUpperCase(), password: 'x' })).status, 429);
  // ...while Ann, at the same address, logs in, and her own mistakes count for her alone.
  assert.equal((await post('login', { username: ann.username, password: ann.password })).status, 200);
  assert.equal((await wrong(ann, 0)).status, 404);
  assert.equal((await post('login', { username: ann.username, password: ann.password })).status, 200);
  const byEmail = (who, password, i) => request('POST', withQuery('functions/loginByEmail', i),
    { body: { email: who.email, password } });
  assert.equal(await untilLimited(i => byEmail(mallory, 'wrong-1', i), 404, 30), 10);
  assert.equal((await byEmail(ann, ann.password, 0)).status, 200);
  // A log-in that succeeds is no failure: many in a row are never limited.
  for (let i = 0; i < 12; i++) {
    assert.equal((await byEmail(ann, ann.password, i)).status, 200);
  }
  // The account page counts the same way.
  const page = (who, i) => fetchAnswered(withQuery(env.KELVADOR_BACKEND_ACCOUNT_URL, i), {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ user: who.username, password: 'wrong-1' }).toString(),
  });
  for (let i = 0; i < 10; i++) {
    assert.equal((await page(mallory, i)).status, 403);
  }
  assert.equal((await page(mallory, 10)).status, 429);
  assert.equal((await page(ann, 0)).status, 403);
});

// Every player of a school or a carrier's shared address reaches the server from one address.
test('wrong log-ins and reset mails for names and addresses that do not exist refuse no real player', async () => {
  const ann = await signUp();
  const { count } = limitOf('/login');
  const madeUp = Array.from({ length: 11 }, () => uniqueName('ghost'));
  for (const username of madeUp) {
    for (let i = 0; i < count; i++) {
      assert.equal((await post('login', { username, password: 'wrong-1' })).status, 404);
    }
  }
  assert.equal((await post('login', { username: madeUp[0], password: 'wrong-1' })).status, 429);
  assert.equal((await post('login', { username: ann.username, password: ann.password })).status, 200);
  assert.equal((await call('loginByEmail', { email: ann.email, password: ann.password })).status, 200);

  const ghosts = Array.from({ length: 4 }, () => `${uniqueName('ghost')}@example.com`);
  for (const email of ghosts) {
    for (let i = 0; i < limitOf('/requestPasswordReset').count; i++) {
      assert.equal((await post('requestPasswordReset', { email })).status, 200);
    }
  }
  assert.equal((await post('requestPasswordReset', { email: ghosts[0] })).status, 429);
  assert.equal((await post('requestPasswordReset', { email: ann.email })).status, 200);
  const mailbox = join(dir, 'mail');
  for (let tries = 0; tries < 100; tries++) {
    const mails = existsSync(mailbox) ? readdirSync(mailbox).map(name => readFileSync(join(mailbox, name), 'utf8')) : [];
    if (mails.some(mail => mail.startsWith(`To: ${ann.email}\n`))) {
      return;
    }
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  assert.fail(`no reset mail reached ${ann.email}`);
});

test('invitations count per player, whichever session asks; a session the server never gave counts for nothing', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  // A second device of Ann's: a session of its own.
  const elsewhere = (await request('POST', 'login', {
    body: { username: ann.username, password: ann.password },
    headers: { 'X-Parse-Installation-Id': randomUUID() },
  })).body.sessionToken;
  assert.notEqual(elsewhere, ann.token);
  const invite = token => call('invite', { game: GAME, username: bob.username, game_version: VERSION }, token);
  for (let i = 0; i < limitOf('/functions/invite').count; i++) {
    assert.equal((await invite(i % 2 ? elsewhere : ann.token)).status, 200);
    const madeUp = await invite(`r:${randomUUID().replace(/-/g, '')}${'0'.repeat(i * 1000)}`);
    assert.equal(madeUp.status, 400, madeUp.text.slice(0, 200));
    assert.equal(madeUp.body.code, 209);
  }
  assert.equal((await invite(elsewhere)).status, 429);
  assert.equal((await invite(ann.token)).status, 429);
  assert.equal((await call('invite', { game: GAME, username: ann.username, game_version: VERSION }, bob.token)).status, 200);
});

// Asks for the server's health until it answers `status`; the wall clock only guards a server
// that never does.
async function healthBecomes(status) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const answer = await request('GET', 'health');
    if (answer.status === status) {
      return answer;
    }
    assert.ok(Date.now() < deadline, `health still answers ${answer.status} ${answer.text}`);
    await new Promise(resolve => setTimeout(resolve, 100));
  }
}

test('PostgreSQL killed is started again; health says so meanwhile, and the outage counts against no player', async () => {
  const ann = await signUp();
  const pgDir = readFileSync(join(dir, 'pg.dir'), 'utf8').trim();
  const postmaster = () => Number(readFileSync(join(pgDir, 'data', 'postmaster.pid'), 'utf8').split('\n')[0]);
  const supervisor = Number(readFileSync(join(dir, 'supervisor.pid'), 'utf8'));
  const killed = postmaster();
  const page = password => fetchAnswered(env.KELVADOR_BACKEND_ACCOUNT_URL, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ user: ann.username, password }).toString(),
  });
  // Held stopped, the supervisor cannot start the database again before the outage is seen.
  process.kill(supervisor, 'SIGSTOP');
  try {
    process.kill(killed, 'SIGKILL');
    const down = await healthBecomes(503);
    assert.notEqual(down.body.status, 'ok');
    // More log-ins with the right password than the limit takes failures: each fails for the
    // server's own outage.
    for (let i = 0; i <= limitOf('/login').count; i++) {
      assert.equal((await post('login', { username: ann.username, password: ann.password })).status, 500);
      assert.equal((await call('loginByEmail', { email: ann.email, password: ann.password })).status, 500);
      assert.equal((await page(ann.password)).status, 500);
    }
    assert.equal((await request('GET', 'health')).status, 503);
  } finally {
    process.kill(supervisor, 'SIGCONT');
  }
  assert.deepEqual((await healthBecomes(200)).body, { status: 'ok' });
  assert.notEqual(postmaster(), killed);
  assert.match(readFileSync(join(dir, 'server.out'), 'utf8'), /the database's process ended \(signal SIGKILL\); it starts again/);
  assert.equal((await post('login', { username: ann.username, password: ann.password })).status, 200);
  assert.equal((await call('loginByEmail', { email: ann.email, password: ann.password })).status, 200);
  assert.equal((await page('wrong-1')).status, 403);
});

test('log-ins, reset mails, sign-ups, invitations and address probes are limited, with or without a query', async () => {
  const [ann, bob] = [await signUp(), await signUp()];

  assert.equal(await untilLimited(i => postAt('login', i, { username: ann.username, password: 'wrong-1' }), 404, 30), 10);
  // Once limited, even the right password waits.
  assert.equal((await post('login', { username: ann.username, password: ann.password })).status, 429);
  assert.equal((await postAt('login', 1, { username: ann.username, password: ann.password })).status, 429);
  // Another method, a master-key header or a path of another spelling reaches no log-in.
  for (const [method, path, headers] of [
    ['GET', `login?username=${ann.username}&password=${ann.password}`, {}],
    ['GET', `login?username=${ann.username}&password=${ann.password}`, { 'X-Parse-Master-Key': 'x' }],
    ['POST', 'login?x=1', { 'X-Parse-Master-Key': 'x' }],
    ['POST', 'login/', {}],
    ['POST', 'LOGIN', {}],
  ]) {
    const answer = await request(method, path,
      { body: method === 'POST' ? { username: ann.username, password: ann.password } : undefined, headers });
    assert.ok(answer.status === 403 || answer.status === 429, `${method} ${path}: ${answer.status} ${answer.text}`);
  }
  assert.equal(await untilLimited(i => postAt('functions/loginByEmail', i, { email: ann.email, password: 'wrong-1' }), 404, 30), 10);
  assert.equal(await untilLimited(i => postAt('requestPasswordReset', i, { email: ann.email }), 200, 30), 3);
  const invite = i => postAt('functions/invite', i, { game: GAME, username: bob.username, game_version: VERSION }, ann.token);
  assert.equal(await untilLimited(invite, 200, 30), 10);
  // A limit on one player's invitations leaves the others' alone.
  assert.equal((await call('invite', { game: GAME, username: ann.username, game_version: VERSION }, bob.token)).status, 200);
  const probe = i => postAt('functions/addFriendByEmail', i, { email: `${uniqueName()}@example.com` }, ann.token);
  assert.equal(await untilLimited(probe, 404, 30), 10);
  // The account page checks passwords too.
  const page = i => fetchAnswered(withQuery(env.KELVADOR_BACKEND_ACCOUNT_URL, i), {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ user: bob.username, password: 'wrong-1' }).toString(),
  }).then(async answer => ({ status: answer.status, text: await answer.text() }));
  for (let i = 0; i < 10; i++) {
    assert.equal((await page(i)).status, 403);
  }
  const refused = await page(10);
  assert.equal(refused.status, 429);
  assert.ok(refused.text.includes(LIMITED), refused.text);
  const signUps = await untilLimited(i =>
    postAt('users', i, { username: uniqueName(), password: 'secret-1', email: `${uniqueName()}@example.com` }), 201, limitOf('/users').count + 5);
  // The accounts the tests before made count too.
  assert.equal(signUps + accountsMade, limitOf('/users').count);
});

// A limited log-in reads as too many requests, never as "cannot connect": the player learns to wait.
const TOO_MANY = 'Too many requests to the game service. Please wait a few minutes and try again.';
test('the game says a limited log-in met too many requests', { skip: !process.env.KELVADOR_GAME }, async () => {
  // The account's wrong passwords from this address come first.
  assert.equal(await untilLimited(() => post('login', { username: 'someone', password: 'wrong-1' }), 404, 30), 10);
  const script = join(scratch, 'steps.txt');
  writeFileSync(script, 'login someone wrong-1\n');
  const game = spawnSync(process.env.KELVADOR_GAME, ['--headless', '--frames', '100000', '--online', script], {
    env: gameEnvironment(join(scratch, 'save')),
    encoding: 'utf8',
    timeout: 120000,
  });
  assert.ok((game.stdout + game.stderr).includes(`Online: login failed: ${TOO_MANY}`), game.stdout + game.stderr);
});
