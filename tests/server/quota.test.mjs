// One account's quota over every store it adds to, held over any time and however many players
// it plays with: with the rate limits off (the shared test server), one account floods every
// route for what would be many windows, spread over many partners of its own, with the largest
// metadata and states the server takes, and keeps no more of each kind than a player keeps and
// no more than its quota, while an honest pair's matches stay whole.

import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import {
  GAME, VERSION, MATCH_KEYS, gameEnvironment, request, get, post, call, result, assertRefused, signUp, pointer, metadata,
  uniqueName,
} from './backend.mjs';
import { accountBytes, accountRows } from './accountBytes.mjs';

// The quota as the server states it, and the bounds that make it up: of each kind what one
// account stores, as either player of its matches, however many accounts flood it.
const QUOTA = 16 * 1024 * 1024;
const OPEN_INVITATIONS = 10;
const RECEIVED_INVITATIONS = 20;
const PLAYING = 20;
const FINISHED = 30;
const UNANSWERED = 10;
const LOOSE_STATES = 4;
const METADATA_BYTES = 4096;
// Enough partners that what each keeps with the account, were it counted per partner, passes
// every bound above.
const PARTNERS = 6;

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
  return result('commitTurn', { matchId: match.objectId, prevMatchStateId: match.latestState?.objectId || '',
    matchStateId: uploaded.body.objectId, score0: turn, score1: 0 }, user.token);
}

const invite = (from, to, playerMetadata = LARGEST) =>
  call('invite', { game: GAME, username: to.username, game_version: VERSION, playerMetadata }, from.token);
const accept = (user, matchId) =>
  call('acceptInvite', { game: GAME, match: matchId, game_version: VERSION, playerMetadata: LARGEST }, user.token);
// A match the partner invited the player to, accepted: the player moves first.
async function newMatch(player, partner) {
  const invited = await invite(partner, player);
  assert.equal(invited.status, 200, invited.text);
  const accepted = await accept(player, invited.body.result.objectId);
  assert.equal(accepted.status, 200, accepted.text);
  return accepted.body.result;
}

const statusOf = (rows, ...statuses) => rows.Match.filter(match => statuses.includes(match.gameStatus));
// Invitations declined, withdrawn, or dropped by the server: kept to one bound together.
const ENDED_INVITATION = ['invite_rejected', 'invite_cancelled', 'invite_dropped'];

test('one account flooding every route for many windows, with many partners, keeps at most its quota', async () => {
  const [mal, ann, bob] = [await signUp(), await signUp(), await signUp()];
  const partners = [];
  for (let i = 0; i < PARTNERS; i++) {
    partners.push(await signUp());
  }
  const partner = i => partners[i % PARTNERS];

  // An honest pair's ended matches, made before the flood: a stranger's flood pushes out only
  // rows he takes part in.
  const declined = (await invite(ann, bob, metadata())).body.result;
  await result('rejectInvite', { match: declined.objectId }, bob.token);
  const forfeited = await newMatch(bob, ann);
  await result('forfeit', { matchId: forfeited.objectId }, ann.token);

  // Invitations sent: past the open ones kept, a further one is refused; withdrawn ones, the
  // oldest withdrawn and sent again, are kept to the newest few, whoever was invited.
  assert.equal((await invite(mal, partner(0), TOO_LARGE)).status, 400);
  const sent = [];
  for (let i = 0; i < 100; i++) {
    const answer = await invite(mal, partner(i));
    assert.equal(answer.status, i < OPEN_INVITATIONS ? 200 : 400, answer.text);
    if (answer.status === 200) {
      sent.push(answer.body.result);
    }
  }
  for (let i = 0; i < 2 * UNANSWERED; i++) {
    await result('cancelInvite', { match: sent.shift().objectId }, mal.token);
    sent.push(await result('invite', { game: GAME, username: partner(i).username, game_version: VERSION,
      playerMetadata: LARGEST }, mal.token));
  }
  // Requests for a random opponent, cancelled in between, leave nothing.
  for (let i = 0; i < 100; i++) {
    assert.equal((await call('requestMatch', { game: GAME, game_version: VERSION, playerMetadata: LARGEST }, mal.token)).status, 200);
    assert.equal((await call('cancelRequests', { game: GAME }, mal.token)).status, 200);
  }
  // Invitations received, of either kind: those the player's filter holds back, then the others.
  const filter = on => result('whitelistFriendsUntil',
    { whitelistFriends: String(on), whitelistFriendsUntil: on ? '3000-01-01T00:00:00Z' : '0' }, mal.token);
  await filter(true);
  // Of each kind more than the bound, from a few senders: a sender who would hold most is refused.
  const received = async (from, status) => {
    const answer = await invite(from, mal);
    assert.ok(answer.status === 400 || answer.body.result.gameStatus === status, answer.text);
  };
  for (let i = 0; i < PARTNERS / 2 * OPEN_INVITATIONS; i++) {
    await received(partner(i % (PARTNERS / 2)), 'invite_filtered');
  }
  await filter(false);
  for (let i = 0; i < PARTNERS / 2 * OPEN_INVITATIONS; i++) {
    await received(partner(PARTNERS / 2 + (i % (PARTNERS / 2))), 'waiting_on_invite');
  }
  let rows = await accountRows(mal);
  assert.equal(rows.Match.filter(match => match.random).length, 0);
  const sentBy = (match, user) => match.player2.objectId === user.id;
  assert.equal(statusOf(rows, 'waiting_on_invite').filter(match => sentBy(match, mal)).length, OPEN_INVITATIONS);
  assert.equal(statusOf(rows, 'waiting_on_invite').filter(match => !sentBy(match, mal)).length, RECEIVED_INVITATIONS);
  assert.equal(statusOf(rows, 'invite_filtered').length, RECEIVED_INVITATIONS);
  assert.equal(statusOf(rows, ...ENDED_INVITATION).length, UNANSWERED);

  // Matches in play: as many as the bound, then no further one starts.
  const waiting = statusOf(rows, 'waiting_on_invite').filter(match => !sentBy(match, mal));
  const playing = [];
  for (const match of waiting) {
    const accepted = await accept(mal, match.objectId);
    assert.equal(accepted.status, 200, accepted.text);
    playing.push(accepted.body.result);
  }
  const over = await result('invite', { game: GAME, username: mal.username, game_version: VERSION }, partner(0).token);
  assert.equal((await accept(mal, over.objectId)).status, 400);

  // Forfeits with many partners, each after two turns and with the fire hint of the third,
  // more than the finished matches a player keeps; each replaced by a new match.
  const other = match => partners.find(p => p.id === match.player2.objectId);
  for (let i = 0; i < FINISHED + 5; i++) {
    const slot = i % PLAYING;
    let match = playing[slot];
    match = await playTurn(mal, match, 1);
    match = await playTurn(other(match), match, 2);
    await result('commitPartialGameState', { matchId: match.objectId, matchStateId: match.latestState.objectId, partialState: STATE }, mal.token);
    await result('forfeit', { matchId: match.objectId }, mal.token);
    playing[slot] = await newMatch(mal, partner(i));
  }
  // The newest finished: whole matches played turn by turn.
  for (let slot = 0; slot < 2; slot++) {
    let match = playing[slot];
    for (let turn = 1; turn <= 20; turn++) {
      match = await playTurn(turn % 2 ? mal : other(match), match, turn);
    }
    assert.equal(match.gameStatus, 'finished');
    playing[slot] = await newMatch(mal, partner(slot));
  }
  // Every match in play at its most: three turns committed, more states uploaded than kept, a
  // fire hint.
  for (let match of playing) {
    for (let turn = 1; turn <= 3; turn++) {
      match = await playTurn(turn % 2 ? mal : other(match), match, turn);
    }
    for (let u = 0; u <= LOOSE_STATES; u++) {
      assert.equal((await upload(other(match), match.objectId)).status, 201);
    }
    await result('commitPartialGameState', { matchId: match.objectId, matchStateId: match.latestState.objectId, partialState: STATE }, other(match).token);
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
  for (const someone of [partner(0), ann]) {
    await call('addFriendByUsername', { username: someone.username }, mal.token);
    await post('classes/Ignore', { theUser: pointer('_User', mal.id), theIgnored: pointer('_User', someone.id) }, mal.token);
  }

  rows = await accountRows(mal);
  assert.equal(statusOf(rows, 'waiting_on_invite').filter(match => sentBy(match, mal)).length, OPEN_INVITATIONS);
  assert.ok(statusOf(rows, 'waiting_on_invite').filter(match => !sentBy(match, mal)).length <= RECEIVED_INVITATIONS);
  assert.ok(statusOf(rows, 'invite_filtered').length <= RECEIVED_INVITATIONS);
  assert.equal(statusOf(rows, ...ENDED_INVITATION).length, UNANSWERED);
  assert.equal(statusOf(rows, 'initializing', 'in_progress').length, PLAYING);
  const finished = statusOf(rows, 'finished');
  assert.equal(finished.length, FINISHED);
  // A finished match keeps its final state alone and no fire hint; one in play its two newest
  // committed states and the newest loose ones.
  const statesOf = match => rows.MatchState.filter(state => state.match.objectId === match.objectId);
  for (const match of finished) {
    assert.deepEqual(statesOf(match).map(state => state.objectId), [match.latestState.objectId], match.objectId);
    assert.equal(match.partialGameState, undefined, match.objectId);
  }
  for (const match of statusOf(rows, 'in_progress')) {
    const committed = statesOf(match).filter(state => state.committed);
    assert.equal(committed.length, 2, match.objectId);
    assert.ok(committed.some(state => state.objectId === match.latestState.objectId));
    assert.equal(statesOf(match).length - committed.length, LOOSE_STATES, match.objectId);
  }
  const bytes = await accountBytes(mal);
  assert.ok(bytes <= QUOTA, `${bytes} bytes`);
  console.log(`the account keeps ${(bytes / 1024 / 1024).toFixed(1)} MB of its quota of ${QUOTA / 1024 / 1024} MB`);

  // The honest pair's matches stay, and it still plays: an invitation, its answer and a turn.
  const honest = (await accountRows(ann)).Match.map(match => match.objectId);
  assert.ok(honest.includes(declined.objectId) && honest.includes(forfeited.objectId), `the honest player keeps ${honest.join(' ')}`);
  const match = await newMatch(bob, ann);
  assert.equal((await playTurn(bob, match, 1)).turn, 2);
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

// Every bound the server lists, for an account and for its stores, with what strangers flooding
// a player from 2, 4 and 10 accounts of their own do to it: a bound the server adds without a
// row here fails. A row that is a text names why no other player's flood reaches that store.
const FLOODS = {
  MAX_METADATA_BYTES: 'a player\'s own metadata, refused at the door when too large',
  MAX_INSTALLATION_ID: 'the player\'s own sessions, refused at the door when too long',
  MAX_SESSIONS: 'the player\'s own sessions: only a log-in with his password adds one',
  MAX_FRIENDS: 'the player\'s own list: only he adds to it, and a full list refuses',
  MAX_IGNORED: 'the player\'s own list: only he adds to it, and a full list refuses',
  MAX_LOOSE_STATES: 'the states of one match, which only its two players upload',
  MAX_LOG_BYTES: 'the server\'s log, no player\'s row',
  OLD_LOGS: 'the server\'s log, no player\'s row',
  LINES_PER_KIND: 'the server\'s log, no player\'s row',
  LINES_PER_MINUTE: 'the server\'s log, no player\'s row',
  MAX_MAILS: 'the mailbox folder of a local run, whose reset mails the rate limits count; no player\'s row',
  ACCOUNT_QUOTA_BYTES: 'the sum of the bounds below, shown by the test above and after each flood',
  // Invitations to the player, of either kind, from strangers sending until refused: a sender
  // holding most is refused, and a newcomer holding none still gets a place.
  MAX_RECEIVED_INVITATIONS: async players => {
    const { vic, strangers } = players;
    for (const filterOn of [false, true]) {
      await filter(vic, filterOn);
      const status = filterOn ? 'invite_filtered' : 'waiting_on_invite';
      for (let i = 0; i < strangers.length * (OPEN_INVITATIONS + 2); i++) {
        const answer = await invite(strangers[i % strangers.length], vic, metadata());
        if (answer.status !== 200) {
          assertRefused(answer, 400, 119);
        }
      }
      await assertHonestStay(players, `invitations of ${strangers.length} accounts, filter ${filterOn}`);
      const received = async () => statusOf(await accountRows(vic), status).filter(match => match.player1.objectId === vic.id);
      const full = await received();
      assert.equal(full.length, RECEIVED_INVITATIONS, 'the flood reached the bound');
      const newcomer = await signUp();
      const placed = await invite(newcomer, vic, metadata());
      assert.equal(placed.status, 200, placed.text);
      assert.equal(placed.body.result.gameStatus, status);
      const stillOpen = (await received()).map(match => match.objectId);
      assert.equal(stillOpen.length, RECEIVED_INVITATIONS);
      // The one that gave way is its sender's to read as dropped by the server; Vic never
      // answered it and no longer lists it.
      const gaveWay = full.filter(match => !stillOpen.includes(match.objectId));
      assert.equal(gaveWay.length, 1);
      const sender = strangers.find(stranger => stranger.id === gaveWay[0].player2.objectId);
      const dropped = await get(`classes/Match/${gaveWay[0].objectId}?${MATCH_KEYS}`, sender.token);
      assert.equal(dropped.status, 200, dropped.text);
      assert.equal(dropped.body.gameStatus, 'invite_dropped');
      assert.equal(dropped.body.player1Metadata.hidden, 'true');
      assert.equal(dropped.body.player2Metadata.hidden, undefined);
      // Their sent invitations withdrawn by the strangers themselves, for the next kind.
      for (const stranger of strangers) {
        const open = statusOf(await accountRows(stranger), 'waiting_on_invite', 'invite_filtered');
        for (const match of open.filter(match => match.player2.objectId === stranger.id)) {
          await result('cancelInvite', { match: match.objectId }, stranger.token);
        }
      }
    }
    await filter(vic, false);
  },
  // Invitations the player sends: past the bound the next one is refused, and none he sent
  // before is withdrawn for him. The strangers decline them.
  MAX_OPEN_INVITATIONS: async ({ vic, strangers }) => {
    const sent = [];
    for (let i = 0; i < OPEN_INVITATIONS + 2; i++) {
      const answer = await invite(vic, strangers[i % strangers.length], metadata());
      if (i < OPEN_INVITATIONS - 1) {
        assert.equal(answer.status, 200, answer.text);
        sent.push(answer.body.result);
      } else {
        assertRefused(answer, 400, 119, `You have ${OPEN_INVITATIONS} invitations waiting for an answer. ` +
          'Cancel one before you send another.');
      }
    }
    for (const match of sent) {
      await result('rejectInvite', { match: match.objectId }, strangers.find(s => s.id === match.player1.objectId).token);
    }
  },
  // Declined and withdrawn invitations with the player on either side.
  MAX_UNANSWERED: async ({ vic, strangers }) => {
    for (let i = 0; i < UNANSWERED + 2; i++) {
      const stranger = strangers[i % strangers.length];
      const toVic = (await invite(stranger, vic, metadata())).body.result;
      await result('cancelInvite', { match: toVic.objectId }, stranger.token);
      const fromVic = (await invite(vic, stranger, metadata())).body.result;
      await result('rejectInvite', { match: fromVic.objectId }, stranger.token);
    }
  },
  // Finished matches with the player on either side, each forfeited by the stranger.
  MAX_FINISHED: async ({ vic, strangers }) => {
    for (let i = 0; i < FINISHED + 4; i++) {
      const stranger = strangers[i % strangers.length];
      const [from, to] = i % 2 ? [vic, stranger] : [stranger, vic];
      const match = await newMatch(to, from);
      await result('forfeit', { matchId: match.objectId }, stranger.token);
    }
  },
  // Matches in play: past the bound the player's acceptance is refused, and the invitation
  // stays open.
  MAX_PLAYING: async ({ vic, strangers, honest }) => {
    for (let i = 0; i < PLAYING; i++) {
      await newMatch(vic, strangers[i % strangers.length]);
    }
    assert.equal((await accept(vic, honest.openFromFay.objectId)).status, 400);
  },
};

const filter = (user, on) => result('whitelistFriendsUntil',
  { whitelistFriends: String(on), whitelistFriendsUntil: on ? '3000-01-01T00:00:00Z' : '0' }, user.token);

// The player Vic, his friends Fay and Eli, and Gil, who is not his friend: the records of the
// honest pairs, with Vic on either side, made before any flood.
async function honestPlayers() {
  const [vic, fay, eli, gil] = [await signUp(), await signUp(), await signUp(), await signUp()];
  for (const friend of [fay, eli]) {
    await result('addFriendByUsername', { username: friend.username }, vic.token);
  }
  const declinedByVic = (await invite(fay, vic, metadata())).body.result;
  await result('rejectInvite', { match: declinedByVic.objectId }, vic.token);
  const declinedByEli = (await invite(vic, eli, metadata())).body.result;
  await result('rejectInvite', { match: declinedByEli.objectId }, eli.token);
  const wonByFay = await newMatch(vic, fay);
  await result('forfeit', { matchId: wonByFay.objectId }, vic.token);
  const wonByVic = await newMatch(eli, vic);
  await result('forfeit', { matchId: wonByVic.objectId }, eli.token);
  await filter(vic, true);
  const openFromGil = (await invite(gil, vic, metadata())).body.result;
  await filter(vic, false);
  const openFromFay = (await invite(fay, vic, metadata())).body.result;
  const openToEli = (await invite(vic, eli, metadata())).body.result;
  const honest = { declinedByVic, declinedByEli, wonByFay, wonByVic, openFromGil, openFromFay, openToEli };
  // Who reads each record, and what it must still say.
  const expected = {
    declinedByVic: [fay, 'invite_rejected'], declinedByEli: [vic, 'invite_rejected'], wonByFay: [fay, 'finished'],
    wonByVic: [vic, 'finished'], openFromGil: [gil, 'invite_filtered'], openFromFay: [fay, 'waiting_on_invite'],
    openToEli: [eli, 'waiting_on_invite'],
  };
  return { vic, fay, eli, gil, honest, expected };
}

async function assertHonestStay({ honest, expected }, after) {
  for (const [name, [reader, status]] of Object.entries(expected)) {
    const answer = await get(`classes/Match/${honest[name].objectId}?${MATCH_KEYS}`, reader.token);
    assert.equal(answer.status, 200, `${name} after ${after}: ${answer.text}`);
    assert.equal(answer.body.gameStatus, status, `${name} after ${after}`);
  }
}

// What the player keeps of each kind, on either side, within the bounds, and its bytes.
async function assertWithinBounds(vic, after) {
  const rows = await accountRows(vic);
  const sent = match => match.player2.objectId === vic.id;
  const counts = {
    sent: statusOf(rows, 'waiting_on_invite', 'invite_filtered').filter(sent).length,
    received: statusOf(rows, 'waiting_on_invite').filter(match => !sent(match)).length,
    filtered: statusOf(rows, 'invite_filtered').filter(match => !sent(match)).length,
    playing: statusOf(rows, 'initializing', 'in_progress').length,
    finished: statusOf(rows, 'finished').length,
    unanswered: statusOf(rows, ...ENDED_INVITATION).length,
  };
  const bounds = { sent: OPEN_INVITATIONS, received: RECEIVED_INVITATIONS, filtered: RECEIVED_INVITATIONS,
    playing: PLAYING, finished: FINISHED, unanswered: UNANSWERED };
  for (const [kind, count] of Object.entries(counts)) {
    assert.ok(count <= bounds[kind], `${count} ${kind} after ${after}`);
  }
  const bytes = await accountBytes(vic);
  assert.ok(bytes <= QUOTA, `${bytes} bytes after ${after}`);
  return { counts, bytes };
}

test('strangers flooding a player from 2, 4 and 10 accounts leave every record of his honest pairs', async () => {
  const require = createRequire(import.meta.url);
  const bounds = { ...require('../../server/quota.js'), ...require('../../server/storeBounds.js') };
  assert.deepEqual(Object.keys(FLOODS).sort(), Object.keys(bounds).sort(), 'a bound without a row');
  for (const accounts of [2, 4, 10]) {
    const players = await honestPlayers();
    players.strangers = [];
    for (let i = 0; i < accounts; i++) {
      players.strangers.push(await signUp());
    }
    let kept;
    for (const [bound, flood] of Object.entries(FLOODS)) {
      if (typeof flood === 'function') {
        await flood(players);
        await assertHonestStay(players, `${bound} from ${accounts} accounts`);
        kept = await assertWithinBounds(players.vic, `${bound} from ${accounts} accounts`);
      }
    }
    console.log(`flooded from ${accounts} accounts, the player keeps ${JSON.stringify(kept.counts)}, ` +
      `${(kept.bytes / 1024).toFixed(0)} kB; his bound: ${OPEN_INVITATIONS} sent, ${RECEIVED_INVITATIONS} received of ` +
      `each kind, ${PLAYING} in play, ${FINISHED} finished, ${UNANSWERED} declined, withdrawn or dropped, as either player`);
  }
});

// Strangers from more accounts than a bound, holding one row each, against two friends of the
// player holding one each: Fay's made before them, Eli's after the flood filled the bound.
test('friends holding one row each outlast strangers holding one each from more accounts than the bound', async () => {
  const [vic, fay, eli] = [await signUp(), await signUp(), await signUp()];
  for (const friend of [fay, eli]) {
    await result('addFriendByUsername', { username: friend.username }, vic.token);
  }
  const strangers = [];
  for (let i = 0; i < RECEIVED_INVITATIONS + 2; i++) {
    strangers.push(await signUp());
  }
  const declined = async friend => {
    const match = (await invite(friend, vic, metadata())).body.result;
    await result('rejectInvite', { match: match.objectId }, vic.token);
    return match;
  };
  const withdrawn = async stranger => result('cancelInvite',
    { match: (await invite(stranger, vic, metadata())).body.result.objectId }, stranger.token);
  const records = [[fay, await declined(fay), 'invite_rejected']];
  for (const stranger of strangers.slice(0, UNANSWERED)) {
    await withdrawn(stranger);
  }
  records.push([eli, await declined(eli), 'invite_rejected']);
  await withdrawn(strangers[UNANSWERED]);

  records.push([fay, (await invite(fay, vic, metadata())).body.result, 'waiting_on_invite']);
  for (const stranger of strangers.slice(0, RECEIVED_INVITATIONS - 1)) {
    assert.equal((await invite(stranger, vic, metadata())).status, 200);
  }
  records.push([eli, (await invite(eli, vic, metadata())).body.result, 'waiting_on_invite']);
  for (const stranger of strangers.slice(RECEIVED_INVITATIONS - 1)) {
    assert.equal((await invite(stranger, vic, metadata())).status, 200);
  }
  for (const [reader, match, status] of records) {
    const answer = await get(`classes/Match/${match.objectId}?${MATCH_KEYS}`, reader.token);
    assert.equal(answer.status, 200, answer.text);
    assert.equal(answer.body.gameStatus, status);
  }
  await assertWithinBounds(vic, 'strangers holding one each');
});
