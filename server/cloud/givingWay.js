'use strict';
// Who gives way when one player's rows of a kind pass their bound. Each row is shared with one
// other player; the other player holding most of them gives way, and among players holding
// equally many, one the player has not made his friend before a friend, then the one whose row
// is newest. A player holding fewer never gives way to one holding more: strangers flooding a
// player, from as many accounts as they like, take away only rows of accounts that hold at
// least as many as one of theirs, and a friend's only once no stranger holds as many.

// `rows` newest first; `partnerOf(row)` the id of the other player; `friendIds` a Set.
// Answers the id of the player who gives way, or '' for no rows.
function givingWay(rows, partnerOf, friendIds) {
  const held = new Map();
  rows.forEach((row, index) => {
    const id = partnerOf(row);
    const entry = held.get(id) || { id, count: 0, newest: index, friend: friendIds.has(id) };
    entry.count += 1;
    held.set(id, entry);
  });
  let way = null;
  for (const entry of held.values()) {
    if (!way || entry.count > way.count ||
        (entry.count === way.count && (way.friend && !entry.friend ||
          way.friend === entry.friend && entry.newest < way.newest))) {
      way = entry;
    }
  }
  return way ? way.id : '';
}

module.exports = { givingWay };
