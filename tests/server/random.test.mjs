// Random opponents. All requests of a game share one queue on the server, so this file runs
// alone (ctest resource lock) and every test leaves no request of its own waiting.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  GAME, VERSION, request, call, result, assertRefused, signUp, metadata, pointer,
} from './backend.mjs';

const ask = (user, extra = {}) => call('requestMatch',
  { game: GAME, game_version: VERSION, playerMetadata: metadata('3'), ...extra }, user.token);

async function asked(user, extra) {
  const answer = await ask(user, extra);
  assert.equal(answer.status, 200, answer.text);
  return answer.body.result;
}

const cancel = user => result('cancelRequests', { game: GAME }, user.token);

test('the first request waits; the next one pairs with it and moves first', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const waiting = await asked(ann);
  assert.equal(waiting.gameStatus, 'waiting_on_random');
  assert.equal(waiting.random, true);
  assert.equal(waiting.turn, 0);
  assert.deepEqual(waiting.player1, pointer('_User', ann.id));
  assert.equal(waiting.player2, undefined);
  assert.deepEqual(waiting.player1Metadata, { ...metadata('3'), username: ann.username });

  // Asking again answers the same request.
  const again = await asked(ann, { playerMetadata: metadata('8') });
  assert.equal(again.objectId, waiting.objectId);
  assert.equal(again.player1Metadata.color, '8');

  const paired = await asked(bob, { playerMetadata: metadata('6') });
  assert.equal(paired.objectId, waiting.objectId);
  assert.equal(paired.gameStatus, 'initializing');
  assert.equal(paired.turn, 1);
  assert.deepEqual(paired.player1, pointer('_User', bob.id));
  assert.deepEqual(paired.player2, pointer('_User', ann.id));
  assert.equal(paired.player1Metadata.username, bob.username);
  assert.equal(paired.player2Metadata.color, '8');

  // Ann now reads the match as its second player.
  const seen = await request('GET', `classes/Match/${paired.objectId}`, { token: ann.token });
  assert.equal(seen.status, 200, seen.text);
  assert.equal(seen.body.player2.objectId, ann.id);
  assert.deepEqual(await cancel(ann), { game: GAME, cancelled: 0 });
});

test('requests pair only within one game version, and never between ignoring players', async () => {
  const [ann, bob, cid] = [await signUp(), await signUp(), await signUp()];
  try {
    const newer = await asked(ann, { game_version: '2.8.0' });
    assert.equal((await asked(bob)).gameStatus, 'waiting_on_random');
    assert.equal((await asked(cid, { game_version: '2.8.0' })).objectId, newer.objectId);

    const ignore = await request('POST', 'classes/Ignore', {
      token: cid.token,
      body: { theUser: pointer('_User', cid.id), theIgnored: pointer('_User', bob.id) },
    });
    assert.equal(ignore.status, 201, ignore.text);
    assert.equal((await asked(cid)).gameStatus, 'waiting_on_random');
  } finally {
    await cancel(bob);
    await cancel(cid);
  }
});

test('cancelling takes the waiting request out of the queue and removes it', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const waiting = await asked(ann);
  assert.deepEqual(await cancel(ann), { game: GAME, cancelled: 1 });
  const seen = await request('GET', `classes/Match/${waiting.objectId}`, { token: ann.token });
  assert.equal(seen.status, 404, seen.text);
  const fresh = await asked(bob);
  assert.notEqual(fresh.objectId, waiting.objectId);
  assert.equal(fresh.gameStatus, 'waiting_on_random');
  await cancel(bob);
});

test('requests from old versions, other games or strangers are refused', async () => {
  const ann = await signUp();
  assertRefused(await ask(ann, { game_version: '1.0' }), 400, 142, 'Old version.');
  assertRefused(await ask(ann, { game: 'other_game' }), 400, 142, 'Unknown game.');
  assertRefused(await ask(ann, { game_version: '2.7.3; drop' }), 400, 142, 'Invalid game_version.');
  assertRefused(await ask({ token: undefined }), 400, 141, 'not authenticated');
  assertRefused(await call('cancelRequests', {}, ann.token), 400, 142, 'Invalid game.');
});
