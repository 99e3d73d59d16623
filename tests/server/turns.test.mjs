// Turns as the game plays them: the state of a shot uploaded as a MatchState object, the turn
// committed with commitTurn, the fire hint kept with commitPartialGameState, and the state
// read back by the other player.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateSync } from 'node:zlib';
import {
  MATCH_KEYS, request, get, call, result, assertRefused, signUp, acceptedMatch, pointer,
} from './backend.mjs';

// A state text as the game writes one: a model payload, deflated, in base64.
const stateText = shot => deflateSync(Buffer.alloc(2244, shot)).toString('base64');

function upload(user, matchId, state, extra = {}) {
  return request('POST', 'classes/MatchState', {
    token: user.token,
    body: {
      match: pointer('Match', matchId),
      createdBy: pointer('_User', user.id),
      state,
      ACL: { '*': { read: true } },
      ...extra,
    },
  });
}

async function uploaded(user, matchId, state) {
  const answer = await upload(user, matchId, state);
  assert.equal(answer.status, 201, answer.text);
  return answer.body.objectId;
}

const commit = (user, matchId, previous, stateId, score0, score1) => call('commitTurn', {
  matchId, prevMatchStateId: previous, matchStateId: stateId, score0, score1,
}, user.token);

test('a whole match: twenty shots, turn by turn, to a winner', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  let match = await acceptedMatch(ann, bob);
  const players = { 1: bob, 2: ann };
  let previous = '';
  for (let shot = 1; shot <= 20; shot++) {
    const mover = players[shot % 2 === 1 ? 1 : 2];
    const waiting = players[shot % 2 === 1 ? 2 : 1];
    const state = stateText(shot);
    const stateId = await uploaded(mover, match.objectId, state);
    const answer = await commit(mover, match.objectId, previous, stateId, shot * 10, shot * 7);
    assert.equal(answer.status, 200, answer.text);
    match = answer.body.result;
    assert.equal(match.turn, shot + 1);
    assert.deepEqual(match.latestState, pointer('MatchState', stateId));
    assert.equal(match.player1Score, shot * 10);
    assert.equal(match.player2Score, shot * 7);
    assert.equal(match.lastCommittedAt.__type, 'Date');
    assert.equal(match.gameStatus, shot < 20 ? 'in_progress' : 'finished');

    // The other player finds the turn and reads its state.
    const seen = await get(`classes/Match/${match.objectId}?${MATCH_KEYS}`, waiting.token);
    assert.equal(seen.body.latestState.objectId, stateId);
    const read = await get(`classes/MatchState/${stateId}`, waiting.token);
    assert.equal(read.status, 200, read.text);
    assert.equal(read.body.state, state);
    previous = stateId;
  }
  assert.deepEqual(match.winner, pointer('_User', bob.id));
  assertRefused(await upload(bob, match.objectId, stateText(21)), 400, 142, 'This match is not being played.');
});

test('a tie finishes without a winner', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  const players = [bob, ann];
  let previous = '';
  let last;
  for (let shot = 1; shot <= 20; shot++) {
    const mover = players[(shot - 1) % 2];
    const stateId = await uploaded(mover, match.objectId, stateText(shot));
    last = await result('commitTurn', {
      matchId: match.objectId, prevMatchStateId: previous, matchStateId: stateId, score0: 50, score1: 50,
    }, mover.token);
    previous = stateId;
  }
  assert.equal(last.gameStatus, 'finished');
  assert.equal(last.winner, undefined);
});

test('only the player to move stores and commits a turn, on the latest state', async () => {
  const [ann, bob, eve] = [await signUp(), await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  const id = match.objectId;

  // Bob (player 1) moves first; Ann and strangers cannot store a state for this turn.
  assertRefused(await upload(ann, id, stateText(1)), 400, 119, 'It is not your turn.');
  assertRefused(await upload(eve, id, stateText(1)), 404, 101, 'Match not found.');
  assertRefused(await upload(bob, id, stateText(1), { createdBy: pointer('_User', ann.id) }), 400, 119);
  assertRefused(await upload(bob, id, 'not base64!'), 400, 142, 'Invalid state.');
  assertRefused(await upload(bob, id, 'A'.repeat(65537)), 400, 142, 'Invalid state.');
  assertRefused(await upload(bob, 'nosuchmatch', stateText(1)), 404, 101);

  const first = await uploaded(bob, id, stateText(1));
  const cases = [
    [ann, '', first, 119, 'It is not your turn.'],
    [eve, '', first, 101, 'Match not found.'],
    [bob, 'someOtherId', first, 142, 'This turn was played on an older state of the match.'],
    [bob, '', 'noSuchState1', 101, 'Match state not found.'],
    [bob, '', 'bad id', 142, 'Invalid matchStateId.'],
  ];
  for (const [user, previous, stateId, code, error] of cases) {
    const answer = await commit(user, id, previous, stateId, 1, 2);
    assert.equal(answer.body.code, code, answer.text);
    assert.equal(answer.body.error, error);
  }
  for (const score of ['1', 1.5, 2 ** 31, null]) {
    assertRefused(await commit(bob, id, '', first, score, 0), 400, 142, 'Invalid score0.');
  }

  const committed = await commit(bob, id, '', first, 1, 2);
  assert.equal(committed.status, 200, committed.text);
  // A commit repeated after a lost answer changes nothing and answers the match again.
  const again = await commit(bob, id, '', first, 1, 2);
  assert.equal(again.status, 200, again.text);
  assert.equal(again.body.result.turn, 2);

  // A state of another player's turn, or of another match, cannot be committed.
  const other = await acceptedMatch(eve, ann);
  const foreign = await uploaded(ann, other.objectId, stateText(9));
  assertRefused(await commit(ann, id, first, foreign, 0, 0), 400, 119, 'That state belongs to another turn.');
  // An older state cannot be committed over a newer one.
  const stale = await uploaded(ann, id, stateText(2));
  const turnTwo = await result('commitTurn',
    { matchId: id, prevMatchStateId: first, matchStateId: stale, score0: 0, score1: 0 }, ann.token);
  const late = await uploaded(bob, id, stateText(3));
  assertRefused(await commit(bob, id, first, late, 0, 0), 400, 142);
  assert.equal(turnTwo.turn, 3);
});

test('states are readable by the two players only and cannot be changed', async () => {
  const [ann, bob, eve] = [await signUp(), await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  const stateId = await uploaded(bob, match.objectId, stateText(1));
  assert.equal((await get(`classes/MatchState/${stateId}`, ann.token)).status, 200);
  assertRefused(await get(`classes/MatchState/${stateId}`, eve.token), 404, 101);
  assert.notEqual((await get(`classes/MatchState/${stateId}`)).status, 200);
  const change = await request('PUT', `classes/MatchState/${stateId}`, { token: bob.token, body: { state: 'AAAA' } });
  assert.ok(change.status >= 400, change.text);
  const list = await get('classes/MatchState', bob.token);
  assert.ok(list.status >= 400, list.text);
});

test('a fire hint is kept with the match for the shot to come, and cleared by the commit', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  const id = match.objectId;
  const hint = stateText(42);
  const partial = (user, stateId, partialState = hint) =>
    call('commitPartialGameState', { matchId: id, matchStateId: stateId, partialState }, user.token);

  assertRefused(await partial(ann, ''), 400, 119, 'It is not your turn.');
  assertRefused(await partial(bob, 'wrongState1'), 400, 142);
  assertRefused(await partial(bob, '', 'bad base64 !'), 400, 142, 'Invalid partialState.');
  const kept = await partial(bob, '');
  assert.equal(kept.status, 200, kept.text);
  assert.equal(kept.body.result.partialGameState, hint);
  const read = await get(`classes/Match/${id}?${MATCH_KEYS}`, bob.token);
  assert.equal(read.body.partialGameState, hint);

  const stateId = await uploaded(bob, id, stateText(1));
  const committed = await result('commitTurn',
    { matchId: id, prevMatchStateId: '', matchStateId: stateId, score0: 3, score1: 0 }, bob.token);
  assert.equal(committed.partialGameState, undefined);
  assert.equal((await partial(ann, stateId)).status, 200);
});

test('no turns in a match that is not being played', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const invited = await result('invite',
    { game: 'kelvador_hd', username: bob.username, game_version: '2.7.3' }, ann.token);
  assertRefused(await upload(bob, invited.objectId, stateText(1)), 400, 142, 'This match is not being played.');
  const match = await acceptedMatch(ann, bob);
  const stateId = await uploaded(bob, match.objectId, stateText(1));
  await result('forfeit', { matchId: match.objectId }, ann.token);
  assertRefused(await commit(bob, match.objectId, '', stateId, 0, 0), 400, 142, 'This match is not being played.');
});
