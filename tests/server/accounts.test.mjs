// Accounts and sessions as the game uses them: sign-up, log-in by name and by e-mail address,
// the user's own record, log-out, refused and expired sessions, and the account changes.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  env, fetchAnswered, request, post, get, call, result, assertRefused, uniqueName, signUp,
} from './backend.mjs';

test('sign-up answers a revocable session that the user record accepts', async () => {
  const user = await signUp();
  assert.match(user.token, /^r:/);
  assert.match(user.id, /^[A-Za-z0-9]{1,32}$/);
  const me = await get('users/me', user.token);
  assert.equal(me.status, 200, me.text);
  assert.equal(me.body.username, user.username);
  assert.equal(me.body.email, user.email);
  assert.equal(me.body.password, undefined);
});

test('sign-up refuses taken names and addresses, whatever their case, and bad names', async () => {
  const user = await signUp();
  const cases = [
    [{ username: user.username.toUpperCase(), email: `${uniqueName()}@example.com` }, 202],
    [{ username: uniqueName(), email: user.email.toUpperCase() }, 203],
    [{ username: 'seventeen-chars-x', email: `${uniqueName()}@example.com` }, 142],
    [{ username: 'ann@example.com', email: `${uniqueName()}@example.com` }, 142],
    [{ username: 'say "hi"', email: `${uniqueName()}@example.com` }, 142],
    [{ username: ' padded', email: `${uniqueName()}@example.com` }, 142],
    [{ username: uniqueName(), email: 'not-an-address' }, 142],
  ];
  for (const [fields, code] of cases) {
    const answer = await post('users', { password: 'secret-1', ...fields });
    assertRefused(answer, 400, code);
  }
});

test('the game\'s account rules hold on the server: no nameless accounts, passwords of 6 or more', async () => {
  const fresh = () => ({ username: uniqueName(), email: `${uniqueName()}@example.com` });
  for (const password of ['1', '12345']) {
    assertRefused(await post('users', { ...fresh(), password }), 400, 142);
  }
  assert.equal((await post('users', { ...fresh(), password: '123456' })).status, 201);
  // An anonymous account would get a made-up name longer than any the game shows.
  const anonymous = await post('users', { authData: { anonymous: { id: randomUUID() } } });
  assert.equal(anonymous.status >= 400 && anonymous.status < 500, true, anonymous.text);

  const user = await signUp();
  assertRefused(await request('PUT', `users/${user.id}`, { token: user.token, body: { password: '12345' } }),
    400, 142);
  assert.equal((await post('login', { username: user.username, password: user.password })).status, 200);
});

test('log-in by name: the right password opens a session, a wrong one is refused', async () => {
  const user = await signUp();
  const good = await post('login', { username: user.username, password: user.password });
  assert.equal(good.status, 200, good.text);
  assert.equal(good.body.objectId, user.id);
  assert.match(good.body.sessionToken, /^r:/);
  assert.notEqual(good.body.sessionToken, user.token);
  assertRefused(await post('login', { username: user.username, password: 'wrong' }), 404, 101);
});

test('log-in by e-mail address answers the session under "result"', async () => {
  const user = await signUp();
  const answer = await result('loginByEmail', { email: user.email.toUpperCase(), password: user.password });
  assert.deepEqual(Object.keys(answer).sort(), ['email', 'objectId', 'sessionToken', 'username']);
  assert.equal(answer.objectId, user.id);
  assert.equal(answer.username, user.username);
  assert.equal((await get('users/me', answer.sessionToken)).status, 200);

  // The game turns exactly this answer into its own "incorrect user name or password".
  for (const body of [
    { email: user.email, password: 'wrong' },
    { email: `${uniqueName()}@example.com`, password: 'x' },
    { email: user.email },
    { email: 42, password: user.password },
  ]) {
    assertRefused(await call('loginByEmail', body), 404, 101, 'invalid login parameters');
  }
});

test('a request without a session, or with an ended one, says so in the codes the game checks', async () => {
  const user = await signUp();
  assertRefused(await call('getFriends', {}), 400, 141, 'not authenticated');

  assert.equal((await post('logout', {}, user.token)).status, 200);
  assertRefused(await call('getFriends', {}, user.token), 400, 209);
  assertRefused(await get('users/me', user.token), 400, 209);

  // An expired session, as the server ends it by itself.
  const other = await signUp();
  const sessions = await request('GET', `sessions?where=${encodeURIComponent(JSON.stringify(
    { sessionToken: other.token }))}`, { master: true });
  const session = sessions.body.results[0];
  const expire = await request('PUT', `sessions/${session.objectId}`, {
    master: true, body: { expiresAt: { __type: 'Date', iso: '2000-01-01T00:00:00.000Z' } },
  });
  assert.equal(expire.status, 200, expire.text);
  assertRefused(await call('getFriends', {}, other.token), 400, 209);
});

test('requests without the application keys are refused', async () => {
  const answer = await request('POST', 'functions/getFriends', {
    body: {}, headers: { 'X-Parse-REST-API-Key': undefined },
  });
  assert.equal(answer.status, 403);
  const wrong = await request('GET', 'users/me', { headers: { 'X-Parse-REST-API-Key': 'x'.repeat(40) } });
  assert.equal(wrong.status, 403);
});

test('changing the user name checks it and refuses a taken one', async () => {
  const user = await signUp();
  const other = await signUp();
  const name = uniqueName('n');
  assert.deepEqual(await result('changeUsername', { username: name }, user.token), { username: name });
  assert.equal((await get('users/me', user.token)).body.username, name);
  // A log-in ends the session this installation held before (the server may answer from its
  // cache for a moment longer): what follows uses the new one.
  const login = await post('login', { username: name, password: user.password });
  assert.equal(login.status, 200);
  const token = login.body.sessionToken;

  assertRefused(await call('changeUsername', { username: other.username.toUpperCase() }, token), 400, 202);
  for (const username of ['', 'seventeen-chars-x', 'a@b.cd', 'back\\slash', 7]) {
    assertRefused(await call('changeUsername', { username }, token), 400, 142);
  }
});

test('changing the e-mail address checks it and refuses a taken one', async () => {
  const user = await signUp();
  const other = await signUp();
  const email = `${uniqueName()}@example.org`;
  assert.deepEqual(await result('changeEmail', { email }, user.token), { email });
  assert.equal((await get('users/me', user.token)).body.email, email);
  const login = await call('loginByEmail', { email, password: user.password });
  assert.equal(login.status, 200);
  const token = login.body.result.sessionToken;
  assertRefused(await call('changeEmail', { email: other.email }, token), 400, 203);
  assertRefused(await call('changeEmail', { email: 'nobody' }, token), 400, 142);
});

test('changing the password keeps this session and ends the others', async () => {
  const user = await signUp();
  // Another device: one session per installation, so it has an installation of its own.
  const elsewhere = (await request('POST', 'login', {
    body: { username: user.username, password: user.password },
    headers: { 'X-Parse-Installation-Id': randomUUID() },
  })).body.sessionToken;
  assert.deepEqual(await result('changePassword', { password: 'new-secret' }, user.token), { objectId: user.id });

  assert.equal((await get('users/me', user.token)).status, 200);
  assertRefused(await get('users/me', elsewhere), 400, 209);
  assertRefused(await post('login', { username: user.username, password: user.password }), 404, 101);
  const login = await post('login', { username: user.username, password: 'new-secret' });
  assert.equal(login.status, 200);
  for (const password of ['', '12345', 'x'.repeat(129), null]) {
    assertRefused(await call('changePassword', { password }, login.body.sessionToken), 400, 142);
  }
});

test('the friends-only filter is kept in the user record', async () => {
  const user = await signUp();
  const on = await result('whitelistFriendsUntil',
    { whitelistFriends: 'true', whitelistFriendsUntil: '3000-01-01T00:00:00Z' }, user.token);
  assert.deepEqual(on, { whitelistFriends: 'true', whitelistFriendsUntil: '3000-01-01T00:00:00Z' });
  assert.equal((await get('users/me', user.token)).body.whitelistFriendsUntil, '3000-01-01T00:00:00Z');

  const off = await result('whitelistFriendsUntil', { whitelistFriends: 'false' }, user.token);
  assert.deepEqual(off, { whitelistFriends: 'false', whitelistFriendsUntil: '0' });
  assert.equal((await get('users/me', user.token)).body.whitelistFriendsUntil, '0');

  for (const body of [
    { whitelistFriends: 'true', whitelistFriendsUntil: 'someday' },
    { whitelistFriends: 'true' },
    { whitelistFriends: 'maybe' },
  ]) {
    assertRefused(await call('whitelistFriendsUntil', body, user.token), 400, 142);
  }
});

test('a user changes only his own record, and cannot read or list others', async () => {
  const user = await signUp();
  const other = await signUp();
  const foreign = await request('PUT', `users/${other.id}`, { body: { username: uniqueName() }, token: user.token });
  assert.notEqual(foreign.status, 200, foreign.text);
  const read = await get(`users/${other.id}`, user.token);
  assert.ok(read.status === 404 || read.body.email === undefined, read.text);
  const list = await get('users', user.token);
  assert.notEqual(list.status, 200, list.text);
  const ownBad = await request('PUT', `users/${user.id}`, { body: { username: 'a@b' }, token: user.token });
  assertRefused(ownBad, 400, 142);
  const newField = await request('PUT', `users/${user.id}`, { body: { isAdmin: true }, token: user.token });
  assert.notEqual(newField.status, 200, newField.text);
});

// The server sends mails after it answered: wait a little for one to arrive.
async function mailTo(address) {
  const mailbox = join(env.KELVADOR_BACKEND_DIR, 'mail');
  for (let tries = 0; tries < 100; tries++) {
    const mail = (existsSync(mailbox) ? readdirSync(mailbox) : [])
      .map(name => readFileSync(join(mailbox, name), 'utf8'))
      .find(text => text.startsWith(`To: ${address}\n`));
    if (mail) {
      return mail;
    }
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  throw new Error(`no mail to ${address}`);
}

test('a password reset mail leads to a page that sets a new password and ends the sessions', async () => {
  const user = await signUp();
  const answer = await post('requestPasswordReset', { email: user.email });
  assert.equal(answer.status, 200, answer.text);
  const mail = await mailTo(user.email);
  const link = mail.match(/http:\/\/127\.0\.0\.1:\d+\/parse\/apps\/\S+/)[0];

  // The link leads to the form; the form posts the new password with the mail's token.
  const form = await fetchAnswered(link);
  assert.equal(form.status, 200);
  assert.match(await form.text(), /new_password/);
  const token = new URL(link).searchParams.get('token');
  const set = await fetchAnswered(new URL(link).href.split('?')[0], {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ new_password: 'from-the-mail', token, username: user.username }),
    redirect: 'manual',
  });
  assert.equal(set.status, 302);
  assert.match(set.headers.get('location'), /password_reset_success/);

  assertRefused(await get('users/me', user.token), 400, 209);
  assert.equal((await post('login', { username: user.username, password: 'from-the-mail' })).status, 200);
  // The same link does not work twice.
  const again = await fetchAnswered(link, { redirect: 'manual' });
  assert.match(again.headers.get('location') || '', /invalid_link/);
});

test('the account page deletes an account only with its password, and the friendships with it', async () => {
  const page = (body) => fetchAnswered(env.KELVADOR_BACKEND_ACCOUNT_URL, body === undefined ? {} : {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(body).toString(),
  });
  const form = await page();
  assert.equal(form.status, 200);
  assert.match(await form.text(), /<form method="post"/);

  const ann = await signUp();
  const bob = await signUp();
  await result('addFriendByUsername', { username: ann.username }, bob.token);
  for (const [fields, status] of [
    [{ user: ann.username, password: 'wrong' }, 403],
    [{ user: '', password: ann.password }, 400],
    [{ user: `<b>${ann.username}</b>`, password: ann.password }, 403],
    [{ user: `${ann.email}\u0000`, password: ann.password }, 400],
  ]) {
    const answer = await page(fields);
    assert.equal(answer.status, status);
    assert.doesNotMatch(await answer.text(), /<b>/, 'the page shows nothing it was sent');
  }
  // Posts that are no form are refused as empty ones.
  for (const [type, body] of [[undefined, undefined], ['application/json', '{"user":"x","password":"y"}'],
    ['text/plain', 'user=x&password=y']]) {
    const answer = await fetchAnswered(env.KELVADOR_BACKEND_ACCOUNT_URL,
      { method: 'POST', headers: type ? { 'Content-Type': type } : {}, body });
    assert.equal(answer.status, 400, `${type}: ${await answer.text()}`);
  }
  assert.equal((await get('users/me', ann.token)).status, 200, 'refused attempts change nothing');

  const deleted = await page({ user: ann.email.toUpperCase(), password: ann.password });
  assert.equal(deleted.status, 200);
  assert.match(await deleted.text(), /Your account has been deleted\./);
  assert.notEqual((await get('users/me', ann.token)).status, 200, 'the session ended');
  assertRefused(await post('login', { username: ann.username, password: ann.password }), 404, 101);
  assert.deepEqual(await result('getFriends', {}, bob.token), []);
});

// The device id a session keeps may come in a body too, with the application id beside it, as
// the server also reads them.
test('an installation id sent in a body is held to the form of one in a header', async () => {
  const user = await signUp();
  const logIn = installationId => request('POST', 'login', {
    headers: { 'X-Parse-Application-Id': undefined, 'X-Parse-Installation-Id': undefined },
    body: { _ApplicationId: env.KELVADOR_BACKEND_APP_ID, _InstallationId: installationId,
      username: user.username, password: user.password },
  });
  for (const id of ['a'.repeat(65), 'two words', '../x', `${randomUUID()}\n`, 5, ['a']]) {
    const answer = await logIn(id);
    assert.equal(answer.status, 400, `${JSON.stringify(id)}: ${answer.text}`);
  }
  const longest = 'a'.repeat(64);
  const answer = await logIn(longest);
  assert.equal(answer.status, 200, answer.text);
  const where = encodeURIComponent(JSON.stringify({ sessionToken: answer.body.sessionToken }));
  const session = await request('GET', `classes/_Session?where=${where}`, { master: true });
  assert.deepEqual(session.body.results.map(row => row.installationId), [longest]);
});
