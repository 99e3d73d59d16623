// Invitations and their answers, forfeits, hiding, and the match list as the game reads it.
// Random opponents are in random.test.mjs (they share one queue per game).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  GAME, VERSION, MATCH_KEYS, request, get, call, result, assertRefused, signUp, metadata,
  acceptedMatch, pointer,
} from './backend.mjs';

const invite = (from, to, extra = {}) => call('invite',
  { game: GAME, username: to.username, game_version: VERSION, playerMetadata: metadata('4'), ...extra }, from.token);

async function myMatches(user) {
  const where = JSON.stringify({ $or: [{ player1: pointer('_User', user.id) }, { player2: pointer('_User', user.id) }] });
  const answer = await get(`classes/Match/?order=-updatedAt&where=${encodeURIComponent(where)}&${MATCH_KEYS}`, user.token);
  assert.equal(answer.status, 200, answer.text);
  return answer.body.results;
}

test('an invitation makes the invited player player 1, who answers at turn 0', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const answer = await invite(ann, bob);
  assert.equal(answer.status, 200, answer.text);
  const match = answer.body.result;
  assert.equal(match.gameStatus, 'waiting_on_invite');
  assert.equal(match.game, GAME);
  assert.equal(match.game_version, VERSION);
  assert.equal(match.turn, 0);
  assert.equal(match.random, false);
  assert.deepEqual(match.player1, pointer('_User', bob.id));
  assert.deepEqual(match.player2, pointer('_User', ann.id));
  assert.deepEqual(match.player1Metadata, { username: bob.username });
  assert.deepEqual(match.player2Metadata, { ...metadata('4'), username: ann.username });
  assert.equal(match.player1Score, 0);
  assert.equal(typeof match.createdAt, 'string');
  assert.equal(match.ACL, undefined);

  // Both see it in their list, read the way the game reads it.
  for (const user of [ann, bob]) {
    const list = await myMatches(user);
    assert.deepEqual(list.map(m => m.objectId), [match.objectId]);
    assert.equal(list[0].gameStatus, 'waiting_on_invite');
  }
});

test('invitations are refused to unknown players, to oneself, to old versions and to bad input', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  assertRefused(await invite(ann, { username: 'nobody-here-1' }), 404, 101, 'There is no player with that name.');
  assertRefused(await invite(ann, ann), 400, 142, 'You cannot invite yourself.');
  assertRefused(await invite(ann, bob, { game_version: '2.7.2' }), 400, 142, 'Old version.');
  assertRefused(await invite(ann, bob, { game_version: '2.7' }), 400, 142, 'Old version.');
  assertRefused(await invite(ann, bob, { game: 'another_game' }), 400, 142, 'Unknown game.');
  for (const playerMetadata of ['{"color":"5"}', ['5'], { color: { nested: 1 } }, { 'a.b': '1' }]) {
    assertRefused(await invite(ann, bob, { playerMetadata }), 400, 142, 'Invalid playerMetadata.');
  }
  // A newer game may invite; metadata may not claim another name.
  const newer = await invite(ann, bob, { game_version: '2.8.0', playerMetadata: { username: 'Mallory' } });
  assert.equal(newer.status, 200, newer.text);
  assert.equal(newer.body.result.player2Metadata.username, ann.username);
});

test('an invitation asked again with its request id is the same match, even when asked at once', async () => {
  const [ann, bob, cid] = [await signUp(), await signUp(), await signUp()];
  const id = 'f00dfeed-0000-4000-8000-00000000beef';
  const first = await result('invite', { game: GAME, username: bob.username, game_version: VERSION, requestId: id },
    ann.token);
  const again = await Promise.all([1, 2, 3].map(() =>
    result('invite', { game: GAME, username: bob.username, game_version: VERSION, requestId: id }, ann.token)));
  assert.deepEqual(again.map(m => m.objectId), [first.objectId, first.objectId, first.objectId]);
  assert.deepEqual((await myMatches(bob)).map(m => m.objectId), [first.objectId]);

  // A new request is a new invitation; a request id is the inviting player's own.
  const second = await result('invite', { game: GAME, username: bob.username, game_version: VERSION,
    requestId: `${id}-2` }, ann.token);
  const cids = await result('invite', { game: GAME, username: bob.username, game_version: VERSION, requestId: id },
    cid.token);
  assert.equal(new Set([first.objectId, second.objectId, cids.objectId]).size, 3);
  for (const requestId of ['short', 'x'.repeat(65), 'not/an id-00000000', 7]) {
    assertRefused(await invite(ann, bob, { requestId }), 400, 142, 'Invalid requestId.');
  }
});

test('accepting starts the match at turn 1 with the accepting player to move', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  assert.equal(match.gameStatus, 'initializing');
  assert.equal(match.turn, 1);
  assert.deepEqual(match.player1Metadata, { ...metadata('7'), username: bob.username });
  assert.equal(match.player2Metadata.color, '4');
});

test('only the invited player answers an invitation, only the inviting one cancels it', async () => {
  const [ann, bob, eve] = [await signUp(), await signUp(), await signUp()];
  const match = (await invite(ann, bob)).body.result;
  const accept = user => call('acceptInvite',
    { game: GAME, match: match.objectId, game_version: VERSION, playerMetadata: metadata() }, user.token);
  const reject = user => call('rejectInvite', { match: match.objectId, reason: 'busy' }, user.token);
  const cancel = user => call('cancelInvite', { match: match.objectId }, user.token);

  const cases = [
    [accept, ann, 400, 119], [reject, ann, 400, 119], [cancel, bob, 400, 119],
    [accept, eve, 404, 101], [reject, eve, 404, 101], [cancel, eve, 404, 101],
  ];
  for (const [action, user, status, code] of cases) {
    assertRefused(await action(user), status, code);
  }
  assertRefused(await call('acceptInvite', { game: GAME, match: 'bad id!', game_version: VERSION }, bob.token),
    400, 142, 'Invalid match.');
  // Nothing changed.
  assert.equal((await myMatches(bob))[0].gameStatus, 'waiting_on_invite');
});

test('a rejected or cancelled invitation is closed and hidden for the player who closed it', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const first = (await invite(ann, bob)).body.result;
  const rejected = await result('rejectInvite', { match: first.objectId, reason: 'unspecified reason' }, bob.token);
  assert.equal(rejected.gameStatus, 'invite_rejected');
  assert.equal(rejected.player1Metadata.hidden, 'true');
  assert.equal(rejected.player2Metadata.hidden, undefined);

  const second = (await invite(ann, bob)).body.result;
  const cancelled = await result('cancelInvite', { match: second.objectId }, ann.token);
  assert.equal(cancelled.gameStatus, 'invite_cancelled');
  assert.equal(cancelled.player2Metadata.hidden, 'true');

  // Closed invitations cannot be answered any more.
  for (const [name, id, user] of [['acceptInvite', first.objectId, bob], ['cancelInvite', second.objectId, ann],
    ['rejectInvite', second.objectId, bob]]) {
    assertRefused(await call(name, { game: GAME, match: id, game_version: VERSION }, user.token),
      400, 142, 'This invitation is no longer open.');
  }
});

test('an invitation made by a newer game cannot be accepted by an older one', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const match = (await invite(ann, bob, { game_version: '2.8.0' })).body.result;
  const older = await call('acceptInvite', { game: GAME, match: match.objectId, game_version: VERSION }, bob.token);
  assertRefused(older, 400, 142, 'Old version.');
  const same = await call('acceptInvite', { game: GAME, match: match.objectId, game_version: '2.8.0' }, bob.token);
  assert.equal(same.status, 200, same.text);
});

test('with the friends-only filter on, invitations from others arrive held back', async () => {
  const [ann, bob, friend] = [await signUp(), await signUp(), await signUp()];
  await result('whitelistFriendsUntil',
    { whitelistFriends: 'true', whitelistFriendsUntil: '3000-01-01T00:00:00Z' }, bob.token);
  await result('addFriendByUsername', { username: friend.username }, bob.token);

  assert.equal((await invite(ann, bob)).body.result.gameStatus, 'invite_filtered');
  assert.equal((await invite(friend, bob)).body.result.gameStatus, 'waiting_on_invite');
  // A held-back invitation can still be accepted.
  const held = (await myMatches(bob)).find(m => m.gameStatus === 'invite_filtered');
  const accepted = await result('acceptInvite', { game: GAME, match: held.objectId, game_version: VERSION }, bob.token);
  assert.equal(accepted.gameStatus, 'initializing');

  // A filter whose end date has passed filters nothing.
  await result('whitelistFriendsUntil',
    { whitelistFriends: 'true', whitelistFriendsUntil: '2001-01-01T00:00:00Z' }, bob.token);
  assert.equal((await invite(ann, bob)).body.result.gameStatus, 'waiting_on_invite');
});

test('a player who ignores another gets no invitations from him', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const ignore = await request('POST', 'classes/Ignore', {
    token: bob.token,
    body: { theUser: pointer('_User', bob.id), theIgnored: pointer('_User', ann.id), ACL: { [bob.id]: { read: true, write: true } } },
  });
  assert.equal(ignore.status, 201, ignore.text);
  assertRefused(await invite(ann, bob), 400, 119, 'That player does not accept your invitations.');
  assert.equal((await invite(bob, ann)).status, 200);
  assert.deepEqual(await result('removeIgnore', { ignoreId: ann.id }, bob.token), { ignoreId: ann.id });
  assert.equal((await invite(ann, bob)).status, 200);
});

test('forfeiting ends a running match with the opponent as winner', async () => {
  const [ann, bob] = [await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  const ended = await result('forfeit', { matchId: match.objectId }, ann.token);
  assert.equal(ended.gameStatus, 'finished');
  assert.deepEqual(ended.winner, pointer('_User', bob.id));
  assertRefused(await call('forfeit', { matchId: match.objectId }, bob.token),
    400, 142, 'This match is not being played.');

  const open = (await invite(ann, bob)).body.result;
  assertRefused(await call('forfeit', { matchId: open.objectId }, ann.token), 400, 142);
  const eve = await signUp();
  const running = await acceptedMatch(ann, bob);
  assertRefused(await call('forfeit', { matchId: running.objectId }, eve.token), 404, 101, 'Match not found.');
  assertRefused(await call('forfeit', { matchId: '' }, ann.token), 400, 142, 'Invalid matchId.');
});

test('hiding marks the match for the hiding player only; it stays readable', async () => {
  const [ann, bob, eve] = [await signUp(), await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  await result('forfeit', { matchId: match.objectId }, bob.token);
  const hidden = await result('hideMatch', { matchId: match.objectId }, ann.token);
  assert.equal(hidden.player2Metadata.hidden, 'true');
  assert.equal(hidden.player1Metadata.hidden, undefined);
  assert.equal((await myMatches(ann)).length, 1);
  assertRefused(await call('hideMatch', { matchId: match.objectId }, eve.token), 404, 101);
  assertRefused(await call('hideMatch', { matchId: 'x'.repeat(33) }, ann.token), 400, 142);
});

test('matches are read only by their players and changed only through the functions', async () => {
  const [ann, bob, eve] = [await signUp(), await signUp(), await signUp()];
  const match = await acceptedMatch(ann, bob);
  const one = await get(`classes/Match/${match.objectId}?${MATCH_KEYS}`, bob.token);
  assert.equal(one.status, 200, one.text);
  assert.equal(one.body.turn, 1);

  // Asking for the players' records along gives nothing of the other player's record.
  const included = await get(`classes/Match/${match.objectId}?include=player1,player2`, ann.token);
  assert.equal(included.status, 200, included.text);
  assert.ok(!included.text.includes(bob.email), included.text);

  assertRefused(await get(`classes/Match/${match.objectId}?${MATCH_KEYS}`, eve.token), 404, 101);
  assert.equal((await myMatches(eve)).length, 0);
  const everything = await get('classes/Match', eve.token);
  assert.deepEqual(everything.body.results, []);
  assert.notEqual((await get(`classes/Match/${match.objectId}`)).status, 200);

  for (const [method, path, body] of [
    ['PUT', `classes/Match/${match.objectId}`, { turn: 99 }],
    ['DELETE', `classes/Match/${match.objectId}`, undefined],
    ['POST', 'classes/Match', { game: GAME, player1: pointer('_User', ann.id) }],
    ['POST', 'classes/Sneaky', { a: 1 }],
  ]) {
    const answer = await request(method, path, { body, token: ann.token });
    assert.ok(answer.status >= 400, `${method} ${path}: ${answer.text}`);
  }
  assert.equal((await get(`classes/Match/${match.objectId}`, ann.token)).body.turn, 1);
});
