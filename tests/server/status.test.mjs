// The status service, and the lowest version it names holding for the match functions. It
// changes what the whole server answers, so ctest runs this file with no other test.

import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  GAME, VERSION, env, fetchAnswered, request, post, call, result, assertRefused, signUp, setStatus, uniqueName,
} from './backend.mjs';

const status = (game = GAME, query = `version=${VERSION}&platform=ios&extra=login`) =>
  request('GET', `${game}/status?${query}`, { base: env.KELVADOR_BACKEND_STATUS_URL, headers: {} });

after(() => setStatus(null));

test('the status answers texts: lowest version, open, terrain data in match models', async () => {
  const answer = await status();
  assert.equal(answer.status, 200, answer.text);
  assert.deepEqual(answer.body, { ver: VERSION, open: '1', incTData: '1' });
  assert.deepEqual((await status(GAME, `version=${VERSION}&platform=ios`)).body, answer.body);
  assert.equal((await status('another_game')).status, 404);
});

test('an operator closes the service or raises the version while it runs', async () => {
  setStatus({ open: '0', errorMessage: 'Back at noon.' });
  assert.deepEqual((await status()).body, { ver: VERSION, open: '0', incTData: '1', errorMessage: 'Back at noon.' });

  setStatus({ ver: '2.8', incTData: '0', open: 7, extra: 'ignored' });
  assert.deepEqual((await status()).body, { ver: '2.8', open: '1', incTData: '0' });
  const ann = await signUp();
  assertRefused(await call('requestMatch', { game: GAME, game_version: VERSION }, ann.token),
    400, 142, 'Old version.');

  setStatus('not json');
  assert.deepEqual((await status()).body, { ver: VERSION, open: '1', incTData: '1' });
  setStatus(null);
});

test('while the service is closed the server takes nothing but log-outs', async () => {
  const ann = await signUp();
  const other = await signUp();
  for (const [open, text] of [['0', 'Back at noon.'], ['+00', undefined]]) {
    setStatus(text ? { open, errorMessage: text } : { open });
    const shown = text || 'The game server is temporarily undergoing maintainance, please try again later.';
    const refused = [
      await post('users', { username: uniqueName(), password: 'secret-1', email: `${uniqueName()}@example.com` }),
      await post('login', { username: ann.username, password: ann.password }),
      await call('getFriends', {}, ann.token),
      await call('requestMatch', { game: GAME, game_version: VERSION }, ann.token),
      await request('GET', 'users/me', { token: ann.token }),
    ];
    for (const answer of refused) {
      assertRefused(answer, 503, 100, shown);
    }
    assert.equal((await status()).body.open, open);
    const page = await fetchAnswered(env.KELVADOR_BACKEND_ACCOUNT_URL, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ user: ann.username, password: ann.password }).toString(),
    });
    assert.equal(page.status, 503);
  }
  assert.equal((await request('POST', 'logout', { token: other.token, body: {} })).status, 200);
  setStatus(null);
  assert.deepEqual(await result('getFriends', {}, ann.token), []);
  assertRefused(await request('GET', 'users/me', { token: other.token }), 400, 209);
});
