// What a signed-in player can do with nothing but the keys every game holds: the server's own
// classes stay shut, and hostile bodies are refused before they reach the database.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { GAME, VERSION, env, fetchAnswered, request, result, signUp, uniqueName } from './backend.mjs';

const { OPEN_ROUTES } = createRequire(import.meta.url)('../../server/requestGuard.js');
const cloudDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'server', 'cloud');

test('the server\'s own classes take no rows, columns or reads from players', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const attempts = [
    ['POST', 'classes/_Session', { extra1: 'x' }],
    ['PUT', 'sessions/me', { extra2: 'x' }],
    ['GET', 'sessions'],
    ['GET', 'sessions/me'],
    ['POST', 'classes/_Installation', { deviceType: 'android', installationId: 'x1', extra3: 'x' }],
    ['POST', 'installations',
      { deviceType: 'android', installationId: 'c0ffee00-0000-4000-8000-000000000001',
        channels: [`user_${bob.id}`] }],
    ['GET', 'installations'],
    ['POST', 'roles', { name: 'admins', ACL: { '*': { read: true } } }],
    ['POST', 'classes/_Role', { name: 'owners', ACL: { '*': { read: true } } }],
    ['GET', 'roles'],
    ['POST', 'classes/_Product', { productIdentifier: 'x' }],
    ['POST', 'classes/_Audience', { name: 'x' }],
    ['POST', 'classes/Match', { extra4: 'x' }],
    ['PUT', `users/${ann.id}`, { extra5: 'x' }],
  ];
  for (const [method, path, body] of attempts) {
    const answer = await request(method, path, { token: ann.token, body });
    assert.ok(answer.status >= 400 && answer.status < 500, `${method} ${path}: ${answer.status} ${answer.text}`);
  }
  const schema = await request('GET', 'schemas/_Session', { master: true });
  assert.equal(schema.status, 200, schema.text);
  assert.deepEqual(Object.keys(schema.body.fields).filter(name => name.startsWith('extra')), []);
  const installations = await request('GET', 'installations', { master: true });
  assert.equal(installations.body.results.length, 0, installations.text);
  const roles = await request('GET', 'roles', { master: true });
  assert.equal(roles.body.results.length, 0, roles.text);

  // The game's own use of sessions goes on: its record, then log-out.
  assert.equal((await request('GET', 'users/me', { token: ann.token })).status, 200);
  assert.equal((await request('POST', 'logout', { token: ann.token, body: {} })).status, 200);
  assert.equal((await request('GET', 'users/me', { token: ann.token })).status, 400);
});

test('NUL characters, deep nesting and oversized bodies are refused, not passed to the database', async () => {
  const ann = await signUp();
  const deep = depth => '{"a":'.repeat(depth) + '1' + '}'.repeat(depth);
  const cases = [
    ['functions/addFriendByUsername', { username: 'ann\u0000' }],
    ['functions/invite', { game: GAME, username: 'x\u0000y', game_version: VERSION }],
    ['functions/requestMatch', { game: GAME, game_version: VERSION, playerMetadata: { color: '\u0000' } }],
    ['functions/getFriends', `{"params":${deep(5000)}}`],
    ['functions/getFriends', `[${'['.repeat(5000)}${']'.repeat(5000)}]`],
    ['functions/addFriendByUsername', { username: 'x'.repeat(300 * 1024) }],
  ];
  for (const [path, body] of cases) {
    const answer = await request('POST', path, { token: ann.token, body });
    assert.ok(answer.status >= 400 && answer.status < 500, `${path}: ${answer.status} ${answer.text.slice(0, 200)}`);
    assert.equal(typeof answer.body.error, 'string', answer.text.slice(0, 200));
  }
  const where = encodeURIComponent(JSON.stringify({ gameStatus: 'a\u0000' }));
  const query = await request('GET', `classes/Match?where=${where}`, { token: ann.token });
  assert.equal(query.status, 400, query.text);

  // What the game sends still passes: the largest body is a turn's state.
  assert.deepEqual(await result('getFriends', {}, ann.token), []);
  const state = await request('POST', 'classes/MatchState', { token: ann.token, body: { state: 'A'.repeat(65536) } });
  assert.notEqual(state.status, 413, state.text);
});

test('query plans stay with the operator', async () => {
  const ann = await signUp();
  const plan = await request('GET', 'classes/Match?explain=true', { token: ann.token });
  assert.equal(plan.status, 400, plan.text);
  assert.equal((await request('GET', 'classes/Match?explain=true', { master: true })).status, 200);
});

test('a refused call is logged once, with its input cut short', async () => {
  const ann = await signUp();
  const marker = uniqueName('log');
  const answer = await request('POST', 'functions/addFriendByUsername',
    { token: ann.token, body: { username: marker + 'x'.repeat(100000) } });
  assert.equal(answer.status, 400, answer.text.slice(0, 200));
  const lines = readFileSync(join(env.KELVADOR_BACKEND_DIR, 'server.log'), 'utf8').split('\n')
    .filter(line => line.includes(marker));
  assert.equal(lines.length, 1, lines.map(line => line.slice(0, 200)).join('\n'));
  assert.ok(lines[0].length < 2100, `a line of ${lines[0].length} characters`);
});

test('a master-key header counts only when it is the right key: a wrong one opens nothing', async () => {
  const ann = await signUp();
  const wrongKeys = [
    { headers: { 'X-Parse-Master-Key': 'x'.repeat(40) } },
    { headers: { 'X-Parse-Master-Key': '' } },
    { headers: { 'X-Parse-Maintenance-Key': 'x'.repeat(40) } },
    { headers: { Authorization: `Basic ${Buffer.from(`${env.KELVADOR_BACKEND_APP_ID}:${'x'.repeat(40)}`).toString('base64')}` } },
  ];
  const attempts = [
    ['GET', 'sessions'],
    ['GET', 'classes/_Session'],
    ['GET', 'config'],
    ['POST', 'batch', { requests: [{ method: 'GET', path: '/parse/sessions' }] }],
    ['POST', 'classes/_Session', { wrongKey1: 'x' }],
    ['PUT', 'schemas/_Session', { className: '_Session', fields: { wrongKey2: { type: 'String' } } }],
    ['GET', 'login?username=x&password=y'],
    // Routes the game uses are shut too while a wrong key is shown.
    ['POST', 'functions/getFriends', {}],
    ['GET', 'users/me'],
  ];
  for (const wrong of wrongKeys) {
    for (const [method, path, body] of attempts) {
      const answer = await request(method, path, { token: ann.token, body, ...wrong });
      assert.equal(answer.status, 403, `${method} ${path} ${JSON.stringify(wrong.headers)}: ${answer.text}`);
    }
  }
  // A master key in the body, the way parse-server also reads one.
  for (const [method, path, body] of attempts.filter(([, , body]) => body)) {
    const answer = await request(method, path,
      { token: ann.token, body: { ...body, _MasterKey: 'x'.repeat(40), _ApplicationId: env.KELVADOR_BACKEND_APP_ID } });
    assert.equal(answer.status, 403, `${method} ${path} with _MasterKey: ${answer.text}`);
  }
  const schema = await request('GET', 'schemas/_Session', { master: true });
  assert.equal(schema.status, 200, schema.text);
  assert.deepEqual(Object.keys(schema.body.fields).filter(name => name.startsWith('wrongKey')), []);
  // The right key, from this machine, is the operator's and passes.
  assert.equal((await request('GET', 'config', { master: true })).status, 200);
  assert.equal((await request('GET', 'sessions', { master: true })).status, 200);
  // The game's own requests pass as ever.
  assert.deepEqual(await result('getFriends', {}, ann.token), []);
});

test('of the server\'s pages only those a reset mail leads to are there: the e-mail verification pages are gone', async () => {
  const apps = `${env.KELVADOR_BACKEND_URL}/apps`;
  const appId = env.KELVADOR_BACKEND_APP_ID;
  const form = { 'Content-Type': 'application/x-www-form-urlencoded' };
  const gone = [
    ['POST', `${apps}/${appId}/resend_verification_email`, 'username=someone'],
    ['POST', `${apps}/${appId}/resend_verification_email`, undefined],
    ['POST', `${apps}/${appId.toLowerCase()}/RESEND_VERIFICATION_EMAIL/`, 'token=x'],
    ['GET', `${apps}/${appId}/verify_email?token=x&username=someone`],
    ['GET', `${apps}/verify_email_success.html`],
    ['GET', `${apps}/invalid_verification_link.html`],
    ['GET', `${apps}/link_send_success.html`],
    ['GET', `${apps}/link_send_fail.html`],
  ];
  for (const [method, url, body] of gone) {
    const answer = await fetchAnswered(url, { method, body, headers: body ? form : {}, redirect: 'manual' });
    assert.equal(answer.status, 404, `${method} ${url}`);
  }
  // The reset pages stay (a whole reset is in accounts.test.mjs).
  for (const url of [`${apps}/choose_password?id=${appId}`, `${apps}/invalid_link.html`,
    `${apps}/password_reset_success.html`]) {
    assert.equal((await fetchAnswered(url, { redirect: 'manual' })).status, 200, url);
  }
  const noToken = await fetchAnswered(`${apps}/${appId}/request_password_reset`, { redirect: 'manual' });
  assert.equal(noToken.status, 302);
  assert.match(noToken.headers.get('location'), /invalid_link\.html$/);
});

// Every cloud function the server defines, read from its cloud code.
const cloudFunctions = () => readdirSync(cloudDir).flatMap(file =>
  [...readFileSync(join(cloudDir, file), 'utf8').matchAll(/define(?:ForUser|Open)\('([A-Za-z]+)'/g)].map(m => m[1]));

// Per route the game may reach: the paths it is asked at.
const ROUTE_PATHS = {
  '^\\/users$': () => ['users'],
  '^\\/users\\/me$': () => ['users/me'],
  '^\\/users\\/[A-Za-z0-9]{1,32}$': user => [`users/${user.id}`, 'users/noSuchUser'],
  '^\\/login$': () => ['login'],
  '^\\/logout$': () => ['logout'],
  '^\\/requestPasswordReset$': () => ['requestPasswordReset'],
  '^\\/upgradeToRevocableSession$': () => ['upgradeToRevocableSession'],
  '^\\/functions\\/[A-Za-z]{1,64}$': () => [...cloudFunctions(), 'noSuchFunction'].map(name => `functions/${name}`),
  '^\\/classes\\/Match\\/?$': () => ['classes/Match', 'classes/Match/'],
  '^\\/classes\\/Match\\/[A-Za-z0-9]{1,32}$': () => ['classes/Match/noSuchMatch'],
  '^\\/classes\\/MatchState$': () => ['classes/MatchState'],
  '^\\/classes\\/MatchState\\/[A-Za-z0-9]{1,32}$': () => ['classes/MatchState/noSuchState'],
  '^\\/classes\\/Friends$': () => ['classes/Friends'],
  '^\\/classes\\/Ignore$': () => ['classes/Ignore'],
  '^\\/health$': () => ['health'],
};

test('every route the game may reach has a row in the table of bad input', () => {
  assert.deepEqual(OPEN_ROUTES.map(route => route.pattern.source).sort(), Object.keys(ROUTE_PATHS).sort());
});

test('every route answers bad input, a bad session token included, with a 4xx, never a fault of the server', async () => {
  const wrongTypes = {
    username: 5, password: [], email: {}, game: 1, game_version: [], match: 5, matchId: [], friendId: {},
    ignoreId: 1, state: 7, createdBy: 'x', theUser: 3, theFriend: [], theIgnored: 'x', playerMetadata: 'x',
    prevMatchStateId: 9, matchStateId: {}, score0: 'x', score1: [], partialState: 1, requestId: 5, reason: {},
    whitelistFriends: 'maybe', whitelistFriendsUntil: [],
  };
  const bodies = [undefined, '[]', '"text"', '{ not json', '{}', JSON.stringify(wrongTypes)];
  for (const route of OPEN_ROUTES) {
    // A session of its own: a log-out ends it.
    const user = await signUp();
    const tokens = [undefined, 'abcdef0123456789', `r:${'0'.repeat(32)}`, user.token];
    for (const path of ROUTE_PATHS[route.pattern.source](user)) {
      for (const token of tokens) {
        for (const body of route.method === 'GET' ? [undefined] : bodies) {
          const answer = await request(route.method, path, { token, body });
          assert.ok(answer.status < 500, `${route.method} ${path} (${token && token.slice(0, 3)}) ${body}: ${answer.status} ${answer.text}`);
        }
      }
    }
  }
});
