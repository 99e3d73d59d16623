// One account's quota over every store it adds to, held over any time and not per window: with
// the rate limits off (the shared test server), one account floods every route for what would
// be many windows, with the largest metadata and states the server takes, and keeps no more
// than its quota, while the matches and turns its opponent plays stay whole.

import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { env, GAME, VERSION, gameEnvironment, request, post, call, result, signUp, pointer, metadata, uniqueName } from './backend.mjs';
import { accountBytes, accountRows } from './accountBytes.mjs';

// The quota as the server states it, and the bounds that make it up.
const QUOTA = 16 * 1024 * 1024;
const OPEN_INVITATIONS = 10;
const PLAYING = 20;
const FINISHED = 30;
const LOOSE_STATES = 4;
const METADATA_BYTES = 4096;

const STATE = 'QUFB'.repeat(16384);
const MAX_SESSIONS = 50;

// The largest metadata the server takes: one more entry and it is refused.
function metadataOf(entries) {
  return { color: '5', availableWeapons: Array.from({ length: entries }, (_, i) => String(i).padStart(64, '9')) };
}
let entries = 1;
while (Buffer.byteLength(JSON.stringify(metadataOf(entries + 1))) <= METADATA_BYTES) {
  entries += 1;
}
const LARGEST = metadataOf(entries);
const TOO_LARGE = metadataOf(entries + 1);

const upload = (user, matchId) => post('classes/MatchState',
  { match: pointer('Match', matchId), createdBy: pointer('_User', user.id), state: STATE }, user.token);

async function playTurn(user, match, turn) {
  const uploaded = await upload(user, match.objectId);
  assert.equal(uploaded.status, 201, uploaded.text);
  const committed = await result('commitTurn', { matchId: match.objectId, prevMatchStateId: match.latestState?.objectId || '',
    matchStateId: uploaded.body.objectId, score0: turn, score1: 0 }, user.token);
  return committed;
}

const invite = (from, to, playerMetadata = LARGEST) =>
  call('invite', { game: GAME, username: to.username, game_version: VERSION, playerMetadata }, from.token);
const accept = (user, matchId) =>
  call('acceptInvite', { game: GAME, match: matchId, game_version: VERSION, playerMetadata: LARGEST }, user.token);

const statusOf = (rows, status) => rows.Match.filter(match => match.gameStatus === status);

test('one account flooding every route for many windows keeps at most its quota', async () => {
  const [mal, pal, ann, bob] = [await signUp(), await signUp(), await signUp(), await signUp()];

  // Invitations: past the open ones kept, the oldest are withdrawn; withdrawn ones are kept to
  // the newest few.
  assert.equal((await invite(mal, pal, TOO_LARGE)).status, 400);
  for (let i = 0; i < 100; i++) {
    assert.equal((await invite(mal, pal)).status, 200);
  }
  // Requests for a random opponent, cancelled in between, leave nothing.
  for (let i = 0; i < 100; i++) {
    assert.equal((await call('requestMatch', { game: GAME, game_version: VERSION, playerMetadata: LARGEST }, mal.token)).status, 200);
    assert.equal((await call('cancelRequests', { game: GAME }, mal.token)).status, 200);
  }
  let rows = await accountRows(mal);
  assert.equal(rows.Match.filter(match => match.random).length, 0);
  assert.equal(rows.Match.length, OPEN_INVITATIONS + 10);

  // Matches in play: as many as the bound, then no further one starts.
  const playing = [];
  for (let i = 0; i < PLAYING; i++) {
    const invited = await result('invite', { game: GAME, username: mal.username, game_version: VERSION, playerMetadata: LARGEST }, pal.token);
    const accepted = await accept(mal, invited.objectId);
    assert.equal(accepted.status, 200, accepted.text);
    playing.push(accepted.body.result);
  }
  const over = await result('invite', { game: GAME, username: mal.username, game_version: VERSION }, pal.token);
  assert.equal((await accept(mal, over.objectId)).status, 400);

  // Whole matches played turn by turn, each replaced by a new one when it ended.
  let turns = 0;
  for (let m = 0; turns < 100; m++) {
    let match = playing[m];
    for (let turn = 1; turn <= 20; turn++, turns++) {
      match = await playTurn(turn % 2 ? mal : pal, match, turn);
    }
    assert.equal(match.gameStatus, 'finished');
    const invited = await result('invite', { game: GAME, username: mal.username, game_version: VERSION, playerMetadata: LARGEST }, pal.token);
    playing[m] = (await accept(mal, invited.objectId)).body.result;
  }
  // Forfeited matches past the finished ones kept, each replaced by a new one.
  for (let i = 0; i < FINISHED; i++) {
    await result('forfeit', { matchId: playing[i % PLAYING].objectId }, mal.token);
    const invited = await result('invite', { game: GAME, username: mal.username, game_version: VERSION, playerMetadata: LARGEST }, pal.token);
    playing[i % PLAYING] = (await accept(mal, invited.objectId)).body.result;
  }
  // Every match in play at its most: a turn committed, more states uploaded than kept, a fire hint.
  for (const [i, match] of playing.entries()) {
    const played = await playTurn(mal, match, 1);
    const later = await playTurn(pal, played, 2);
    for (let u = 0; u <= LOOSE_STATES; u++) {
      assert.equal((await upload(mal, match.objectId)).status, 201);
    }
    await result('commitPartialGameState', { matchId: match.objectId, matchStateId: later.latestState.objectId, partialState: STATE }, mal.token);
    assert.ok(i < PLAYING);
  }

  // Log-ins from devices of the longest id the server takes; a longer one is refused.
  for (let i = 0; i < 60; i++) {
    const answer = await request('POST', 'login', { body: { username: mal.username, password: mal.password },
      headers: { 'X-Parse-Installation-Id': `${randomUUID()}-${'a'.repeat(27)}` } });
    assert.equal(answer.status, 200, answer.text);
  }
  const longId = await request('POST', 'login', { body: { username: mal.username, password: mal.password },
    headers: { 'X-Parse-Installation-Id': 'a'.repeat(65) } });
  assert.equal(longId.status, 400, longId.text);
  for (const other of [pal, ann]) {
    await call('addFriendByUsername', { username: other.username }, mal.token);
    await post('classes/Ignore', { theUser: pointer('_User', mal.id), theIgnored: pointer('_User', other.id) }, mal.token);
  }

  rows = await accountRows(mal);
  const sent = status => statusOf(rows, status).filter(match => match.player2.objectId === mal.id);
  assert.equal(sent('waiting_on_invite').length, OPEN_INVITATIONS);
  assert.equal(sent('invite_cancelled').length, 10);
  assert.equal(rows.Match.filter(match => ['initializing', 'in_progress'].includes(match.gameStatus)).length, PLAYING);
  const finished = statusOf(rows, 'finished');
  assert.equal(finished.length, FINISHED);
  // A finished match keeps its final state alone; one in play its two newest and the loose ones.
  const statesOf = match => rows.MatchState.filter(state => state.match.objectId === match.objectId);
  for (const match of finished) {
    assert.deepEqual(statesOf(match).map(state => state.objectId), match.latestState ? [match.latestState.objectId] : []);
  }
  for (const match of rows.Match.filter(m => m.gameStatus === 'in_progress')) {
    assert.ok(statesOf(match).length <= 2 + LOOSE_STATES, match.objectId);
  }
  const bytes = await accountBytes(mal);
  assert.ok(bytes <= QUOTA, `${bytes} bytes`);

  // An honest pair still plays: an invitation, its answer and a turn.
  const invited = await result('invite', { game: GAME, username: bob.username, game_version: VERSION, playerMetadata: metadata() }, ann.token);
  const accepted = await result('acceptInvite', { game: GAME, match: invited.objectId, game_version: VERSION, playerMetadata: metadata() }, bob.token);
  const turn = await playTurn(bob, accepted, 1);
  assert.equal(turn.turn, 2);
});

// A run of the game on a save folder of its own; answers what it logged.
function runGame(save, args) {
  const game = spawnSync(process.env.KELVADOR_GAME, args, {
    env: gameEnvironment(save),
    encoding: 'utf8',
    timeout: 120000,
  });
  return game.stdout + game.stderr;
}

// The player logs in on as many other devices as the server keeps sessions: the device that
// holds the oldest one learns at its next start that its session ended, in the online menu as
// in the match and the shop.
test('a device whose session the bound on sessions ended is told so in the online menu', { skip: !process.env.KELVADOR_GAME }, async () => {
  const save = mkdtempSync(join(tmpdir(), 'kv-quota-'));
  after(() => rmSync(save, { recursive: true, force: true }));
  const name = uniqueName('se');
  writeFileSync(join(save, 'steps.txt'), `signup ${name} secret-a ${name}@example.org\n`);
  assert.ok(runGame(save, ['--headless', '--frames', '100000', '--frame-ms', '16', '--online', join(save, 'steps.txt')])
    .includes('Online: signup ok'));
  // The game's run left the connection idle long enough for the server to close it: the first
  // request may find it closed, and a log-in is safe to send again.
  const logIn = () => request('POST', 'login', { body: { username: name, password: 'secret-a' },
    headers: { 'X-Parse-Installation-Id': randomUUID() } });
  for (let i = 0; i < MAX_SESSIONS; i++) {
    const answer = await logIn().catch(logIn);
    assert.equal(answer.status, 200, answer.text);
  }
  const log = runGame(save, ['--headless', '--size', '800x480', '--scene', 'ONLINEMENU', '--frames', '400']);
  assert.ok(log.includes('Box "Session Expired": Your session has expired. Please log in again.'), log);
  assert.ok(!log.includes('Box "Connection Failed"'), log);
});
