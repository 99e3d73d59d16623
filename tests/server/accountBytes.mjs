// What one account keeps on the server, as the operator reads it with the master key: the
// bytes of every row it made or takes part in (its record, its sessions, its matches with
// every state of them, its friend and ignore lists), a row shared by two players counted for
// each.

import assert from 'node:assert/strict';
import { request, pointer } from './backend.mjs';

async function allRows(className, where) {
  const found = [];
  for (;;) {
    const query = `where=${encodeURIComponent(JSON.stringify(where))}&limit=1000&skip=${found.length}&order=objectId`;
    const answer = await request('GET', `classes/${className}?${query}`, { master: true });
    assert.equal(answer.status, 200, answer.text);
    found.push(...answer.body.results);
    if (answer.body.results.length < 1000) {
      return found;
    }
  }
}

const bytesOf = rows => rows.reduce((sum, row) => sum + Buffer.byteLength(JSON.stringify(row)), 0);

export async function accountRows(user) {
  const me = pointer('_User', user.id);
  const matches = await allRows('Match', { $or: [{ player1: me }, { player2: me }] });
  const states = [];
  for (let i = 0; i < matches.length; i += 50) {
    const some = matches.slice(i, i + 50).map(match => pointer('Match', match.objectId));
    states.push(...await allRows('MatchState', { match: { $in: some } }));
  }
  return {
    _User: await allRows('_User', { objectId: user.id }),
    _Session: await allRows('_Session', { user: me }),
    Match: matches,
    MatchState: states,
    Friends: await allRows('Friends', { theUser: me }),
    Ignore: await allRows('Ignore', { theUser: me }),
  };
}

export async function accountBytes(user) {
  const rows = await accountRows(user);
  return Object.values(rows).reduce((sum, some) => sum + bytesOf(some), 0);
}
